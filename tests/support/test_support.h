// What the tests share: running the built program, scratch directories, file
// bytes, and the real sample slides when they are present.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace navora::test {

namespace fs = std::filesystem;

struct RunResult {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
};

struct RunOptions {
    fs::path cwd;                              // empty: the current directory
    std::map<std::string, std::string> env;    // added to (or replacing) the environment
    std::optional<std::string> input;          // standard input; none: /dev/null
    std::string program = NAVORA_EXE;          // how argv[0] is spelled
    std::string executable = NAVORA_EXE;       // the file run (a copy, for tests that change it)
    int timeout_seconds = 60;
};

// Runs build/navora with `args` (argv[1]...) and waits for it.
RunResult run_navora(const std::vector<std::string>& args, const RunOptions& options = {});

// A fresh directory, removed with everything in it at the end of the test.
struct ScratchDir {
    fs::path path;
    ScratchDir();
    ~ScratchDir();
    fs::path operator/(const std::string& name) const { return path / name; }
};

std::vector<std::uint8_t> read_file(const fs::path& path);
void write_file(const fs::path& path, const std::vector<std::uint8_t>& bytes);
void write_text(const fs::path& path, const std::string& text);

// Runs a shell command and gives its standard output.
std::string output_of(const std::string& command);

// The whole file as text; empty when it cannot be read.
std::string slurp(const fs::path& path);

// Whether a program is on the search path.
bool have_program(const std::string& name);

// A tmux server of its own, ended with the test; its session is named "test".
struct Tmux {
    // A socket per test: a server still shutting down must not take the next test's commands.
    inline static int made = 0;
    std::string socket = "navora-test-" + std::to_string(::getpid()) + "-" + std::to_string(++made);
    std::string run(const std::string& arguments) const;
    std::string format(const std::string& name) const;  // a tmux format of the pane, as "#{name}" gives it
    ~Tmux();
};

// The Python interpreter that has ezdxf ("python3", else the system's), or
// empty when none has it.
std::string python_with_ezdxf();

// A scratch directory holding the drawings that `script` (a file of
// tests/support) writes with ezdxf; null when no interpreter has ezdxf or the
// script fails.
std::unique_ptr<ScratchDir> drawings_made_by(const std::string& script);

// A virtual X server of its own (Xvfb, 1280 x 1024), ended with the test. The
// server picks a free display itself, so tests started side by side never
// share or take over one another's. `display` is empty when none could start.
struct VirtualDisplay {
    std::string display;  // ":N"
    pid_t pid = -1;
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
};

// Polls `condition` every 50 ms for up to `seconds`; gives its last answer.
template <typename Condition>
bool wait_until(Condition condition, int seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

// The directory of real CAD slides, or nothing when this clone has none.
std::optional<fs::path> samples_dir();
std::vector<fs::path> sample_files(const std::string& extension);  // ".sld" or ".slb"

#define NAVORA_NEED_SAMPLES()                                                          \
    do {                                                                               \
        if (!::navora::test::samples_dir()) GTEST_SKIP() << "no real sample slides here"; \
    } while (0)

}  // namespace navora::test
