// Gyroview on a library entry, as the menu shell calls it: the entry's slide is
// drawn under the title "library:entry(position)", and failures come back
// before the graphics screen opens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display/display_ops.h"
#include "core/settings.h"
#include "library/catalog.h"
#include "screen/graphics.h"
#include "platform/keyboard.h"
#include "slide_builder.h"
#include "support/test_support.h"

namespace navora {
namespace {

using tools::filled_slide;
using tools::library_of;

// Each test runs in its own scratch directory containing LIB.SLB, whose two entries ONE and TWO
// come from filled_slide(1) and filled_slide(2). TearDown restores the previous working directory.
class GyroviewEntryTest : public ::testing::Test {
   protected:
    test::ScratchDir dir;
    test::fs::path previous = test::fs::current_path();

    void SetUp() override {
        ::setenv("NAVORA_DISPLAY", "headless", 1);
        ::setenv("NAVORA_ADAPTER", "vga", 1);
        test::fs::current_path(dir.path);
        // The library is written with its extension, LIB.SLB, while call passes only "LIB". The
        // expected error message "NOLIB.SLB" also shows the extension being added.
        test::write_file(dir / "LIB.SLB", library_of({{"ONE", filled_slide(1)}, {"TWO", filled_slide(2)}}));
    }
    void TearDown() override { test::fs::current_path(previous); }

    // Each call runs gyroview in the shell's title form with names shown and a fresh DisplayState.
    static Result<Outcome> call(const std::string& library, const std::string& entry) {
        Options options;
        options.show_names = 1;
        DisplayState state;
        return gyroview({{library, entry}, TitleForm::Shell}, options, state);
    }
};

TEST_F(GyroviewEntryTest, TheEntryIsDrawnUnderItsLibraryAndPosition) {
    std::string error;
    ASSERT_TRUE(parse_key_script("x", error)) << error;
    Result<Outcome> viewed = call("LIB", "TWO");
    ASSERT_TRUE(viewed) << error_line(viewed.error());
    // The screen is closed when gyroview returns, but its last picture stays in
    // graphics_screen.pixels.
    EXPECT_FALSE(graphics_is_open());
    std::vector<std::uint8_t> shown = graphics_screen.pixels;
    ASSERT_EQ(shown.size(), 640u * 480u);
    EXPECT_EQ(shown[240 * 640 + 320], 14);  // slide colour 2: the second entry

    // The title as the renderer writes it, on a screen of its own.
    ASSERT_EQ(init_graph(DETECT, 0), GR_OK);
    set_fill_style(SOLID_FILL, 0);
    bar(10, 2, 10 + text_width("LIB.SLB:TWO(2)") + 2, 12);
    set_color(program_settings.normal_color);
    out_text_xy(10, 2, "LIB.SLB:TWO(2)");
    for (int y = 2; y <= 12; ++y) {
        for (int x = 10; x <= 10 + 14 * 8 + 2; ++x) {
            ASSERT_EQ(shown[static_cast<std::size_t>(y * 640 + x)], get_pixel(x, y)) << x << "," << y;
        }
    }
    close_graph();
}

TEST_F(GyroviewEntryTest, FailuresReturnBeforeTheScreenOpens) {
    struct Case {
        std::string library, entry;
        std::string message;
    } cases[] = {
        {"NOLIB", "TWO", "Error: Can't open library file: NOLIB.SLB."},
        {"LIB", "THREE", "Error: Entry to view isn't in library: THREE."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The pixels are emptied first. Opening the screen would fill them to 640 × 480 again, so
        // finding them still empty proves the screen never opened.
        graphics_screen.pixels.clear();
        Result<Outcome> viewed = call(c.library, c.entry);
        ASSERT_FALSE(viewed);
        EXPECT_EQ(error_line(viewed.error()), c.message);
        EXPECT_TRUE(graphics_screen.pixels.empty()) << "the screen was opened";
    }
}

}  // namespace
}  // namespace navora
