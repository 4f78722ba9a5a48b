// A fixture for tests of the text-window kit: a headless machine, a fresh kit
// with a clean screen, key scripts, and the screen as each wait showed it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "textkit/text_windows.h"

namespace navora::test {

struct TextKitTest : ::testing::Test {
    TextKit kit;
    std::vector<TextScreen> waits;  // the screen at every wait of the kit

    static void SetUpTestSuite() {
        ::setenv("NAVORA_DISPLAY", "headless", 1);
        ::unsetenv("NAVORA_SNAPSHOT");
    }
    void SetUp() override {
        kit.video_start();
        kit.clear_screen(0x07);
        kit.cursor_hide();
        kit.watch_waits([this](const TextScreen& screen) { waits.push_back(screen); });
    }
    void TearDown() override {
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
    std::string row_text(int row) const { return row_text(kit.screen(), row); }
    const TextScreen& last_wait_screen() const { return waits.back(); }
    int waits_seen() const { return static_cast<int>(waits.size()); }
};

}  // namespace navora::test
