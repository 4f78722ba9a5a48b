// The text windows in a real terminal (tmux): box drawing, keys and mouse
// reports decoded, graphics and back, and the terminal handed back on every
// way out.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "slide_builder.h"
#include "support/test_support.h"

namespace navora::test {
namespace {

// ShellInTmux pairs a scratch directory with a detached tmux session that runs the program through
// a shell script, so a test can drive it with keys or raw bytes, read the pane back and inspect
// the terminal's state afterwards.
struct ShellInTmux {
    ScratchDir dir;
    Tmux tmux;

    ShellInTmux() {
        // The script records the terminal modes before and after the program, plus its exit
        // status. trap 'true' INT keeps the script itself running after Ctrl-C, so status.txt and
        // after.txt are still written. sleep 60 keeps the pane open after exit, so its last text
        // can still be captured.
        write_text(dir / "run.sh",
                   "cd '" + dir.path.string() + "'\n"
                   "trap 'true' INT\n"
                   "stty -a > before.txt\n"
                   "NAVORA_DISPLAY=terminal '" NAVORA_EXE "'\n"
                   "echo \"status $?\" > status.txt\n"
                   "stty -a > after.txt\n"
                   "sleep 60\n");
    }
    void start() {
        // The pane is fixed at 100 by 30 cells, so the cell coordinates in mouse reports and the
        // captured layout stay the same from run to run.
        tmux.run("new-session -d -s test -x 100 -y 30 'sh " + (dir / "run.sh").string() + "'");
    }
    std::string pane() const { return tmux.run("capture-pane -p -t test"); }
    // Polls the captured pane until the text appears; returns false if it has not appeared when
    // the timeout (10 seconds by default) ends.
    bool shows(const std::string& text, int seconds = 10) const {
        return wait_until([&] { return pane().find(text) != std::string::npos; }, seconds);
    }
    // Names such as "Down" or "C-c" are turned by tmux into the sequences a terminal would send.
    void keys(const std::string& keys) const { tmux.run("send-keys -t test " + keys); }
    // Bytes as the terminal would send them (mouse reports).
    void bytes(const std::string& text) const {
        // Each byte becomes " %02x" (ESC gives " 1b"), and send-keys -H injects them as raw bytes
        // instead of key names.
        std::string hex;
        for (unsigned char c : text) {
            char two[4];
            std::snprintf(two, sizeof two, " %02x", c);
            hex += two;
        }
        tmux.run("send-keys -t test -H" + hex);
    }
    // after.txt only gets content once the program has exited and the script's second stty has
    // run, so a non-empty file marks the end of the run.
    bool ended() const {
        return wait_until([&] { return fs::exists(dir / "after.txt") && fs::file_size(dir / "after.txt") > 0; }, 10);
    }
    void expect_terminal_back() const {
        // tmux must report the alternate screen off, the cursor shown, mouse reporting off and
        // line wrap on; the stty settings must match the ones taken before the start, and the exit
        // status must be 0.
        EXPECT_EQ(tmux.format("alternate_on"), "0");
        EXPECT_EQ(tmux.format("cursor_flag"), "1");
        EXPECT_EQ(tmux.format("mouse_any_flag"), "0");
        EXPECT_EQ(tmux.format("wrap_flag"), "1");
        EXPECT_EQ(slurp(dir / "after.txt"), slurp(dir / "before.txt"));
        EXPECT_EQ(slurp(dir / "status.txt"), "status 0\n");
    }
};

TEST(TextTerminal, MenusInBoxDrawingKeysMouseAndQuit) {
    if (!have_program("tmux")) GTEST_SKIP() << "tmux is not installed";
    ShellInTmux shell;
    shell.start();
    // The menu bar inside a double vertical frame shows that the program has started; the ASSERT
    // stops the test here if it never appears.
    ASSERT_TRUE(shell.shows("\xE2\x95\x91 File      Library   Display   Output    Settings  Quit")) << shell.pane();
    EXPECT_TRUE(shell.shows("\xE2\x95\x94\xE2\x95\x90"));  // the bar's double frame
    // While the menus are up, the program uses the alternate screen with the cursor hidden, the
    // reverse of what expect_terminal_back checks at the end.
    EXPECT_EQ(shell.tmux.format("alternate_on"), "1");
    EXPECT_EQ(shell.tmux.format("cursor_flag"), "0");

    // Keys as escape sequences: the bar opens File and moves down.
    shell.keys("f Down");
    ASSERT_TRUE(shell.shows("\xE2\x94\x82 Open Slide")) << shell.pane();
    shell.keys("Escape");
    // Waits for the pull-down to vanish instead of checking once, because the redraw after Escape
    // is not immediate.
    ASSERT_TRUE(wait_until([&] { return shell.pane().find("\xE2\x94\x82 Open Slide") == std::string::npos; }, 10))
        << shell.pane();

    // A click reported by the terminal (SGR, 1-based cell 51, 3): Settings.
    shell.bytes("\x1b[<0;51;3M\x1b[<0;51;3m");
    // The report is sent as a press (final M) followed by a release (final m) of button 0, so the
    // program sees a whole click.
    ASSERT_TRUE(shell.shows("Page Orientation")) << shell.pane();
    shell.keys("Escape");
    ASSERT_TRUE(wait_until([&] { return shell.pane().find("Page Orientation") == std::string::npos; }, 10));

    shell.keys("q");
    ASSERT_TRUE(shell.shows("Really quit Navora?"));
    // Down then Enter picks the dialog's second choice, and the test expects that choice to end
    // the program.
    shell.keys("Down Enter");
    ASSERT_TRUE(shell.ended()) << shell.pane();
    shell.expect_terminal_back();
    // The message is still in the pane because the script sleeps after the program exits.
    EXPECT_NE(shell.pane().find("Navora has completed."), std::string::npos) << shell.pane();
}

TEST(TextTerminal, CtrlCInTheMenusGivesTheTerminalBack) {
    if (!have_program("tmux")) GTEST_SKIP() << "tmux is not installed";
    ShellInTmux shell;
    shell.start();
    ASSERT_TRUE(shell.shows("Current Settings")) << shell.pane();
    shell.keys("f");
    ASSERT_TRUE(shell.shows("Change Directory"));
    // Ctrl-C goes to the pane's foreground processes; thanks to the shell's trap, the status and
    // after files are still written, and status 0 is expected even after the interrupt.
    shell.keys("C-c");
    ASSERT_TRUE(shell.ended()) << shell.pane();
    shell.expect_terminal_back();
    EXPECT_NE(shell.pane().find("Navora terminated on keyboard interrupt."), std::string::npos) << shell.pane();
}

TEST(TextTerminal, TheTextScreenComesBackAfterGraphics) {
    if (!have_program("tmux")) GTEST_SKIP() << "tmux is not installed";
    ShellInTmux shell;
    // A 640 by 480 slide with one diagonal vector in colour 2, written into the directory the
    // program starts in.
    tools::SlideBuilder b;
    b.high_x = 639;
    b.high_y = 479;
    b.colour(2).vector(0, 0, 639, 479).end();
    b.write((shell.dir / "A.SLD").string());
    shell.start();
    ASSERT_TRUE(shell.shows("Current Settings")) << shell.pane();
    // F3 picks the slide (after "../"), then Display > Show Slide.
    shell.keys("F3");
    ASSERT_TRUE(shell.shows("A.SLD")) << shell.pane();
    // Right moves from "../" to A.SLD and Enter takes it; the two waits below confirm that the
    // list has closed and that the selection is no longer <None>.
    shell.keys("Right Enter");
    ASSERT_TRUE(wait_until([&] { return shell.pane().find("../") == std::string::npos; }, 10)) << shell.pane();
    ASSERT_TRUE(wait_until([&] { return shell.pane().find("Selected Slide:   <None>") == std::string::npos; }, 10));
    // The screen with the slide selected and no pull-down open; it is compared with the screen
    // after graphics.
    std::string before = shell.pane();
    shell.keys("d");
    ASSERT_TRUE(shell.shows("Show Slide")) << shell.pane();
    shell.keys("s");
    ASSERT_TRUE(shell.shows("\xE2\x96\x80")) << shell.pane();  // the drawing in half blocks
    shell.keys("x");  // Gyroview ignores Esc; other keys leave it
    ASSERT_TRUE(wait_until([&] { return shell.pane().find("\xE2\x96\x80") == std::string::npos; }, 10));
    ASSERT_TRUE(shell.shows("Current Settings")) << shell.pane();
    // After graphics the program is still on the alternate screen, so the text screen was redrawn
    // rather than the terminal being released.
    EXPECT_EQ(shell.tmux.format("alternate_on"), "1");
    // Back on the bar, the pull-down closed: the screen as before, but for the
    // bar's place.
    ASSERT_TRUE(wait_until([&] { return shell.pane().find("Show Slide") == std::string::npos; }, 10));
    // The pane must match the earlier capture character for character.
    EXPECT_EQ(shell.pane(), before);
    shell.keys("C-c");
    ASSERT_TRUE(shell.ended());
    shell.expect_terminal_back();
}

}  // namespace
}  // namespace navora::test
