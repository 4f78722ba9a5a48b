// The display operations driven in-process on a headless screen with a virtual
// clock: how long each waits, when it reads a key and when it prints; what one
// display leaves for the next; the slideshow's lines as the words its front
// end is given.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "display/display_ops.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "screen/graphics.h"
#include "slide_builder.h"
#include "support/test_support.h"

namespace navora {
namespace {

using tools::filled_slide;
using tools::library_of;

// Each test runs in its own scratch directory on a virtual clock, so timed waits advance instantly
// and waited time compares exactly; slides S1 to S3 are written fresh.
class DisplayOpsTest : public ::testing::Test {
   protected:
    test::ScratchDir dir;
    test::fs::path previous = test::fs::current_path();
    VirtualClock clock;
    DisplayState state;
    QuietInteraction quiet;

    // Headless drawing goes into graphics_screen, whose pixel checks below index rows of 640 on
    // this adapter.
    void SetUp() override {
        ::setenv("NAVORA_DISPLAY", "headless", 1);
        ::setenv("NAVORA_ADAPTER", "vga", 1);
        ::unsetenv("NAVORA_SNAPSHOT");
        // A key awaited after the script is used up would end the process
        // with status 0; here that is a failure.
        install_break_handler([] {
            write_raw(2, "a key was awaited that the script does not hold\n");
            ::_exit(1);
        });
        test::fs::current_path(dir.path);
        // Timed waits now advance the virtual clock; TearDown puts the machine clock back before
        // clock is destroyed, so no pointer to it outlives the fixture.
        set_program_clock(&clock);
        for (int k = 1; k <= 3; ++k) test::write_file(dir / ("S" + std::to_string(k) + ".SLD"), filled_slide(k));
    }
    void TearDown() override {
        set_program_clock(nullptr);
        test::fs::current_path(previous);
    }

