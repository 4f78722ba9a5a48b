// A fixture for tests of the text-window kit: a headless machine, a clean
// screen without windows, key scripts, and the screen as each wait showed it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/keyboard.h"
#include "textkit/text_kit_internal.h"
#include "textkit/text_windows.h"

namespace navora::test {

inline TextScreen waited_screen;
inline int wait_count = 0;

struct TextKitTest : ::testing::Test {
    static void SetUpTestSuite() {
        ::setenv("NAVORA_DISPLAY", "headless", 1);
        ::unsetenv("NAVORA_SNAPSHOT");
    }
    void SetUp() override {
        text_video_start();
        while (open_window_count() > 0) window_close();
        clear_text_screen(0x07);
        text_cursor_hide();
        help_category = 0;
        wait_count = 0;
        on_text_wait = [] {
            waited_screen = text_screen;
            ++wait_count;
        };
    }
    void TearDown() override {
        while (open_window_count() > 0) window_close();
        on_text_wait = nullptr;
        std::string error;
        parse_key_script("", error);
    }
    // Every token must be typed by the end of the test, or a test would end
    // the process as Ctrl-Break.
    static void use_keys(const std::string& script) {
        std::string error;
        ASSERT_TRUE(parse_key_script(script, error)) << error;
    }
    static std::string row_text(const TextScreen& screen, int row) {
        return std::string(reinterpret_cast<const char*>(screen.characters[row]), TEXT_COLUMNS);
    }
    static std::string row_text(int row) { return row_text(text_screen, row); }
    static const TextScreen& last_wait_screen() { return waited_screen; }
    static int waits_seen() { return wait_count; }
};

}  // namespace navora::test
