// The command line as a user meets it: banner, usage text, option errors, exit
// statuses, the completion message, and the defaults block in the program file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "slide_builder.h"

#include "support/test_support.h"

namespace navora {
namespace {

using test::run_navora;

// The exact usage text expected after the banner; each line starts with its own newline, so the
// text ends without one and COMPLETION's leading "\n\n" follows it directly.
const char* const USAGE =
    "\nUsage: NAVORA option [slidlib/slidefile][slidefile/slidelib2][Time][Zoom]"
    "\nOption must be one of the following:"
    "\n    a   - Add slidefile(s) to slidelib"
    "\n    c   - Convert slidefile to .DXF format"
    "\n    d   - Delete slidefile from slidelib"
    "\n    e   - Extract slidefile from slidelib"
    "\n    f   - Flip through slidelib"
    "\n    g   - Gyroview.  Display slidfile and enable pans and zooms"
    "\n    h   - Create an HPGL plot file from slidefile"
    "\n    i   - Initialize (create) library slidelib with slidefile"
    "\n    l,w - List or wide list of slides in slidelib"
    "\n    m   - Merge slidelib2 into slidelib"
    "\n    o   - Output slidefile to Epson printer"
    "\n    p   - Present Slideshow held in .SHW file"
    "\n    q   - Quadivew. Format: navora q [Time] [Slide1] {[Slide2]...}"
    "\n    r   - Remove slidefile from slidelib"
    "\n    s   - Show slidefile (for time, at zoom if present)"
    "\n    u   - Update slidfile in slidelib"
    "\n    v   - View slidefile from slidelib (for time, at zoom if present)"
    "\n    x   - Xplode all slidefiles from slidelib"
    "\n    +,- - Convert to new or old format";

// Expected at the end of standard output after usage text and after an operand-count error alike,
// though not after a break.
const char* const COMPLETION = "\n\nNavora has completed.\n";

// rfind starting at position 0 can only match at the very start, so this is a prefix test; the
// banner line itself begins with a newline.
bool starts_with_banner(const std::string& out) { return out.rfind("\nNavora 1.", 0) == 0; }

// Searching from position 1 skips the banner's leading newline and finds the one that ends the
// banner line; with no such newline, npos + 1 wraps to 0 and the whole string comes back.
std::string after_banner(const std::string& out) { return out.substr(out.find('\n', 1) + 1); }

// A question mark prints the usage text on standard output, leaves standard error empty, and still
// exits with status 1.
TEST(CommandLineTest, QuestionMarkWritesTheUsageText) {
    auto result = run_navora({"?"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(starts_with_banner(result.out)) << result.out;
    EXPECT_EQ(after_banner(result.out), std::string(USAGE) + COMPLETION);
    EXPECT_EQ(result.err, "");
}

TEST(CommandLineTest, AnInvalidOptionWritesUsageThenTheErrorLine) {
    // Lower and upper case, and an option longer than one letter: the error line names only the
    // first character, upper-cased, so "j2" reports "J".
    for (const char* option : {"k", "K", "j2"}) {
        SCOPED_TRACE(option);
        std::string letter(1, static_cast<char>(std::toupper(option[0])));
        auto result = run_navora({option, "x"});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(after_banner(result.out), std::string(USAGE) + COMPLETION);
        EXPECT_EQ(result.err, "\nError: Invalid option: " + letter + ".\n");
    }
}

// With an empty option there is no first letter, so nothing stands between the colon and the
// period.
TEST(CommandLineTest, AnEmptyOptionIsInvalid) {
    auto result = run_navora({"", "x"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "\nError: Invalid option: .\n");
}

// Each case is the option letter followed by its operands, one operand more or fewer than that
// letter accepts; "S" checks the upper-case letter with five operands.
TEST(CommandLineTest, OperandCountsOutsideTheRangeAreRefused) {
    // Each letter's operand range, tested just outside it.
    const std::vector<std::vector<std::string>> cases = {
        {"s"}, {"S", "a", "b", "c", "d", "e"}, {"v", "lib"}, {"o"}, {"f"}, {"f", "l", "1", "x"},
        {"q", "1"}, {"g"}, {"i", "lib"}, {"a", "lib"}, {"d", "lib"}, {"e", "lib"},
        {"x", "lib", "a"}, {"r", "lib"}, {"u", "lib"}, {"m", "lib"}, {"l"}, {"w", "a", "b"},
        {"c"}, {"h", "a", "b"}, {"+"}, {"-", "a", "b"}, {"p"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + " with " + std::to_string(args.size() - 1) + " operands");
        auto result = run_navora(args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "\nError: Incorrect number of arguments.\n");
        EXPECT_TRUE(starts_with_banner(result.out));
        // No usage text here: after the banner only the completion message appears, while the
        // error goes to standard error.
        EXPECT_EQ(after_banner(result.out), COMPLETION);
    }
}

// The defaults block is located in the built executable by its marker, which must occur exactly
// once so that the offsets below refer to a single block.
TEST(ProgramFileTest, TheDefaultsBlockStandsOnceInTheProgramFile) {
    std::vector<std::uint8_t> program = test::read_file(NAVORA_EXE);
    const char marker[] = "SelfMod";
    std::vector<std::size_t> found;
    auto at = program.begin();
    // marker + 7 leaves out the array's terminating NUL, and ++at resumes the search one byte
    // later so every occurrence is counted.
    while ((at = std::search(at, program.end(), marker, marker + 7)) != program.end()) {
        found.push_back(static_cast<std::size_t>(at - program.begin()));
        ++at;
    }
    ASSERT_EQ(found.size(), 1u);
    const std::uint8_t* block = program.data() + found[0];
    // The block must have at least 484 bytes inside the file before any offset into it is read.
    ASSERT_LE(found[0] + 484, program.size());
    EXPECT_EQ(block[7], 0);
    for (int i = 8; i < 28; ++i) EXPECT_EQ(block[i], 0) << i;
    // Twelve bytes at offset 28 are compared as they stand, right after the 20 zero bytes at
    // offsets 8 to 27.
    const std::uint8_t colours[12] = {3, 0, 11, 0, 1, 0, 48, 0, 4, 0, 1, 0};
    EXPECT_EQ(std::memcmp(block + 28, colours, 12), 0);
    // The printer name at offset 40 is compared without a terminator.
    EXPECT_EQ(std::memcmp(block + 40, "Epson FX-85", 11), 0);
}

// Ctrl-C while the program waits at the overwrite question of a create: the
// break message follows a second banner, the status is 0, no completion
// message is written and no temporary file stays behind.
TEST(BreakTest, CtrlCEndsTheProgramAtOnce) {
    test::ScratchDir dir;
    tools::SlideBuilder{}.end().write((dir / "A.SLD").string());
    test::write_text(dir / "LIB.SLB", "old library");
    std::string fifo = (dir / "keys").string();
    // The FIFO becomes the program's standard input, so the overwrite question blocks on it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string out = (dir / "out").string();
    pid_t child = ::fork();
    if (child == 0) {
        // Opening a FIFO for reading blocks until a writer opens it, which is why the parent's
        // open below is needed.
        int in = ::open(fifo.c_str(), O_RDONLY);  // waits for the writer below
        int to = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, 0);
        ::dup2(to, 1);
        // Status 126 for a failed chdir and 127 for a failed exec keep the two failures apart from
        // the program's own statuses.
        if (::chdir(dir.path.c_str()) != 0) ::_exit(126);
        ::execl(NAVORA_EXE, "navora", "i", "lib", "a", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Holding the write end open without writing means the child's read neither gets a key nor
    // sees end of input.
    int keys = ::open(fifo.c_str(), O_WRONLY);  // held open, never written: the question waits
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Poll for up to 20 seconds until the output file reaches 60 bytes, taken as the question
    // having been written.
    while (test::read_file(out).size() < 60 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A short pause so that the program is inside its read when SIGINT arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(child, SIGINT);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(keys);
    // The program must exit by itself with status 0 and not be killed by the signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    auto bytes = test::read_file(out);
    std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("OK to overwrite file: LIB.SLB (Y/N)? "), std::string::npos) << text;
    const std::string ending = "\nNavora terminated on keyboard interrupt.\n";
    ASSERT_GE(text.size(), ending.size());
    EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
    EXPECT_EQ(text.find("completed"), std::string::npos);
    std::size_t banners = 0;
    // ++at moves past each match so each banner is counted once.
    for (std::size_t at = 0; (at = text.find("\nNavora 1.", at)) != std::string::npos; ++at) ++banners;
    EXPECT_EQ(banners, 2u);
    // Still 11 bytes, the length of "old library": the library was not overwritten.
    EXPECT_EQ(test::read_file(dir / "LIB.SLB").size(), 11u);
    EXPECT_FALSE(std::filesystem::exists(dir / "NAVORA.$$1"));
}

TEST(QuestionTest, OtherKeysRingTheBellAndTheEndOfInputAnswersNo) {
    test::ScratchDir dir;
    tools::SlideBuilder{}.end().write((dir / "A.SLD").string());
    test::write_text(dir / "LIB.SLB", "old library");
    // "x" is not an answer and rings the bell, written to the output as \a; "y" then answers and
    // is echoed as "Y".
    auto yes = run_navora({"i", "lib", "a"}, {.cwd = dir.path, .input = "xy"});
    EXPECT_EQ(yes.status, 0);
    EXPECT_NE(yes.out.find("OK to overwrite file: LIB.SLB (Y/N)? \aY"), std::string::npos) << yes.out;
    EXPECT_EQ(test::read_file(dir / "LIB.SLB").size(), 68u + 36u + 33u);

    test::write_text(dir / "LIB.SLB", "old library");
    // "q" rings the bell and end of input answers No: status 2 and the old library stays.
    auto closed = run_navora({"i", "lib", "a"}, {.cwd = dir.path, .input = "q"});
    EXPECT_EQ(closed.status, 2);
    EXPECT_NE(closed.out.find("(Y/N)? \aN"), std::string::npos) << closed.out;
    EXPECT_EQ(test::read_file(dir / "LIB.SLB").size(), 11u);
}

// At a terminal the question takes one key, not echoed and without Enter,
// and Ctrl-C typed there is a break; either way the terminal's modes are as
// they were before.
TEST(QuestionTest, AtATerminalOneKeyAnswersAndTheTerminalComesBack) {
    if (!test::have_program("tmux")) GTEST_SKIP() << "tmux is not installed";
    struct Case {
        const char* keys;
        const char* last_line;
        std::size_t library_size;
    };
    // Keys are in tmux send-keys syntax, where "C-c" is Ctrl-C.
    const Case cases[] = {
        {"y", "Navora has completed.", 68u + 36u + 33u},
        {"C-c", "Navora terminated on keyboard interrupt.", 11u},
    };
    for (const Case& c : cases) {
        test::ScratchDir dir;
        tools::SlideBuilder{}.end().write((dir / "A.SLD").string());
        test::write_text(dir / "LIB.SLB", "old library");
        // trap keeps the shell alive after Ctrl-C so after.txt is still written; sleep keeps the
        // pane open for capture.
        test::write_text(dir / "run.sh",
                         "cd '" + dir.path.string() + "'\n"
                         "trap 'true' INT\n"
                         "stty -a > before.txt\n"
                         "'" NAVORA_EXE "' i lib a\n"
                         "stty -a > after.txt\n"
                         "sleep 60\n");
        test::Tmux tmux;
        // An 80 x 25 pane, the size of the text screen.
        tmux.run("new-session -d -s test -x 80 -y 25 'sh " + (dir / "run.sh").string() + "'");
        auto pane = [&] { return tmux.run("capture-pane -p -t test"); };
        ASSERT_TRUE(test::wait_until([&] { return pane().find("(Y/N)?") != std::string::npos; }, 10)) << pane();
        tmux.run(std::string("send-keys -t test ") + c.keys);
        std::filesystem::path after = dir / "after.txt";
        // The shell creates after.txt before stty runs, so the test waits for content as well as
        // existence.
        auto finished = [&] { return std::filesystem::exists(after) && std::filesystem::file_size(after) > 0; };
        ASSERT_TRUE(test::wait_until(finished, 10)) << c.keys << "\n" << pane();
        // Identical stty -a output shows that every terminal mode came back.
        EXPECT_EQ(test::slurp(after), test::slurp(dir / "before.txt")) << c.keys;
        EXPECT_NE(pane().find(c.last_line), std::string::npos) << pane();
        // The typed lower-case key must not appear after the question, since the terminal did not
        // echo it.
        EXPECT_EQ(pane().find("(Y/N)? y"), std::string::npos) << pane();
        EXPECT_EQ(test::read_file(dir / "LIB.SLB").size(), c.library_size) << c.keys;
    }
}

}  // namespace
}  // namespace navora