    // Loads the keys the operations will read in turn; key_script_tokens_left then counts those
    // not consumed, so "x x" starts at two.
    static void type(const std::string& keys) {
        std::string error;
        ASSERT_TRUE(parse_key_script(keys, error)) << error;
    }
    // The printer of port 2 is this file in the working directory.
    bool printed() const { return test::fs::exists(dir / "NAVORA.PRN") && test::fs::file_size(dir / "NAVORA.PRN") > 0; }
};

// Each row gives a show's time, print setting and keys, then the expected virtual milliseconds
// waited, whether it printed, and the keys left. For example, time "2" waits 2000 ms and reads no
// key, leaving its "x", while "*" as the key makes the show print.
TEST_F(DisplayOpsTest, AShowWaitsItsTimeOrAKeyAndPrintsByItsRule) {
    struct Case {
        std::string name;
        bool output;  // "O": printed at once, no key awaited
        std::string time;
        bool print_after_display;
        std::string keys;
        long waited;
        bool prints;
        int keys_left;
    } cases[] = {
        {"show for a time", false, "2", false, "x", 2000, false, 1},
        {"show until a key", false, "", false, "x", 0, false, 0},
        {"no number is no time", false, "soon", false, "x", 0, false, 0},
        {"a negative time is none", false, "-3", false, "x", 0, false, 0},
        {"star prints", false, "", false, "*", 0, true, 0},
        {"printed after a key", false, "0", true, "x", 0, true, 0},
        {"printed after the time", false, "1", true, "x", 1000, true, 1},
        {"output after its time", true, "1", false, "x", 1000, true, 1},
        {"output at once", true, "", false, "x", 0, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for every case, so printed() sees only this case's output.
        test::fs::remove(dir / "NAVORA.PRN");
        type(c.keys);
        Options options;
        options.lpt_port = 2;
        options.print_after_display = c.print_after_display;
        long start = clock.now_milliseconds();
        // The second field, the zoom, is empty, so the whole slide is drawn.
        Result<Outcome> shown = show_slide({{"S1", std::nullopt}, "", c.time, c.output}, options, state);
        ASSERT_TRUE(shown) << error_line(shown.error());
        EXPECT_EQ(*shown, Outcome::Done);
        EXPECT_EQ(clock.now_milliseconds() - start, c.waited);
        EXPECT_EQ(printed(), c.prints);
        EXPECT_EQ(key_script_tokens_left(), c.keys_left);
        // The graphics mode is closed after each show, yet graphics_screen keeps the last picture
        // for the pixel check.
        EXPECT_FALSE(graphics_is_open());
        EXPECT_EQ(graphics_screen.pixels[240 * 640 + 320], 12);  // slide colour 1
    }
}

TEST_F(DisplayOpsTest, AFlipWithATimeShowsEveryEntryForItAndReadsNoKey) {
    test::write_file(dir / "LIB.SLB", library_of({{"ONE", filled_slide(1)}, {"TWO", filled_slide(2)}, {"THREE", filled_slide(3)}}));
    type("x");
    Result<Outcome> flipped = flip_library({"lib", "2"}, Options{}, quiet, state);
    ASSERT_TRUE(flipped) << error_line(flipped.error());
    // Three entries at 2 s each make 6000 ms, and the "x" is never read.
    EXPECT_EQ(clock.now_milliseconds(), 3 * 2000);
    EXPECT_EQ(key_script_tokens_left(), 1);
    EXPECT_EQ(graphics_screen.pixels[240 * 640 + 320], 10);  // the last entry, slide colour 3
}

TEST_F(DisplayOpsTest, AQuadViewWaitsItsTimeOrAKey) {
    // Time "3" waits 3000 ms and leaves the key; "0" waits for a key, which uses it up without
    // clock time.
    for (auto [time, waited, keys_left] : {std::tuple{"3", 3000L, 1}, {"0", 0L, 0}}) {
        SCOPED_TRACE(time);
        type("x");
        long start = clock.now_milliseconds();
        Result<Outcome> shown = quad_view({time, {"S1", "S2", "S3"}}, Options{}, state);
        ASSERT_TRUE(shown) << error_line(shown.error());
        EXPECT_EQ(clock.now_milliseconds() - start, waited);
        EXPECT_EQ(key_script_tokens_left(), keys_left);
    }
}

TEST_F(DisplayOpsTest, ZoomFiveDrawsInTheViewTheLastDisplayLeft) {
    type("x x");
    // Zoom "b" leaves the view {640, 0, 2}, and zoom 5 then redraws that same view, giving
    // identical pixels.
    ASSERT_TRUE(show_slide({{"S1", std::nullopt}, "b"}, Options{}, state));
    EXPECT_EQ(state.view, (View{640, 0, 2}));
    std::vector<std::uint8_t> zoomed = graphics_screen.pixels;
    ASSERT_TRUE(show_slide({{"S1", std::nullopt}, "5"}, Options{}, state));
    EXPECT_EQ(state.view, (View{640, 0, 2}));
    EXPECT_EQ(graphics_screen.pixels, zoomed);

    // A fresh run has shown nothing yet: zoom 5 is the whole slide.
    type("x");
    // A default DisplayState holds a default View, so zoom 5 shows the whole slide.
    DisplayState fresh;
    ASSERT_TRUE(show_slide({{"S1", std::nullopt}, "5"}, Options{}, fresh));
    EXPECT_EQ(fresh.view, View{});
}

// ---- the slideshow -------------------------------------------------------------------

class SlideshowTest : public ::testing::Test {
   protected:
    test::ScratchDir dir;
    std::vector<std::vector<std::string>> lines;  // as run_line was given them

    // Plays the script until `stop_after` lines have run; the last gives `last`.
    Result<Outcome> play(const std::string& script, std::size_t stop_after, Result<Outcome> last = fail(CANT_OPEN_SLIDE, "X")) {
        lines.clear();
        return play_slideshow({(dir / script).string()}, [&](const std::vector<std::string>& words) {
            lines.push_back(words);
            return lines.size() < stop_after ? Result<Outcome>(Outcome::Done) : last;
        });
    }
};

TEST_F(SlideshowTest, LinesGoRoundAsTheirWordsUntilOneIsNotDone) {
    // 5 + 114 + 4 = 123 characters exceed what one read takes, so "tail" arrives as its own line.
    // The expected list also shows that CRLF and tabs split cleanly, a blank line gives no words,
    // only six words are kept, and the script starts over after its last line.
    std::string long_line = "s s1 " + std::string(114, ' ') + "tail";  // 123 characters: read as two lines
    test::write_text(dir / "SHOW.SHW", "sn s1 1\r\nS\tS2  1 4\n\na b c d e f g h\n" + long_line + "\n");
    using Words = std::vector<std::string>;
    // "show.xyz" still finds SHOW.SHW: the given extension is replaced by .SHW.
    Result<Outcome> played = play("show.xyz", 8);
    ASSERT_FALSE(played);
    EXPECT_EQ(played.error().code, CANT_OPEN_SLIDE);
    EXPECT_EQ(lines, (std::vector<Words>{{"sn", "s1", "1"},
                                         {"S", "S2", "1", "4"},
                                         {},
                                         {"a", "b", "c", "d", "e", "f"},
                                         {"s", "s1"},
                                         {"tail"},
                                         {"sn", "s1", "1"},
                                         {"S", "S2", "1", "4"}}));

    // A line that is declined ends the show as well.
    played = play("SHOW", 2, Outcome::Declined);
    // Declined is a success value, so the show ends after two lines without an error.
    ASSERT_TRUE(played);
    EXPECT_EQ(*played, Outcome::Declined);
    EXPECT_EQ(lines.size(), 2u);
}

TEST_F(SlideshowTest, AScriptThatCannotBeReadEndsTheShowBeforeAnyLine) {
    test::write_text(dir / "EMPTY.SHW", "");
    // A missing script and an empty one fail with different codes, each naming the path with .SHW,
    // and neither runs a line.
    for (auto [script, code, value] : {std::tuple{"missing.txt", CANT_OPEN_SLIDESHOW, "missing.SHW"},
                                       {"EMPTY", EMPTY_SLIDESHOW, "EMPTY.SHW"}}) {
        SCOPED_TRACE(script);
        Result<Outcome> played = play(script, 1);
        ASSERT_FALSE(played);
        EXPECT_EQ(played.error().code, code);
        EXPECT_EQ(played.error().value, (dir / value).string());
        EXPECT_TRUE(lines.empty());
    }
}

}  // namespace
}  // namespace navora
