// The program on real screens: in a terminal (tmux) it must hand the terminal
// back as it found it, Ctrl-C included; in a window (Xvfb) the slide must show.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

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

// The window system's libraries are mapped only when a window opens: a show
// headless, in the terminal, or with a display named but not used, loads
// neither the window module nor SDL (the dynamic loader lists what it maps).
TEST(WindowScreen, NoWindowNoWindowLibraries) {
    ScratchDir dir;
    write_test_slide(dir / "A.SLD");
    for (const char* display : {"headless", "terminal"}) {
        SCOPED_TRACE(display);
        RunOptions options;
        options.cwd = dir.path;
        options.env = {{"NAVORA_DISPLAY", display}, {"DISPLAY", ":0"}, {"NAVORA_KEYS", "Esc"}, {"LD_DEBUG", "files"}};
        RunResult run = run_navora({"S", "A"}, options);
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.err.find("libpng"), std::string::npos) << "the loader's list is missing";
        EXPECT_EQ(run.err.find("navora_window"), std::string::npos);
        EXPECT_EQ(run.err.find("SDL"), std::string::npos);
    }
}

// An X server of its own (Xvfb), stopped with the test; `display` is empty
// when the server or the screenshot tool is missing.
struct XServer {
    VirtualDisplay server;
    std::string display = fs::exists(fs::path(NAVORA_BUILD_DIR) / "x11_shot") ? server.display : std::string();
    fs::path shooter = fs::path(NAVORA_BUILD_DIR) / "x11_shot";

    // The program in a window on this server. The window system's own
    // libraries keep memory until the process ends; that is not ours to
    // report in the sanitizer build.
    RunOptions window_run(const fs::path& cwd) const {
        RunOptions options;
        options.cwd = cwd;
        options.env = {{"NAVORA_DISPLAY", "window"}, {"DISPLAY", display}, {"ASAN_OPTIONS", "detect_leaks=0"}};
        return options;
    }
    std::string run(const std::string& command) const { return output_of("DISPLAY=" + display + " " + command + " 2>&1"); }

    // The whole screen: its width and its pixels as 0xRRGGBB.
    struct Shot {
        int width = 0;
        std::vector<std::uint32_t> pixels;
        std::uint32_t at(int x, int y) const {
            std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
            return i < pixels.size() ? pixels[i] : 0xFFFFFFFFu;
        }
    };
    Shot shot(const fs::path& dir) const {
        Shot shot;
        std::string path = (dir / "screen.ppm").string();
        if (std::system(("DISPLAY=" + display + " '" + shooter.string() + "' '" + path + "'").c_str()) != 0) return shot;
        std::string image = slurp(path);
        std::size_t header = 0;
        for (int lines = 0; lines < 3 && header < image.size(); ++header) lines += image[header] == '\n';
        shot.width = std::atoi(image.c_str() + 3);
        for (std::size_t i = header; i + 2 < image.size(); i += 3) {
            shot.pixels.push_back(static_cast<std::uint32_t>(static_cast<unsigned char>(image[i])) << 16 |
                                  static_cast<std::uint32_t>(static_cast<unsigned char>(image[i + 1])) << 8 |
                                  static_cast<unsigned char>(image[i + 2]));
        }
        return shot;
    }
};

constexpr std::uint32_t LIGHT_RED = 0xFF5555, YELLOW = 0xFFFF55, BLACK = 0;

TEST(WindowScreen, TheSlideShowsInAWindow) {
#if !NAVORA_HAVE_SDL
    GTEST_SKIP() << "built without window support";
#endif
    XServer x;
    if (x.display.empty()) GTEST_SKIP() << "Xvfb or the X11 screenshot tool is missing";
    ScratchDir dir;
    write_test_slide(dir / "A.SLD");
    // Shown long enough for a slow (sanitizer) build on a busy machine to open the window.
    auto shown = std::async(std::launch::async, [&] { return run_navora({"S", "A", "6"}, x.window_run(dir.path)); });

    // The slide is a red field (slide colour 1, light red) crossed by a yellow line.
    auto red_dots = [&] {
        XServer::Shot shot = x.shot(dir.path);
        return std::count(shot.pixels.begin(), shot.pixels.end(), LIGHT_RED);
    };
    EXPECT_TRUE(wait_until([&] { return red_dots() > 640L * 480 * 9 / 10; }, 20)) << "no slide in the window";
    RunResult run = shown.get();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.ends_with("\n\nNavora has completed.\n"));
}

