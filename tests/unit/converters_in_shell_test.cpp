// The converters as the menu shell calls them: a library entry read from
// TMPSLD$$.SLD, no console counter, errors that return instead of ending the
// program, and a declined overwrite that writes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/converters.h"
#include "core/errors.h"
#include "core/files.h"
#include "app/program.h"
#include "slide_builder.h"
#include "support/test_support.h"

namespace navora {
namespace {

using test::ScratchDir;

std::vector<std::string> error_boxes;
bool overwrite_answer = false;

// Runs one shell operation in a scratch directory, the way the shell sets it up.
struct ShellRun {
    ScratchDir dir;
    test::fs::path previous = test::fs::current_path();
    ShellRun() {
        test::fs::current_path(dir.path);
        menu_mode = true;
        entry_mode = true;
        argument_count = 3;
        slot(1) = "C";
        slot(2) = "C:\\SLIDES\\LIBRARY\\DOOR";
        dxf_format = pen_order = end_point = 0;
        error_boxes.clear();
        shell_reporting.error_box = [](const std::string& line) { error_boxes.push_back(line); };
        confirm_overwrite_window = [](const std::string&) { return overwrite_answer; };
    }
    ~ShellRun() {
        menu_mode = entry_mode = false;
        shell_reporting = ShellReporting{};
        confirm_overwrite_window = nullptr;
        test::fs::current_path(previous);
    }
};

TEST(ConvertersInShellTest, ALibraryEntryIsReadFromTheExtractedSlide) {
    for (auto [write, output] : {std::pair{&write_dxf, "DOOR.DXF"}, std::pair{&write_hpgl, "DOOR.PLT"}}) {
        ShellRun run;
        tools::SlideBuilder{}.colour(1).vector(1, 2, 3, 4).end().write("TMPSLD$$.SLD");
        testing::internal::CaptureStdout();
        write();
        std::string out = testing::internal::GetCapturedStdout();
        SCOPED_TRACE(output);
        EXPECT_TRUE(error_boxes.empty());
        EXPECT_TRUE(test::fs::exists(output));
        EXPECT_EQ(out.find("written:"), std::string::npos) << "no counter in the shell";
    }
}

TEST(ConvertersInShellTest, ADamagedEntryReportsAndLeavesNoOutput) {
    for (auto [write, output] : {std::pair{&write_dxf, "DOOR.DXF"}, std::pair{&write_hpgl, "DOOR.PLT"}}) {
        ShellRun run;
        std::vector<std::uint8_t> slide = tools::SlideBuilder{}.colour(1).vector(1, 2, 3, 4).bytes();  // no end record
        test::write_file("TMPSLD$$.SLD", slide);
        write();
        SCOPED_TRACE(output);
        ASSERT_EQ(error_boxes.size(), 1u);
        EXPECT_NE(error_boxes[0].find("Damaged slide file: TMPSLD$$.SLD"), std::string::npos) << error_boxes[0];
        EXPECT_FALSE(test::fs::exists(output));
    }
}

TEST(ConvertersInShellTest, ADeclinedOverwriteWritesNothing) {
    ShellRun run;
    tools::SlideBuilder{}.end().write("TMPSLD$$.SLD");
    test::write_text("DOOR.DXF", "keep me");
    overwrite_answer = false;
    write_dxf();
    EXPECT_TRUE(error_boxes.empty());
    std::vector<std::uint8_t> kept = test::read_file("DOOR.DXF");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep me");
    overwrite_answer = true;
    write_dxf();
    EXPECT_GT(test::fs::file_size("DOOR.DXF"), 1000u);
}

}  // namespace
}  // namespace navora
