// The text-window kit driven by key scripts, read back from the text screen:
// windows and their stack, the error box, input, global keys and help
// categories, screen copies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/keyboard.h"
#include "textkit/text_windows.h"
#include "unit/text_kit_fixture.h"

namespace navora {
namespace {

using test::TextKitTest;
// F2's key code is taken as one below F1's.
constexpr int KEY_F2 = KEY_F1 - 1;

// Window positions are inclusive screen corners, while window_goto and window_cursor_column count
// inside the frame. Here inside row 1 is screen row 4 and inside column 2 is screen column 13.
TEST_F(TextKitTest, WindowFramesTitleCaptionAndText) {
    kit.open_window(2, 10, 6, 30, FrameStyle::Single, 0x01, 0x03);
    kit.window_title(" Hi ", 0x0B);
    kit.window_caption(" ESC ", 3, 0x0E);
    kit.window_goto(1, 2);
    kit.window_write("abc");
    // The top edge has 19 cells between its corners. The 4-cell title is centred with 7 dashes
    // before it and 8 after, so the odd cell goes to the right.
    EXPECT_EQ(row_text(2).substr(10, 21), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4 Hi \xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
    // The written text starts two inside columns in, and the rest of the inside row stays blank up
    // to the right frame.
    EXPECT_EQ(row_text(4).substr(10, 21), "\xB3  abc              \xB3");
    // The caption offset counts from the corner column, so 10 + 3 puts the caption's first cell at
    // column 13.
    EXPECT_EQ(row_text(6).substr(10, 21), "\xC0\xC4\xC4 ESC \xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9");
    EXPECT_EQ(kit.screen().attributes[2][10], 0x01);  // frame
    // Column 20 falls within the title's four cells (18 to 21), which take the title colour rather
    // than the frame colour.
    EXPECT_EQ(kit.screen().attributes[2][20], 0x0B);  // the title's H, centred
    EXPECT_EQ(kit.screen().attributes[6][13], 0x0E);  // caption at offset 3
    EXPECT_EQ(kit.screen().attributes[4][13], 0x03);  // text
    // The cursor column is inside-relative: it started at 2 and "abc" advanced it by 3.
    EXPECT_EQ(kit.window_cursor_column(), 5);

    // A 6 by 3 window at the screen's corner is the smallest kind accepted, with one inside row of
    // four columns.
    kit.open_window(0, 0, 2, 5, FrameStyle::Double, 0x01, 0x03);
    EXPECT_EQ(row_text(0).substr(0, 6), "\xC9\xCD\xCD\xCD\xCD\xBB");
    // Corners off the screen or no inside: refused.
    EXPECT_EQ(kit.open_window(20, 0, 25, 10, FrameStyle::Single, 1, 3), NO_WINDOW);
    // Rows 5 and 6 are adjacent, so the frame would leave zero inside rows.
    EXPECT_EQ(kit.open_window(5, 5, 6, 20, FrameStyle::Single, 1, 3), NO_WINDOW);
    // Refused windows do not count; only the two accepted windows are open.
    EXPECT_EQ(kit.open_window_count(), 2);
}

TEST_F(TextKitTest, TheStackRestoresWhatLayUnderAndReactivationRaises) {
    kit.clear_screen(0x17);
    WindowHandle a = kit.open_window(2, 2, 8, 20, FrameStyle::Single, 0x01, 0x03);
    kit.window_write("AAAA");
    // With FrameStyle::None, B's inside starts at its corner, so its text lands at screen row 5,
    // column 10.
    WindowHandle b = kit.open_window(5, 10, 12, 40, FrameStyle::None, 0x01, 0x05);
    kit.window_write("BBBB");
    EXPECT_EQ(kit.active_window(), b);
    EXPECT_EQ(row_text(5).substr(10, 4), "BBBB");
    // A brought back to the top shows over B, as it was.
    ASSERT_TRUE(kit.window_activate(a));
    // Screen cell (5,10) is A's inside row 2, which is blank in A's text colour once A is raised
    // above B.
    EXPECT_EQ(kit.screen().characters[5][10], ' ');
    EXPECT_EQ(kit.screen().attributes[5][10], 0x03);
    // Row 8 is A's bottom edge, drawn again over B.
    EXPECT_EQ(kit.screen().characters[8][10], 0xC4);
    kit.window_close();
    EXPECT_EQ(kit.active_window(), b);
    EXPECT_EQ(row_text(5).substr(10, 4), "BBBB");
    EXPECT_EQ(kit.screen().characters[3][3], ' ');  // A is gone: the background shows
    EXPECT_EQ(kit.screen().attributes[3][3], 0x17);
    kit.window_close();
    // Closing the last window brings back the cleared background, here at a cell of B's inside.
    EXPECT_EQ(kit.screen().attributes[6][30], 0x17);
    // A closed handle cannot be activated.
    EXPECT_FALSE(kit.window_activate(a));
    kit.window_close();  // none open: harmless
}

TEST_F(TextKitTest, WritingWrapsScrollsAndCentres) {
    kit.open_window(0, 0, 3, 7, FrameStyle::Single, 0x01, 0x03);  // 2 rows of 6 inside
    // "abcdef" fills inside row 0, and "gh" wraps to row 1. The newline then needs a third row, so
    // the window scrolls up one line, dropping "abcdef".
    kit.window_write("abcdefgh\nij");
    EXPECT_EQ(row_text(1).substr(1, 6), "gh    ");
    EXPECT_EQ(row_text(2).substr(1, 6), "ij    ");
    // "xy" is centred on inside row 0 (6 columns), at inside columns 2 and 3 (screen columns 3 and
    // 4). Only those cells change, so "gh" is kept.
    kit.window_write_centred(0, "xy", 0x0E);
    EXPECT_EQ(row_text(1).substr(1, 6), "ghxy  ");
    EXPECT_EQ(kit.screen().attributes[1][3], 0x0E);
    kit.window_goto(1, 1);
    // This clears from inside column 1 to the row's end, keeping the 'i' at column 0.
    kit.window_clear_to_end_of_row();
    EXPECT_EQ(row_text(2).substr(1, 6), "i     ");
    kit.window_clear();
    EXPECT_EQ(row_text(1).substr(1, 6), "      ");
}

TEST_F(TextKitTest, HelpCategoriesFollowTheActiveWindow) {
    WindowHandle a = kit.open_window(0, 0, 5, 20, FrameStyle::Single, 1, 3);
    kit.set_help_category(7);
    kit.open_window(2, 2, 8, 30, FrameStyle::Single, 1, 3);
    kit.set_help_category(9);
    // A window opened without its own category leaves the current one, 9, in force.
    WindowHandle c = kit.open_window(3, 3, 9, 30, FrameStyle::Single, 1, 3);  // carries none
    EXPECT_EQ(kit.help_category(), 9);
    kit.window_close();
    EXPECT_EQ(kit.help_category(), 9);
    kit.window_close();
    // Each close falls back to the category of the window now on top: 9 for B, then 7 for A.
    EXPECT_EQ(kit.help_category(), 7);
    EXPECT_EQ(kit.active_window(), a);
    (void)c;
}

TEST_F(TextKitTest, ErrorBoxNearTheCursorWaitsForAKeyAndCloses) {
    WindowHandle w = kit.open_window(2, 0, 10, 79, FrameStyle::Single, 1, 3);
    // Inside row 3 of this window is screen row 6. The box is placed relative to this cursor and
    // must hide and show it back as it was.
    kit.window_goto(3, 40);
    kit.cursor_restore();
    // The box takes F1 as its dismissing key without running F1's global routine, so Z is still
    // left unread afterwards.
    use_keys("F1 Z");  // even F1 only dismisses the box
    bool ran = false;
    kit.register_global_key(KEY_F1, [&ran] { ran = true; });
    int beeps = kit.beep_count();
    TextScreen before = kit.screen();
    kit.error_box("Error: Can't open slide file: DOOR.SLD.");
    EXPECT_FALSE(ran);
    EXPECT_EQ(kit.beep_count(), beeps + 1);
    EXPECT_EQ(kit.active_window(), w);
    EXPECT_TRUE(kit.cursor_visible());
    // The whole TextScreen is compared byte for byte, so every character and attribute under the
    // box must come back.
    EXPECT_EQ(0, std::memcmp(&before, &kit.screen(), sizeof before));
    EXPECT_EQ(key_script_tokens_left(), 1);
    // This removes the routine, which holds a reference to the local ran.
    kit.discard_global_key(KEY_F1);
}

TEST_F(TextKitTest, ErrorBoxShowsItsMessageInTheErrorColours) {
    kit.open_window(2, 0, 10, 79, FrameStyle::Single, 1, 3);
    kit.window_goto(3, 40);
    use_keys("x");
    kit.error_box("Error: Incorrect number of arguments.");
    const TextScreen& shown = last_wait_screen();
    int box_row = -1;
    // All rows are scanned and the last row holding the title wins.
    for (int r = 0; r < TEXT_ROWS; ++r) {
        std::string line = row_text(shown, r);
        if (line.find("[ Error ]") != std::string::npos) box_row = r;
    }
    ASSERT_GE(box_row, 0);
    EXPECT_EQ(box_row, 7);  // just below the cursor (screen row 6)
    std::string message = row_text(shown, box_row + 1);
    std::size_t at = message.find("Error: Incorrect number of arguments.");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(shown.attributes[box_row + 1][at], ERROR_TEXT_COLOUR);
    // The frame colour is checked two columns left of the message, on the box's title row.
    EXPECT_EQ(shown.attributes[box_row][at - 2], ERROR_FRAME_COLOUR);
}

TEST_F(TextKitTest, LongErrorMessagesWrapInsideTheScreen) {
    use_keys("x");
    // A 150-character path makes the message far wider than the 80 columns, so it must wrap over
    // several rows.
    std::string path(150, 'P');
    kit.error_box("Error: Can't open slide file: " + path + ".");
    const TextScreen& shown = last_wait_screen();
    std::string all;
    for (int r = 0; r < TEXT_ROWS; ++r) all += row_text(shown, r);
    EXPECT_NE(all.find("Can't open slide file:"), std::string::npos);
    std::size_t ps = 0;
    // Counting capital P's works because no other capital P appears in the message text.
    for (char c : all) ps += c == 'P';
    EXPECT_EQ(ps, 150U);  // nothing of the message is lost
}

TEST_F(TextKitTest, InputLineEditsAcceptsAndCancels) {
    kit.open_window(12, 5, 14, 75, FrameStyle::Single, 1, 3);
    kit.window_write("Enter new path: ");
    std::string text;
    // Backspace removes the first ':' and the next key types it again, leaving "d:\wo".
    use_keys("d : Backspace : \\ w o Enter");
    EXPECT_TRUE(kit.input_line(text, 78));
    EXPECT_EQ(text, "d:\\wo");
    EXPECT_EQ(row_text(13).substr(6, 21), "Enter new path: d:\\wo");

    // Esc returns false and leaves the string as it was, whatever was typed before it.
    std::string kept = "old";
    use_keys("x y Esc");
    EXPECT_FALSE(kit.input_line(kept, 10));
    EXPECT_EQ(kept, "old");

    // No more than the limit; the extra key beeps.
    kit.window_goto(0, 0);
    std::string shorter;
    int beeps = kit.beep_count();
    // With a limit of 2, the c is refused with one beep and Enter then accepts "ab".
    use_keys("a b c Enter");
    EXPECT_TRUE(kit.input_line(shorter, 2));
    EXPECT_EQ(shorter, "ab");
    EXPECT_EQ(kit.beep_count(), beeps + 1);
    EXPECT_EQ(key_script_tokens_left(), 0);
}

TEST_F(TextKitTest, InputWiderThanTheWindowScrolls) {
    kit.open_window(0, 0, 2, 11, FrameStyle::Single, 1, 3);  // 10 columns inside
    std::string text;
    use_keys("1 2 3 4 5 6 7 8 9 0 a b Enter");
    EXPECT_TRUE(kit.input_line(text, 20));
    EXPECT_EQ(text, "1234567890ab");
    // Twelve characters in 10 columns: the view starts at the fourth, showing nine characters and
    // the blank cell where the cursor waits.
    EXPECT_EQ(row_text(1).substr(1, 10), "4567890ab ");
}

TEST_F(TextKitTest, YesNoInAWindowEchoesAndBeeps) {
    kit.open_window(8, 8, 10, 72, FrameStyle::Single, 1, 3);
    kit.window_write("Save changes as defaults [Y/N]?");
    int beeps = kit.beep_count();
    // The x beeps and is ignored. The y is accepted and echoed as an upper-case Y after the
    // prompt.
    use_keys("x y");
    EXPECT_TRUE(kit.ask_yes_no());
    EXPECT_EQ(kit.beep_count(), beeps + 1);
    EXPECT_EQ(row_text(9).substr(9, 32), "Save changes as defaults [Y/N]?Y");
    use_keys("n");
    EXPECT_FALSE(kit.ask_yes_no());
}

TEST_F(TextKitTest, GlobalKeysRunDuringWaitsAndSuspendAsASet) {
    bool ran = false;
    auto mark_global = [&ran] { ran = true; };
    ASSERT_TRUE(kit.register_global_key(KEY_F1, mark_global));
    use_keys("F1 a");
    EXPECT_EQ(kit.read_key(), 'a');
    EXPECT_TRUE(ran);

    ran = false;
    kit.suspend_global_keys();
    // A key registered while the set is suspended does not survive restore_global_keys, so F2
    // later arrives as an ordinary key.
    kit.register_global_key(KEY_F2, mark_global);  // dropped by the restore
    use_keys("F1");
    EXPECT_EQ(kit.read_key(), KEY_F1);
    EXPECT_FALSE(ran);
    kit.restore_global_keys();
    use_keys("F2 F1 b");
    // Once the set is restored, F1's routine runs again and takes F1, so the next read yields 'b'.
    EXPECT_EQ(kit.read_key(), KEY_F2);
    EXPECT_EQ(kit.read_key(), 'b');
    EXPECT_TRUE(ran);
    kit.discard_global_key(KEY_F1);
    use_keys("F1");
    EXPECT_EQ(kit.read_key(), KEY_F1);
}

TEST_F(TextKitTest, MouseEventsCarryTheirCell) {
    // Mouse tokens give x,y in units of eight per cell each way, so 84,36 is column 10, row 4.
    // MouseR is a right-button release.
    use_keys("Mouse@84,36 MouseR@84,36 Mouse@0,0 a");
    ASSERT_TRUE(kit.mouse_init());
    kit.mouse_enable(true);
    TextEvent move = kit.read_event(Listen::KeysAndMouse);
    EXPECT_EQ(move.kind, TextEvent::Kind::MouseMove);
    EXPECT_EQ(move.row, 4);
    EXPECT_EQ(move.column, 10);
    TextEvent release = kit.read_event(Listen::KeysAndMouse);
    EXPECT_EQ(release.kind, TextEvent::Kind::MouseRelease);
    EXPECT_EQ(release.button, RIGHT_BUTTON);
    EXPECT_EQ(release.row, 4);
    EXPECT_EQ(release.column, 10);
    // A wait for keys passes over the mouse.
    EXPECT_EQ(kit.read_key(), 'a');
    EXPECT_EQ(key_script_tokens_left(), 0);
}

TEST_F(TextKitTest, DiscardPendingKeysDropsTypeAhead) {
    // Tokens marked with '!' are pending type-ahead that discard_pending_keys drops; the unmarked
    // c still arrives.
    use_keys("!a !b c");
    kit.discard_pending_keys();
    EXPECT_EQ(kit.read_key(), 'c');
}

TEST_F(TextKitTest, ScreenCopiesComeBackExactly) {
    kit.clear_screen(0x03);
    kit.open_window(1, 8, 3, 72, FrameStyle::Double, 0x01, 0x03);
    kit.window_write("menu");
    kit.cursor_hide();
    // Restoring this copy must bring back the hidden cursor state as well as the cells, even after
    // cursor_restore showed it.
    auto saved = kit.save_screen();
    ASSERT_TRUE(saved);
    TextScreen before = kit.screen();
    kit.clear_screen(0x70);
    kit.cursor_restore();
    kit.restore_screen(*saved);
    EXPECT_EQ(0, std::memcmp(&before, &kit.screen(), sizeof before));
    EXPECT_FALSE(kit.cursor_visible());
}

TEST_F(TextKitTest, AttributeAtTheCursor) {
    kit.clear_screen(0x1E);
    // The cursor here lies outside any window, on the cleared screen, so it reports the clear
    // colour.
    EXPECT_EQ(kit.attribute_at_cursor(), 0x1E);
    kit.open_window(3, 3, 6, 20, FrameStyle::Single, 0x01, 0x4F);
    kit.window_goto(1, 1);
    // Inside the window, the cell at the cursor carries the window's text colour, 0x4F.
    EXPECT_EQ(kit.attribute_at_cursor(), 0x4F);
}

}  // namespace
}  // namespace navora
