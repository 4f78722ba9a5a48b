// The program on real screens: in a terminal (tmux) it must hand the terminal
// back as it found it, Ctrl-C included; in a window (Xvfb) the slide must show.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>

#include "slide_builder.h"
#include "support/test_support.h"

namespace navora::test {
namespace {

void write_test_slide(const fs::path& path) {
    tools::SlideBuilder b;
    b.high_x = 639;
    b.high_y = 479;
    b.colour(1).fill({{0, 0}, {639, 0}, {639, 479}, {0, 479}}).colour(2).vector(0, 0, 639, 479).end();
    b.write(path.string());
}

// Shows a test slide in a tmux pane from a shell that records the terminal's
// settings before and after, and the exit status, in files of `dir`.
void show_in_tmux(const ScratchDir& dir, Tmux& tmux) {
    write_test_slide(dir / "A.SLD");
    write_text(dir / "run.sh",
               "cd '" + dir.path.string() + "'\n"
               "trap 'true' INT\n"  // the shell itself goes on after Ctrl-C
               "stty -a > before.txt\n"
               "NAVORA_DISPLAY=terminal '" NAVORA_EXE "' S A\n"
               "echo \"status $?\" > status.txt\n"
               "stty -a > after.txt\n"
               "sleep 60\n");
    tmux.run("new-session -d -s test -x 100 -y 40 'sh " + (dir / "run.sh").string() + "'");
}

TEST(TerminalScreen, CtrlCDuringGraphicsGivesTheTerminalBack) {
    if (!have_program("tmux")) GTEST_SKIP() << "tmux is not installed";
    ScratchDir dir;
    Tmux tmux;
    show_in_tmux(dir, tmux);
    ASSERT_TRUE(wait_until([&] { return tmux.format("alternate_on") == "1"; }, 10))
        << "the graphics screen did not take the alternate screen";
    // The drawing shows as coloured half blocks.
    ASSERT_TRUE(wait_until([&] { return tmux.run("capture-pane -p -t test").find("\xE2\x96\x80") != std::string::npos; }, 10));
    EXPECT_EQ(tmux.format("cursor_flag"), "0");

    tmux.run("send-keys -t test C-c");
    ASSERT_TRUE(wait_until([&] { return fs::exists(dir / "after.txt") && fs::file_size(dir / "after.txt") > 0; }, 10));
    EXPECT_EQ(slurp(dir / "status.txt"), "status 0\n");
    EXPECT_EQ(tmux.format("alternate_on"), "0");
    EXPECT_EQ(tmux.format("cursor_flag"), "1");
    EXPECT_EQ(tmux.format("mouse_any_flag"), "0");
    EXPECT_EQ(slurp(dir / "after.txt"), slurp(dir / "before.txt"));
    std::string pane = tmux.run("capture-pane -p -t test");
    EXPECT_NE(pane.find("Navora terminated on keyboard interrupt."), std::string::npos) << pane;
}

TEST(TerminalScreen, AKeyEndsTheShowAndTheTextScreenComesBack) {
    if (!have_program("tmux")) GTEST_SKIP() << "tmux is not installed";
    ScratchDir dir;
    Tmux tmux;
    show_in_tmux(dir, tmux);
    ASSERT_TRUE(wait_until([&] { return tmux.format("alternate_on") == "1"; }, 10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    tmux.run("send-keys -t test Up");  // an escape sequence, read as one key
    ASSERT_TRUE(wait_until([&] { return fs::exists(dir / "after.txt") && fs::file_size(dir / "after.txt") > 0; }, 10));
    EXPECT_EQ(slurp(dir / "status.txt"), "status 0\n");
    EXPECT_EQ(tmux.format("alternate_on"), "0");
    EXPECT_EQ(slurp(dir / "after.txt"), slurp(dir / "before.txt"));
    std::string pane = tmux.run("capture-pane -p -t test");
    EXPECT_NE(pane.find("Navora has completed."), std::string::npos) << pane;
}

TEST(WindowScreen, TheSlideShowsInAWindow) {
#if !NAVORA_HAVE_SDL
    GTEST_SKIP() << "built without window support";
#endif
    fs::path shooter = fs::path(NAVORA_BUILD_DIR) / "x11_shot";
    if (!have_program("Xvfb") || !fs::exists(shooter)) GTEST_SKIP() << "Xvfb or the X11 screenshot tool is missing";
    ScratchDir dir;
    write_test_slide(dir / "A.SLD");

    // A display number of our own.
    int number = 90 + ::getpid() % 100;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number))) ++number;
    std::string display = ":" + std::to_string(number);
    pid_t server = ::fork();
    if (server == 0) {
        ::setpgid(0, 0);
        std::freopen("/dev/null", "w", stderr);
        ::execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr);
        ::_exit(127);
    }
    struct StopServer {
        pid_t pid;
        ~StopServer() {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    } stop{server};
    ASSERT_TRUE(wait_until([&] { return fs::exists("/tmp/.X11-unix/X" + std::to_string(number)); }, 10));

    RunOptions options;
    options.cwd = dir.path;
    // The window system's own libraries keep memory until the process ends; that
    // is not ours to report in the sanitizer build.
    options.env = {{"NAVORA_DISPLAY", "window"}, {"DISPLAY", display}, {"ASAN_OPTIONS", "detect_leaks=0"}};
    auto shown = std::async(std::launch::async, [&] { return run_navora({"S", "A", "3"}, options); });

    // The slide is a red field (slide colour 1, light red) crossed by a yellow line.
    auto red_dots = [&] {
        std::string shot = (dir / "screen.ppm").string();
        if (std::system(("DISPLAY=" + display + " '" + shooter.string() + "' '" + shot + "'").c_str()) != 0) return 0L;
        std::string image = slurp(shot);
        std::size_t header = 0;
        for (int lines = 0; lines < 3 && header < image.size(); ++header) lines += image[header] == '\n';
        long red = 0;
        for (std::size_t i = header; i + 2 < image.size(); i += 3) {
            red += static_cast<unsigned char>(image[i]) == 0xFF && static_cast<unsigned char>(image[i + 1]) == 0x55 &&
                   static_cast<unsigned char>(image[i + 2]) == 0x55;
        }
        return red;
    };
    EXPECT_TRUE(wait_until([&] { return red_dots() > 640L * 480 * 9 / 10; }, 10)) << "no slide in the window";
    RunResult run = shown.get();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.ends_with("\n\nNavora has completed.\n"));
}

}  // namespace
}  // namespace navora::test
