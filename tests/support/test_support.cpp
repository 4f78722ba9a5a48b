/*
 * Shared test helpers for starting processes and handling files. run_navora forks the built
 * program with its standard streams redirected to files in a ScratchDir, polls it until a
 * deadline, and then reads those files back with slurp. Tmux and output_of pass commands through
 * the shell and collect what they print. VirtualDisplay starts its own Xvfb and learns the display
 * number over a pipe. Sample slides and ezdxf drawings give an empty result when absent, so
 * callers can skip instead of fail, and ScratchDir, Tmux and VirtualDisplay release what they made
 * in their destructors.
 */
#include "support/test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace navora::test {

// Reading through istreambuf_iterator keeps the bytes unchanged; a file that cannot be opened
// leaves the stream failed and gives an empty string.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// `command -v` exits with status 0 only when the shell finds the name; its output is thrown away,
// so only the status counts.
bool have_program(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// -L selects this instance's own socket, so commands reach only this test's server; -f /dev/null
// keeps user configuration out, and 2>&1 folds tmux's errors into the returned text.
std::string Tmux::run(const std::string& arguments) const {
    return output_of("tmux -L " + socket + " -f /dev/null " + arguments + " 2>&1");
}

// display-message -p prints the expanded format for session "test"; for example, "pane_width"
// sends '#{pane_width}', which may print "80\n", and that is trimmed below to "80".
std::string Tmux::format(const std::string& name) const {
    std::string value = run("display-message -p -t test '#{" + name + "}'");
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    return value;
}

// Ends this socket's server, and every session on it, even when a test stops part way.
Tmux::~Tmux() { run("kill-server"); }

// mkdtemp creates the directory and overwrites the trailing XXXXXX in place, so it needs the
// writable buffer that pattern.data() gives.
ScratchDir::ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "navora-test-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    if (!made) throw std::runtime_error("mkdtemp failed");
    path = made;
}

// The error_code overload keeps remove_all from throwing inside a destructor; a directory that
// cannot be removed is left behind without notice.
ScratchDir::~ScratchDir() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

// The child gets its own process group, so one signal to the negative pid can kill it and anything
// it started. Output goes to files, not pipes, so a chatty child cannot block on a full pipe while
// the parent only polls. Status 126 means the working directory could not be entered, and 127
// means execv failed.
RunResult run_navora(const std::vector<std::string>& args, const RunOptions& options) {
    ScratchDir io;
    fs::path out_path = io / "stdout", err_path = io / "stderr", in_path = io / "stdin";
    // Standard input is written to a file before the fork, so the child only has to open it.
    if (options.input) write_text(in_path, *options.input);

    pid_t child = ::fork();
    if (child == 0) {
        ::setpgid(0, 0);
        int in = ::open(options.input ? in_path.c_str() : "/dev/null", O_RDONLY);
        int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) ::_exit(126);
        // Tests run headless unless they ask otherwise.
        ::setenv("NAVORA_DISPLAY", "headless", 1);
        ::unsetenv("NAVORA_KEYS");
        ::unsetenv("NAVORA_SNAPSHOT");
        // Applied after the defaults above, so a test can set NAVORA_DISPLAY, NAVORA_KEYS or
        // NAVORA_SNAPSHOT again.
        for (const auto& [name, value] : options.env) ::setenv(name.c_str(), value.c_str(), 1);
        // execv takes mutable char* strings ending in a null pointer; the local copies give
        // writable buffers that last until execv replaces the process.
        std::vector<char*> argv;
        std::string program = options.program;
        argv.push_back(program.data());
        std::vector<std::string> copies = args;
        for (auto& arg : copies) argv.push_back(arg.data());
        argv.push_back(nullptr);
        ::execv(options.executable.c_str(), argv.data());
        ::_exit(127);
    }
    RunResult result;
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
    for (;;) {
        // WNOHANG returns 0 while the child still runs, so the loop checks the steady_clock
        // deadline between 2 ms sleeps.
        pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) break;
        // After SIGKILL to the group, the blocking waitpid reaps the child, and status then
        // records the signal.
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(-child, SIGKILL);
            ::waitpid(child, &status, 0);
            ADD_FAILURE() << "navora did not finish within " << options.timeout_seconds << " s";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Uses the shell's convention; for example, a child killed by the timeout's SIGKILL (9) gives
    // 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Read after the child has ended and before io goes out of scope and deletes the files.
    result.out = slurp(out_path);
    result.err = slurp(err_path);
    return result;
}