// A window made wider than 4:3 shows the picture at 4:3 between black bars,
// and the mouse still hits what it points at: a zoom window spanned over the
// red strip at the left of the picture leaves none of the yellow beside it.
// (Positions taken without the bars would reach far into the yellow.)
TEST(WindowScreen, AResizedWindowKeepsTheProportionsAndTheMouseItsAim) {
#if !NAVORA_HAVE_SDL
    GTEST_SKIP() << "built without window support";
#endif
    XServer x;
    if (x.display.empty() || !have_program("xdotool")) GTEST_SKIP() << "Xvfb, xdotool or the screenshot tool is missing";
    ScratchDir dir;
    tools::SlideBuilder b;
    b.colour(1).fill({{0, 0}, {159, 0}, {159, 479}, {0, 479}});
    b.colour(2).fill({{160, 0}, {639, 0}, {639, 479}, {160, 479}}).end().write((dir / "STRIP.SLD").string());
    auto shown = std::async(std::launch::async, [&] { return run_navora({"G", "STRIP"}, x.window_run(dir.path)); });

    std::string window;
    ASSERT_TRUE(wait_until([&] {
        window = x.run("xdotool search --onlyvisible --name Navora");
        return !window.empty() && std::isdigit(static_cast<unsigned char>(window[0]));
    }, 30)) << window;
    window = window.substr(0, window.find('\n'));
    // 1000 x 400: the 4:3 picture is 533 x 400, from x = 233 on.
    x.run("xdotool windowmove " + window + " 0 0 windowsize " + window + " 1000 400");
    auto picture_x = [](int x_on_screen) { return 233 + x_on_screen * 533 / 640; };
    auto picture_y = [](int y_on_screen) { return y_on_screen * 400 / 480; };
    ASSERT_TRUE(wait_until([&] {
        XServer::Shot s = x.shot(dir.path);
        return s.at(100, 200) == BLACK && s.at(900, 200) == BLACK && s.at(picture_x(80), 200) == LIGHT_RED &&
               s.at(picture_x(400), 200) == YELLOW && s.at(picture_x(630), 10) == YELLOW && s.at(picture_x(5), 390) == LIGHT_RED;
    }, 20)) << "the picture is not scaled into the middle of the window";
    XServer::Shot before = x.shot(dir.path);
    EXPECT_EQ(before.at(picture_x(0) - 2, 200), BLACK);
    EXPECT_EQ(before.at(picture_x(639) + 2, 200), BLACK);

    // Left button released at two corners: a 4:3 zoom window from (10, 150) to
    // (150, 255). Taken as 640 / 1000 of the window's positions it would span
    // x = 154 .. 229, mostly yellow.
    x.run("xdotool mousemove " + std::to_string(picture_x(10)) + " " + std::to_string(picture_y(150)) + " click 1");
    x.run("xdotool mousemove " + std::to_string(picture_x(150)) + " " + std::to_string(picture_y(255)) + " click 1");
    auto no_yellow = [&] {
        XServer::Shot s = x.shot(dir.path);
        if (s.pixels.empty()) return false;
        for (int y = 0; y < 400; y += 4)
            for (int px = 233; px < 766; px += 4)
                if (s.at(px, y) == YELLOW) return false;
        return true;
    };
    EXPECT_TRUE(wait_until(no_yellow, 20)) << "the zoom window reached beyond the red strip";

    // Alt+Enter switches full screen (a window manager's work; Xvfb has none)
    // and is not the program's Enter, which would end the view.
    x.run("xdotool key --window " + window + " alt+Return");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(x.run("xdotool search --onlyvisible --name Navora").substr(0, window.size()), window);
    x.run("xdotool type x");
    RunResult run = shown.get();
    EXPECT_EQ(run.status, 0) << run.err;
}

}  // namespace
}  // namespace navora::test
