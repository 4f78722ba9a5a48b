// The core driven as a second front end would drive it: operations called
// with requests, options and an interaction of the test's own, no command
// line, no slots, no shell.
#include <navora/navora.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace navora {
namespace {

using test::ScratchDir;
namespace fs = std::filesystem;

// Keeps what the operations say and answers their questions from a list.
struct RecordingInteraction : Interaction {
    // Everything said through the interface is kept, so tests can check what was asked and
    // reported, not only the results.
    std::vector<std::string> statuses, questions;
    std::vector<Failure> failures;
    // The reply to every overwrite question; false declines.
    bool answer = false;
    void status(std::string_view text) override { statuses.emplace_back(text); }
    using Interaction::status;
    bool confirm_overwrite(const std::string& path) override {
        questions.push_back(path);
        return answer;
    }
    void report(const Failure& failure) override { failures.push_back(failure); }
};

// Each test gets a fresh scratch directory with copies of the two sample slides from the build's
// samples directory.
struct CoreApi : ::testing::Test {
    ScratchDir dir;
    std::string at(const std::string& name) const { return (dir / name).string(); }
    void SetUp() override {
        for (const char* slide : {"HOUSE.SLD", "STAR.SLD"}) {
            fs::copy_file(fs::path(NAVORA_BUILD_DIR) / "samples" / slide, dir / slide);
        }
    }
};

TEST_F(CoreApi, LibraryMadeListedExtractedAndConverted) {
    RecordingInteraction ui;
    // A new library asks no question, because there is no file to overwrite.
    ASSERT_TRUE(create_library({at("MENU"), {at("HOUSE"), at("STAR")}}, ui));
    EXPECT_TRUE(ui.questions.empty());
    // A 32-byte header, three 36-byte entries (two slides plus the end entry), then both slides
    // stored whole: 32 + 108 = 140 bytes come before the data.
    EXPECT_EQ(test::read_file(dir / "MENU.SLB").size(),
              32 + 3 * 36 + fs::file_size(dir / "HOUSE.SLD") + fs::file_size(dir / "STAR.SLD"));

    std::string listing;
    // The text arrives in pieces through the callback and is joined here; the expected listing
    // shows each name indented by five spaces.
    ASSERT_TRUE(list_library({at("MENU"), false}, [&](std::string_view text) { listing += text; }));
    EXPECT_EQ(listing, "\nSlide files included:\n\n     HOUSE\n     STAR\n     ");

    fs::create_directory(dir / "out");
    // The directory is given with a trailing slash, and the extracted slide must match its source
    // byte for byte.
    ASSERT_TRUE(extract_entries({.library = at("MENU"), .entry = "STAR", .directory = at("out") + "/"}, ui));
    EXPECT_EQ(test::read_file(dir / "out" / "STAR.SLD"), test::read_file(dir / "STAR.SLD"));

    // The options are a value of the caller's: binary DXF here, named after the output name.
    Options binary;
    binary.dxf_format = 1;
    // The output name "PLAN" is relative, so the working directory is moved here for PLAN.DXF to
    // land in the scratch directory.
    fs::current_path(dir.path);
    Result<Outcome> converted = write_dxf({at("STAR"), "PLAN"}, binary, ui);
    ASSERT_TRUE(converted);
    EXPECT_EQ(*converted, Outcome::Done);
    // rfind with position 0 tests only the start, so this checks that the file begins with the
    // binary DXF sentinel.
    EXPECT_EQ(test::slurp(dir / "PLAN.DXF").rfind("AutoCAD Binary DXF\r\n\x1a", 0), 0u);
    EXPECT_TRUE(ui.failures.empty()) << "operations never report by themselves";
}

TEST_F(CoreApi, AnswerNoIsDeclinedAndFailuresComeBackWithTheirValue) {
    RecordingInteraction ui;
    ASSERT_TRUE(create_library({at("MENU"), {at("HOUSE")}}, ui));
    const auto before = test::read_file(dir / "MENU.SLB");

    // Creating MENU.SLB again asks exactly once, and declining leaves the old library unchanged
    // byte for byte.
    ui.answer = false;
    Result<Outcome> again = create_library({at("MENU"), {at("STAR")}}, ui);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, Outcome::Declined);
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(test::read_file(dir / "MENU.SLB"), before);

    // A missing entry is a failure with its code and name, not a Declined outcome.
    Result<Outcome> missing = delete_entry({at("MENU"), "NOSUCH"}, ui);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, ENTRY_TO_CHANGE_MISSING);
    EXPECT_EQ(error_line(missing.error()), "Error: Entry to update or delete isn't in library: NOSUCH.");

    Result<Outcome> no_library = add_slides({at("NONE"), {at("STAR")}}, ui);
    ASSERT_FALSE(no_library);
    EXPECT_EQ(no_library.error().code, CANT_OPEN_LIBRARY);
    // The error value is the library path with .SLB added to the name given.
    EXPECT_EQ(no_library.error().value, at("NONE.SLB"));
    EXPECT_TRUE(ui.failures.empty());
}

}  // namespace
}  // namespace navora