std::vector<std::uint8_t> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    // trunc makes sure that a shorter write leaves no tail of an older file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// popen runs the command through /bin/sh, and reading to end of stream collects all its output in
// 4096-byte chunks; if popen fails the text is empty, and the exit status is never reported.
std::string output_of(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
        ::pclose(pipe);
    }
    return text;
}

// NAVORA_SAMPLES overrides the built-in directory; a missing or empty directory counts as none,
// and the canonical path is absolute.
std::optional<fs::path> samples_dir() {
    const char* override_dir = std::getenv("NAVORA_SAMPLES");
    fs::path dir = override_dir ? fs::path(override_dir) : fs::path(NAVORA_SAMPLES_DIR);
    std::error_code ignored;
    if (fs::is_directory(dir, ignored) && !fs::is_empty(dir, ignored)) return fs::canonical(dir);
    return std::nullopt;
}

std::vector<fs::path> sample_files(const std::string& extension) {
    std::vector<fs::path> found;
    auto dir = samples_dir();
    if (!dir) return found;
    for (const auto& entry : fs::directory_iterator(*dir)) {
        // extension() keeps the dot and is lowered here, so "DOOR.SLD" matches ".sld"; callers
        // pass lower case with the dot.
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (entry.is_regular_file() && ext == extension) found.push_back(entry.path());
    }
    // directory_iterator order is unspecified, so sorting makes the list repeatable.
    std::sort(found.begin(), found.end());
    return found;
}

std::string python_with_ezdxf() {
    // A function-local static is initialised once per process, so the import check runs only once
    // however many tests ask.
    static const std::string found = [] {
        for (const char* python : {"python3", "/usr/bin/python3"}) {
            if (std::system((std::string(python) + " -c 'import ezdxf' >/dev/null 2>&1").c_str()) == 0) return python;
        }
        return "";
    }();
    return found;
}

std::unique_ptr<ScratchDir> drawings_made_by(const std::string& script) {
    std::string python = python_with_ezdxf();
    if (python.empty()) return nullptr;
    auto made = std::make_unique<ScratchDir>();
    std::string path = std::string(NAVORA_SOURCE_DIR) + "/tests/support/" + script;
    // The script gets the scratch directory as its only argument; on a non-zero exit `made` is
    // destroyed, which removes whatever it wrote.
    if (std::system((python + " " + path + " " + made->path.string()).c_str()) != 0) return nullptr;
    return made;
}

// -displayfd makes Xvfb pick a free display and write its number and a newline to the descriptor
// once it accepts connections, so reading up to that newline waits for readiness.
VirtualDisplay::VirtualDisplay() {
    if (!have_program("Xvfb")) return;
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        ::close(ready[0]);
        std::freopen("/dev/null", "w", stderr);
        std::string fd = std::to_string(ready[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr);
        ::_exit(127);
    }
    ::close(ready[1]);
    // The server writes its display number when it takes connections.
    std::string number;
    // A failed fork leaves pid at -1 and skips the read; a server that exits early gives end of
    // file, and display stays empty.
    char c;
    while (pid > 0 && ::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(ready[0]);
    if (!number.empty()) display = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
    // A display that never started has no process to stop; otherwise SIGTERM is followed by
    // waitpid to reap it.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

}  // namespace navora::test
