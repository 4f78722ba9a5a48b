// The text windows in a window (SDL2 under Xvfb): the shell's screen drawn in
// the PC colours, keys and clicks taken from the window.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/test_support.h"

namespace navora::test {
namespace {

struct Dots {
    long frame = 0;  // dark blue: window frames
    long text = 0;   // dark cyan: text, and the selection bar's background
};

struct XServer {
    VirtualDisplay server;
    std::string display = server.display;
    int run(const std::string& command) const { return std::system(("export DISPLAY=" + display + "; " + command).c_str()); }
    Dots dots(const fs::path& shot) const {
        Dots d;
        std::string shooter = (fs::path(NAVORA_BUILD_DIR) / "x11_shot").string();
        if (run("'" + shooter + "' '" + shot.string() + "'") != 0) return d;
        std::string image = slurp(shot);
        std::size_t header = 0;
        for (int lines = 0; lines < 3 && header < image.size(); ++header) lines += image[header] == '\n';
        for (std::size_t i = header; i + 2 < image.size(); i += 3) {
            auto r = static_cast<unsigned char>(image[i]), g = static_cast<unsigned char>(image[i + 1]),
                 b = static_cast<unsigned char>(image[i + 2]);
            d.frame += r == 0 && g == 0 && b == 0xAA;
            d.text += r == 0 && g == 0xAA && b == 0xAA;
        }
        return d;
    }
};

TEST(TextWindow, TheShellShowsAndTakesKeysInAWindow) {
#if !NAVORA_HAVE_SDL
    GTEST_SKIP() << "built without window support";
#endif
    if (!have_program("Xvfb") || !have_program("xdotool") || !fs::exists(fs::path(NAVORA_BUILD_DIR) / "x11_shot")) {
        GTEST_SKIP() << "Xvfb, xdotool or the X11 screenshot tool is missing";
    }
    ScratchDir dir;
    XServer x;
    pid_t shell = ::fork();
    if (shell == 0) {
        ::setpgid(0, 0);
        if (::chdir(dir.path.c_str()) != 0) ::_exit(126);
        std::freopen("/dev/null", "r", stdin);
        std::freopen((dir / "out.txt").c_str(), "w", stdout);
        ::setenv("DISPLAY", x.display.c_str(), 1);
        ::setenv("NAVORA_DISPLAY", "window", 1);
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // the window system's libraries keep memory
        ::unsetenv("NAVORA_KEYS");
        ::execl(NAVORA_EXE, NAVORA_EXE, nullptr);
        ::_exit(127);
    }
    // The bar and the settings window: frames in dark blue, text in dark cyan.
    Dots start;
    ASSERT_TRUE(wait_until([&] { return (start = x.dots(dir / "a.ppm")).frame > 3000 && start.text > 3000; }, 15))
        << start.frame << " " << start.text;
    // F opens the File pull-down: more frame.
    x.run("xdotool search --sync --name Navora windowactivate --sync >/dev/null 2>&1; xdotool key f");
    Dots open;
    EXPECT_TRUE(wait_until([&] { return (open = x.dots(dir / "b.ppm")).frame > start.frame + 500; }, 10))
        << open.frame << " vs " << start.frame;

    ::kill(shell, SIGINT);
    int status = -1;
    ::waitpid(shell, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(slurp(dir / "out.txt").find("Navora terminated on keyboard interrupt."), std::string::npos);
}

}  // namespace
}  // namespace navora::test
