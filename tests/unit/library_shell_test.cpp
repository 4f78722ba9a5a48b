// The library operations as the menu shell calls them: an error returns instead
// of ending the program, so each operation must stop at once, leave the library
// as it was and remove its temporary files; and the shell's own questions and
// entry mode take the place of the console's.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/files.h"
#include "app/program.h"
#include "library/library_ops.h"
#include "slide_builder.h"
#include "support/test_support.h"

namespace navora {
namespace {

using test::fs::exists;

class LibraryShellTest : public ::testing::Test {
   protected:
    test::ScratchDir dir;
    std::string previous_directory;

    void SetUp() override {
        previous_directory = test::fs::current_path();
        test::fs::current_path(dir.path);
        menu_mode = true;
        entry_mode = false;
        int colour = 1;
        for (const char* name : {"A", "B", "GONE"}) {
            tools::SlideBuilder().colour(colour++).vector(0, 0, 10, 10).end().write((dir / (std::string(name) + ".SLD")).string());
        }
        call({"I", "LIB", "A", "B", "GONE"});
        test::fs::remove(dir / "GONE.SLD");
        ASSERT_FALSE(error_reported);
    }
    void TearDown() override {
        menu_mode = entry_mode = false;
        confirm_overwrite_window = nullptr;
        test::fs::current_path(previous_directory);
    }

    // Fills the slots as the shell does (slot 0: its directory) and runs the operation.
    void call(const std::vector<std::string>& operands) {
        argument_slots.assign(8, std::string());
        for (std::size_t i = 0; i < operands.size(); ++i) slot(static_cast<int>(i + 1)) = operands[i];
        argument_count = static_cast<std::int16_t>(operands.size() + 1);
        error_reported = false;
        dispatch_option();
    }
};

TEST_F(LibraryShellTest, AnErrorStopsTheOperationAndLeavesNothingBehind) {
    const auto library = test::read_file(dir / "LIB.SLB");
    const std::vector<std::vector<std::string>> failing = {
        {"A", "LIB", "NEW", "MISSING"},  // the slide is missing
        {"U", "LIB", "NOTHERE"},         // the delete step fails: nothing is added
        {"U", "LIB", "GONE"},            // the slide to add is missing: the entry stays
        {"R", "LIB", "NOTHERE"},         // the extract step fails: nothing is deleted
        {"M", "LIB", "LIB"},
        {"D", "LIB", "NOTHERE"},
        {"I", "LIB", "A", "SUB\\A"},      // two slides of one entry name
        {"A", "LIB", "NEW", "OTHER\\NEW"},
        {"A", "NOLIB", "A"},             // no slide library
        {"M", "LIB", "NOLIB"},
        {"D", "NOLIB", "A"},
    };
    test::write_text(dir / "NOLIB.SLB", std::string(100, '\0'));
    for (const auto& operands : failing) {
        call(operands);
        EXPECT_TRUE(error_reported) << operands[0];
        EXPECT_EQ(test::read_file(dir / "LIB.SLB"), library) << operands[0] << " " << operands[2];
        for (const auto& entry : test::fs::directory_iterator(dir.path)) {
            EXPECT_EQ(entry.path().filename().string().find(".navora-"), std::string::npos) << operands[0];
        }
    }
}

TEST_F(LibraryShellTest, ExplodePastADamagedEntryReportsItOnce) {
    // B's entry is made empty: it shares C's offset.
    auto library = test::read_file(dir / "LIB.SLB");
    std::copy(library.begin() + 32 + 2 * 36 + 32, library.begin() + 32 + 2 * 36 + 36, library.begin() + 32 + 36 + 32);
    test::write_file(dir / "BROKEN.SLB", library);
    int boxes = 0;
    static int* counted = nullptr;
    counted = &boxes;
    shell_reporting.error_box = [](const std::string& line) {
        ++*counted;
        EXPECT_EQ(line, "Error: Damaged library file: BROKEN.SLB (entry B is empty or cut short).");
    };
    test::fs::remove(dir / "A.SLD");
    test::fs::remove(dir / "B.SLD");
    call({"X", "BROKEN"});
    shell_reporting.error_box = nullptr;
    EXPECT_TRUE(error_reported);
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(exists(dir / "A.SLD"));
    EXPECT_FALSE(exists(dir / "B.SLD"));
    EXPECT_TRUE(exists(dir / "GONE.SLD"));
}

TEST_F(LibraryShellTest, DecliningTheWindowedQuestionReturnsToTheMenu) {
    const auto library = test::read_file(dir / "LIB.SLB");
    confirm_overwrite_window = [](const std::string&) { return false; };
    call({"I", "LIB", "A"});  // would end the program on the command line
    EXPECT_FALSE(error_reported);
    EXPECT_EQ(test::read_file(dir / "LIB.SLB"), library);
    EXPECT_FALSE(exists(dir / "NAVORA.$$1"));
}

TEST_F(LibraryShellTest, EntryModeExtractsToTheTemporarySlideWithoutAsking) {
    confirm_overwrite_window = [](const std::string&) { return false; };
    test::write_text(dir / "TMPSLD$$.SLD", "old contents");
    entry_mode = true;
    call({"E", "LIB", "B"});
    EXPECT_FALSE(error_reported);
    EXPECT_EQ(test::read_file(dir / "TMPSLD$$.SLD"), test::read_file(dir / "B.SLD"));
    // A link at that name is replaced, and what it led to stays as it was.
    test::fs::remove(dir / "TMPSLD$$.SLD");
    test::write_text(dir / "VICTIM", "keep");
    test::fs::create_symlink("VICTIM", dir / "TMPSLD$$.SLD");
    call({"E", "LIB", "A"});
    EXPECT_FALSE(error_reported);
    EXPECT_FALSE(test::fs::is_symlink(dir / "TMPSLD$$.SLD"));
    EXPECT_EQ(test::read_file(dir / "TMPSLD$$.SLD"), test::read_file(dir / "A.SLD"));
    EXPECT_EQ(test::read_file(dir / "VICTIM"), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
}

}  // namespace
}  // namespace navora
