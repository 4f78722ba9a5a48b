// Gyroview's view arithmetic: truncation toward zero into 16-bit origins, the
// refusal of origins that would not fit, the zoom window and the pan.
#include <gtest/gtest.h>

#include <string>

#include "display/gyroview.h"
#include "platform/keyboard.h"

namespace navora {
namespace {

// Each row applies one key to the before view on a screen of width × height, and names the
// expected result and the view after.
struct KeyCase {
    std::string name;
    int key;
    int width, height;
    View before;
    ViewChange change;
    View after;
};

TEST(GyroviewViewTest, KeysFollowTheirArithmetic) {
    // The rows follow these rules. Plus adds (width / 2, height / 2) × the old scale to the origin
    // and doubles the scale. Minus halves the scale and subtracts the same half screen × the new
    // scale. Arrows move by half a screen. PgUp goes to (width, height) × (scale − 1), Ins goes to
    // half of that, and Home goes to (0, height × (scale − 1)). Del returns to (0, 0, 1). Each
    // result is truncated toward zero. For example, a plus from (100, −50, 2) gives (100 + 640,
    // −50 + 480, 4).
    const KeyCase cases[] = {
        {"plus centres", '+', 640, 480, {0, 0, 1}, ViewChange::Changed, {320, 240, 2}},
        {"plus from off centre", '+', 640, 480, {100, -50, 2}, ViewChange::Changed, {740, 430, 4}},
        {"minus", '-', 640, 480, {320, 240, 2}, ViewChange::Changed, {0, 0, 1}},
        // EGA: 350 x 0.25 = 87.5, truncated toward zero, not down.
        {"minus truncates toward zero", '-', 640, 350, {0, 0, 1}, ViewChange::Changed, {-160, -87, 0.5}},
        {"plus truncates", '+', 640, 350, {0, 0, 0.5}, ViewChange::Changed, {160, 87, 1}},
        {"up", KEY_UP, 640, 480, {10, 20, 4}, ViewChange::Changed, {10, 260, 4}},
        {"down", KEY_DOWN, 640, 350, {10, 20, 4}, ViewChange::Changed, {10, -155, 4}},
        {"left", KEY_LEFT, 640, 480, {10, 20, 4}, ViewChange::Changed, {-310, 20, 4}},
        {"right", KEY_RIGHT, 720, 348, {10, 20, 4}, ViewChange::Changed, {370, 20, 4}},
        {"home", KEY_HOME, 640, 480, {5, 5, 2}, ViewChange::Changed, {0, 480, 2}},
        {"end", KEY_END, 640, 480, {5, 5, 2}, ViewChange::Changed, {0, 0, 2}},
        {"pgup", KEY_PGUP, 640, 480, {5, 5, 4}, ViewChange::Changed, {1920, 1440, 4}},
        {"pgdn", KEY_PGDN, 640, 480, {5, 5, 4}, ViewChange::Changed, {1920, 0, 4}},
        {"ins", KEY_INS, 640, 480, {5, 5, 4}, ViewChange::Changed, {960, 720, 4}},
        {"ins below scale 1", KEY_INS, 640, 350, {5, 5, 0.5}, ViewChange::Changed, {-160, -87, 0.5}},
        {"del", KEY_DEL, 640, 480, {-77, 999, 8}, ViewChange::Changed, {0, 0, 1}},
        // Origins that would leave 16 bits: the view stays.
        {"plus past 16 bits", '+', 640, 480, {20160, 15120, 64}, ViewChange::Refused, {20160, 15120, 64}},
        {"pgup past 16 bits", KEY_PGUP, 640, 480, {0, 0, 64}, ViewChange::Refused, {0, 0, 64}},
        {"right past 16 bits", KEY_RIGHT, 640, 480, {32700, 0, 64}, ViewChange::Refused, {32700, 0, 64}},
        {"down past 16 bits", KEY_DOWN, 640, 480, {0, -32700, 1}, ViewChange::Refused, {0, -32700, 1}},
        {"the last that fits", KEY_RIGHT, 640, 480, {32447, 0, 64}, ViewChange::Changed, {32767, 0, 64}},
        {"return", KEY_RETURN, 640, 480, {1, 2, 2}, ViewChange::NotViewKey, {1, 2, 2}},
        {"a letter", 'a', 640, 480, {1, 2, 2}, ViewChange::NotViewKey, {1, 2, 2}},
    };
    // A refused key or one that is not a view key must leave the view exactly as it was.
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        View view = c.before;
        EXPECT_EQ(view_after_key(c.key, c.width, c.height, view), c.change);
        EXPECT_EQ(view.origin_x, c.after.origin_x);
        EXPECT_EQ(view.origin_y, c.after.origin_y);
        EXPECT_DOUBLE_EQ(view.scale, c.after.scale);
    }
}

// One plus then one minus must bring the default view back to (0, 0, 1) on each screen size.
TEST(GyroviewViewTest, PlusThenMinusAndDelRestoreTheView) {
    for (auto [width, height] : {std::pair{640, 480}, {640, 350}, {720, 348}, {1024, 768}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        View view;
        ASSERT_EQ(view_after_key('+', width, height, view), ViewChange::Changed);
        ASSERT_EQ(view_after_key('-', width, height, view), ViewChange::Changed);
        EXPECT_EQ(view.origin_x, 0);
        EXPECT_EQ(view.origin_y, 0);
        EXPECT_EQ(view.scale, 1);
        // Zooming in stops where the origins would overflow, and Del still works.
        int accepted = 0;
        while (view_after_key('+', width, height, view) == ViewChange::Changed) ++accepted;
        // After k pluses from scale 1 the x origin is width / 2 × (2^k − 1). At 640 wide that is
        // 20160 for k = 6, but 40640 for k = 7, past 32767. So every size here accepts exactly
        // six.
        EXPECT_EQ(accepted, 6);
        ASSERT_EQ(view_after_key(KEY_DEL, width, height, view), ViewChange::Changed);
        EXPECT_EQ(view.origin_x, 0);
        EXPECT_EQ(view.scale, 1);
    }
}

// Each row is a drag from (x0, y0) to (x1, y1) applied to the before view.
struct PointerCase {
    std::string name;
    int x0, y0, x1, y1;
    View before;
    ViewChange change;
    View after;
};

TEST(GyroviewViewTest, ZoomWindowsBringTheirCornerToTheTopLeftAndFit) {
    // The dragged box's top-left corner becomes the new origin: corner / scale + origin / scale,
    // times the new scale. The new scale is the old scale times min(479 / box height, 639 / box
    // width). Too deep means 64 × 479 would overflow the origins.
    const PointerCase cases[] = {
        // factor = min(479 / 100, 639 / 200) = 3.195
        {"from the whole slide", 100, 100, 300, 200, {0, 0, 1}, ViewChange::Changed, {319, 319, 3.195}},
        {"spanned backwards", 300, 200, 100, 100, {0, 0, 1}, ViewChange::Changed, {319, 319, 3.195}},
        // corner (50 / 2 + 160, 30 / 2 + 120); factor = min(479 / 160, 639 / 200) = 2.99375
        {"at scale 2", 250, 190, 50, 30, {320, 240, 2}, ViewChange::Changed, {1107, 808, 5.9875}},
        // corner (10 / 0.5 - 640, 10 / 0.5 - 480); -618.7 and -459.04 truncated toward zero
        {"at scale 1/2", 10, 10, 330, 250, {-320, -240, 0.5}, ViewChange::Changed, {-618, -459, 479.0 / 240 * 0.5}},
        // An empty window keeps the view exactly, even where dividing by the
        // scale and multiplying again would lose a pixel.
        {"no width", 100, 100, 100, 300, {0, 175, 2}, ViewChange::Changed, {0, 175, 2}},
        {"no height", 100, 100, 300, 100, {-3, 7, 0.5}, ViewChange::Changed, {-3, 7, 0.5}},
        {"too deep", 100, 100, 101, 101, {20160, 15120, 64}, ViewChange::Refused, {20160, 15120, 64}},
    };
    for (const PointerCase& c : cases) {
        SCOPED_TRACE(c.name);
        View view = c.before;
        // 639 and 479 are the screen's largest coordinates, and they are the numerators of the fit
        // factor.
        EXPECT_EQ(view_after_window(c.x0, c.y0, c.x1, c.y1, 639, 479, view), c.change);
        EXPECT_EQ(view.origin_x, c.after.origin_x);
        EXPECT_EQ(view.origin_y, c.after.origin_y);
        EXPECT_DOUBLE_EQ(view.scale, c.after.scale);
    }
}

TEST(GyroviewViewTest, APanMovesTheDrawingWithTheMouse) {
    // A pan subtracts the mouse movement from the origin in slide units. Each step is truncated
    // toward zero and then multiplied back by the scale. At scale 2, a move of (50, 20) takes
    // (320, 240) to (320 − 50, 240 − 20).
    const PointerCase cases[] = {
        {"right and down at scale 1", 300, 200, 350, 220, {0, 0, 1}, ViewChange::Changed, {-50, -20, 1}},
        {"at scale 2", 300, 200, 350, 220, {320, 240, 2}, ViewChange::Changed, {270, 220, 2}},
        // trunc(trunc(-75 / 4) + 9 / 4) = trunc(-18 + 2.25) = -15; x 4
        {"truncation toward zero", 10, 10, 1, 1, {-75, -75, 4}, ViewChange::Changed, {-60, -60, 4}},
        {"no movement", 5, 5, 5, 5, {320, 240, 2}, ViewChange::Changed, {320, 240, 2}},
        {"past 16 bits", 600, 10, 0, 10, {32700, 0, 1}, ViewChange::Refused, {32700, 0, 1}},
    };
    for (const PointerCase& c : cases) {
        SCOPED_TRACE(c.name);
        View view = c.before;
        EXPECT_EQ(view_after_pan(c.x0, c.y0, c.x1, c.y1, view), c.change);
        EXPECT_EQ(view.origin_x, c.after.origin_x);
        EXPECT_EQ(view.origin_y, c.after.origin_y);
        EXPECT_DOUBLE_EQ(view.scale, c.after.scale);
    }
}

}  // namespace
}  // namespace navora
