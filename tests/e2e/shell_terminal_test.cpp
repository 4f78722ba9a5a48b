// The menu shell in a real terminal (tmux): the bar is drawn in box-drawing
// characters, keys work, and the terminal is handed back as it was found after
// Quit and after Ctrl-C.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "slide_builder.h"
#include "support/test_support.h"

namespace navora::test {
namespace {

// Starts the shell in a tmux pane from a script that records the terminal's
// settings before and after, and the exit status, in files of `dir`.
void start_shell_in_tmux(const ScratchDir& dir, Tmux& tmux) {
    tools::SlideBuilder{}.colour(1).vector(0, 0, 100, 100).end().write((dir / "DOOR.SLD").string());
    write_text(dir / "run.sh",
               "cd '" + dir.path.string() + "'\n"
               "trap 'true' INT\n"  // the script itself goes on after Ctrl-C
               "stty -a > before.txt\n"
               "NAVORA_DISPLAY=terminal '" NAVORA_EXE "'\n"
               "echo \"status $?\" > status.txt\n"
               "stty -a > after.txt\n"
               "sleep 60\n");
    tmux.run("new-session -d -s test -x 80 -y 25 'sh " + (dir / "run.sh").string() + "'");
}

bool pane_shows(const Tmux& tmux, const std::string& text) {
    return tmux.run("capture-pane -p -t test").find(text) != std::string::npos;
}

bool finished(const ScratchDir& dir) { return fs::exists(dir / "after.txt") && fs::file_size(dir / "after.txt") > 0; }

TEST(ShellTerminal, TheMenuBarIsDrawnAndQuitGivesTheTerminalBack) {
    if (!have_program("tmux")) GTEST_SKIP() << "tmux is not installed";
    ScratchDir dir;
    Tmux tmux;
    start_shell_in_tmux(dir, tmux);
    ASSERT_TRUE(wait_until([&] { return pane_shows(tmux, "║ File      Library   Display   Output    Settings  Quit"); },
                           10))
        << tmux.run("capture-pane -p -t test");
    std::string pane = tmux.run("capture-pane -p -t test");
    EXPECT_NE(pane.find("╔═════════════════════════ Navora 1.0 ══════════════════════════╗"), std::string::npos);
    EXPECT_NE(pane.find("┌────────────────────── Current Settings ───────────────────────┐"), std::string::npos);
    EXPECT_NE(pane.find("F1 = Help, F3 = Open Slide, F4 = Open Library"), std::string::npos);
    EXPECT_EQ(tmux.format("alternate_on"), "1");

    // A slide picked with F3 and a key; then Quit, Yes.
    tmux.run("send-keys -t test F3");
    ASSERT_TRUE(wait_until([&] { return pane_shows(tmux, "DOOR.SLD"); }, 10)) << tmux.run("capture-pane -p -t test");
    tmux.run("send-keys -t test d Enter");
    ASSERT_TRUE(wait_until([&] { return pane_shows(tmux, "Selected Slide:   " + (dir / "DOOR").string()); }, 10))
        << tmux.run("capture-pane -p -t test");
    tmux.run("send-keys -t test q");
    ASSERT_TRUE(wait_until([&] { return pane_shows(tmux, "Really quit Navora?"); }, 10));
    tmux.run("send-keys -t test Down Enter");
    ASSERT_TRUE(wait_until([&] { return finished(dir); }, 10)) << tmux.run("capture-pane -p -t test");
    EXPECT_EQ(slurp(dir / "status.txt"), "status 0\n");
    EXPECT_EQ(tmux.format("alternate_on"), "0");
    EXPECT_EQ(tmux.format("cursor_flag"), "1");
    EXPECT_EQ(tmux.format("mouse_any_flag"), "0");
    EXPECT_EQ(slurp(dir / "after.txt"), slurp(dir / "before.txt"));
    EXPECT_TRUE(pane_shows(tmux, "Navora has completed.")) << tmux.run("capture-pane -p -t test");
}

TEST(ShellTerminal, CtrlCEndsTheShellAndGivesTheTerminalBack) {
    if (!have_program("tmux")) GTEST_SKIP() << "tmux is not installed";
    ScratchDir dir;
    Tmux tmux;
    start_shell_in_tmux(dir, tmux);
    ASSERT_TRUE(wait_until([&] { return pane_shows(tmux, "Current Settings"); }, 10));
    tmux.run("send-keys -t test f");  // a pull-down open
    ASSERT_TRUE(wait_until([&] { return pane_shows(tmux, "Change Directory"); }, 10));
    tmux.run("send-keys -t test C-c");
    ASSERT_TRUE(wait_until([&] { return finished(dir); }, 10)) << tmux.run("capture-pane -p -t test");
    EXPECT_EQ(slurp(dir / "status.txt"), "status 0\n");
    EXPECT_EQ(tmux.format("alternate_on"), "0");
    EXPECT_EQ(tmux.format("cursor_flag"), "1");
    EXPECT_EQ(tmux.format("mouse_any_flag"), "0");
    EXPECT_EQ(slurp(dir / "after.txt"), slurp(dir / "before.txt"));
    EXPECT_TRUE(pane_shows(tmux, "Navora terminated on keyboard interrupt.")) << tmux.run("capture-pane -p -t test");
}

}  // namespace
}  // namespace navora::test
