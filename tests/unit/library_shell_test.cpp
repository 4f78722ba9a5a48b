// The library operations as the menu shell calls them: a failure comes back
// to the caller, so each operation must stop at once, leave the library as it
// was and remove its temporary files; the caller's interaction answers the
// questions, and the shell's temporary entry file is written without one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "core/interaction.h"
#include "library/library_ops.h"
#include "slide_builder.h"
#include "support/test_support.h"

namespace navora {
namespace {

using test::fs::exists;

// Answers every overwrite question with `overwrite`, and counts them.
class CountingInteraction : public QuietInteraction {
   public:
    bool confirm_overwrite(const std::string&) override {
        ++asked;
        return overwrite;
    }
    // Tests read this count: one question when LIB is created again, none when the shell's entry
    // file is written.
    int asked = 0;
};

// Each test runs with the scratch directory as the working directory, so bare names such as "LIB"
// resolve there; TearDown puts the previous directory back.
class LibraryShellTest : public ::testing::Test {
   protected:
    test::ScratchDir dir;
    std::string previous_directory;
    CountingInteraction ui;

    void SetUp() override {
        previous_directory = test::fs::current_path();
        test::fs::current_path(dir.path);
        // Each slide gets a different colour, so the slides' bytes differ and comparisons with
        // extracted files mean something.
        int colour = 1;
        for (const char* name : {"A", "B", "GONE"}) {
            tools::SlideBuilder().colour(colour++).vector(0, 0, 10, 10).end().write((dir / (std::string(name) + ".SLD")).string());
        }
        ASSERT_TRUE(create_library({"LIB", {"A", "B", "GONE"}}, ui));
        // GONE stays in the library while its slide file no longer exists, for the cases that need
        // an entry without a slide.
        test::fs::remove(dir / "GONE.SLD");
    }
    void TearDown() override { test::fs::current_path(previous_directory); }
};

TEST_F(LibraryShellTest, AFailureStopsTheOperationAndLeavesNothingBehind) {
    // The library's bytes are taken once and compared after every case, so a case that changed LIB
    // in any way fails.
    const auto library = test::read_file(dir / "LIB.SLB");
    struct Case {
        const char* what;
        std::function<Result<Outcome>()> run;
    };
    const Case failing[] = {
        {"add of a missing slide", [&] { return add_slides({"LIB", {"NEW", "MISSING"}}, ui); }},
        {"update whose delete step fails: nothing is added", [&] { return update_entry({"LIB", "NOTHERE"}, ui); }},
        {"update whose slide is missing: the entry stays", [&] { return update_entry({"LIB", "GONE"}, ui); }},
        {"remove whose extract step fails: nothing is deleted",
         [&] { return remove_entry({"LIB", "NOTHERE", ""}, ui); }},
        {"merge with itself", [&] { return merge_libraries({"LIB", "LIB"}, ui); }},
        {"delete of a missing entry", [&] { return delete_entry({"LIB", "NOTHERE"}, ui); }},
        {"create from two slides of one entry name", [&] { return create_library({"LIB", {"A", "SUB\\A"}}, ui); }},
        {"add of two slides of one entry name", [&] { return add_slides({"LIB", {"NEW", "OTHER\\NEW"}}, ui); }},
        {"add to no slide library", [&] { return add_slides({"NOLIB", {"A"}}, ui); }},
        {"merge of no slide library", [&] { return merge_libraries({"LIB", "NOLIB"}, ui); }},
        {"delete from no slide library", [&] { return delete_entry({"NOLIB", "A"}, ui); }},
    };
    // A file of 100 zero bytes under the library extension, which the "no slide library" cases
    // must reject. It is written before the loop because the lambdas run only there.
    test::write_text(dir / "NOLIB.SLB", std::string(100, '\0'));
    for (const Case& c : failing) {
        EXPECT_FALSE(c.run()) << c.what;
        EXPECT_EQ(test::read_file(dir / "LIB.SLB"), library) << c.what;
        // Temporary files carry ".navora-" in their names; no case may leave one in the directory.
        for (const auto& entry : test::fs::directory_iterator(dir.path)) {
            EXPECT_EQ(entry.path().filename().string().find(".navora-"), std::string::npos) << c.what;
        }
    }
}

TEST_F(LibraryShellTest, ExplodePastADamagedEntryReportsItOnce) {
    // B's entry is made empty: it shares C's offset.
    auto library = test::read_file(dir / "LIB.SLB");
    // The header is 32 bytes and each entry 36, with its offset at byte 32. This copies the third
    // entry's offset (bytes 136 to 139) over the second's (bytes 100 to 103), so B starts where
    // GONE starts and has no bytes.
    std::copy(library.begin() + 32 + 2 * 36 + 32, library.begin() + 32 + 2 * 36 + 36, library.begin() + 32 + 36 + 32);
    test::write_file(dir / "BROKEN.SLB", library);
    test::fs::remove(dir / "A.SLD");
    // With A.SLD and B.SLD removed, and GONE.SLD removed in SetUp, the files present afterwards
    // are exactly those the extraction wrote.
    test::fs::remove(dir / "B.SLD");
    Result<Outcome> exploded = extract_entries({.library = "BROKEN", .every = true}, ui);
    ASSERT_FALSE(exploded);
    EXPECT_EQ(error_line(exploded.error()), "Error: Damaged library file: BROKEN.SLB (entry B is empty or cut short).");
    EXPECT_TRUE(exists(dir / "A.SLD"));
    EXPECT_FALSE(exists(dir / "B.SLD"));
    // A is written before the damaged entry and GONE after it: extraction goes on past B. The
    // single failure is still given back as the result.
    EXPECT_TRUE(exists(dir / "GONE.SLD"));
}

TEST_F(LibraryShellTest, DecliningTheQuestionKeepsTheLibraryAndIsNoFailure) {
    const auto library = test::read_file(dir / "LIB.SLB");
    Result<Outcome> created = create_library({"LIB", {"A"}}, ui);
    ASSERT_TRUE(created);
    // Answering the question with no is a success whose outcome is Declined, not an error.
    EXPECT_EQ(*created, Outcome::Declined);
    EXPECT_EQ(ui.asked, 1);
    EXPECT_EQ(test::read_file(dir / "LIB.SLB"), library);
    // The declined create must not leave its temporary file behind.
    EXPECT_FALSE(exists(dir / "NAVORA.$$1"));
}

TEST_F(LibraryShellTest, TheEntryFileIsWrittenWithoutAsking) {
    // An existing entry file with other contents must be overwritten with no question asked.
    test::write_text(dir / "TMPSLD$$.SLD", "old contents");
    auto into_entry_file = [&](const char* entry) {
        return extract_entries({.library = "LIB", .entry = entry, .into_file = ENTRY_SLIDE_FILE}, ui);
    };
    EXPECT_TRUE(into_entry_file("B"));
    EXPECT_EQ(ui.asked, 0);
    // B.SLD is still on disk from SetUp, so the extracted bytes can be compared with the original
    // slide.
    EXPECT_EQ(test::read_file(dir / "TMPSLD$$.SLD"), test::read_file(dir / "B.SLD"));
    // A link at that name is replaced, and what it led to stays as it was.
    test::fs::remove(dir / "TMPSLD$$.SLD");
    test::write_text(dir / "VICTIM", "keep");
    // The entry file's name is now a symbolic link to VICTIM.
    test::fs::create_symlink("VICTIM", dir / "TMPSLD$$.SLD");
    EXPECT_TRUE(into_entry_file("A"));
    EXPECT_FALSE(test::fs::is_symlink(dir / "TMPSLD$$.SLD"));
    EXPECT_EQ(test::read_file(dir / "TMPSLD$$.SLD"), test::read_file(dir / "A.SLD"));
    // The link itself is replaced by a regular file, and VICTIM keeps its four bytes.
    EXPECT_EQ(test::read_file(dir / "VICTIM"), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
}

}  // namespace
}  // namespace navora
