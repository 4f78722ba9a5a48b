// The converters as the menu shell calls them: a library entry read from
// TMPSLD$$.SLD and the output named after the entry, no counter in the shell,
// failures given back instead of ending the program, and a declined overwrite
// that writes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/converters.h"
#include "platform/files.h"
#include "shell/shell_windows.h"
#include "slide_builder.h"
#include "support/test_support.h"

namespace navora {
namespace {

using test::ScratchDir;
using Converter = Result<Outcome> (*)(const ConvertRequest&, const Options&, Interaction&);

// The slide is read from TMPSLD$$.SLD in the working directory, and the output takes the entry's
// base name, so C:\SLIDES\LIBRARY\DOOR gives DOOR.DXF or DOOR.PLT.
const ConvertRequest ENTRY_REQUEST{ENTRY_SLIDE_FILE, "C:\\SLIDES\\LIBRARY\\DOOR"};

struct Case {
    Converter convert;
    const char* output;
};
// Every test that loops over these runs both converters, each paired with the output file it must
// make.
const Case CONVERTERS[] = {{&write_dxf, "DOOR.DXF"}, {&write_hpgl, "DOOR.PLT"}};

// Runs in a scratch directory, as the shell's working directory.
struct InScratch {
    ScratchDir dir;
    // Members initialise in declaration order, so this captures the old directory before the
    // constructor moves into the scratch one; the destructor returns there before dir is deleted.
    test::fs::path previous = test::fs::current_path();
    InScratch() { test::fs::current_path(dir.path); }
    ~InScratch() { test::fs::current_path(previous); }
};

TEST(ConvertersInShellTest, ALibraryEntryIsReadFromTheExtractedSlide) {
    for (auto [convert, output] : CONVERTERS) {
        InScratch run;
        // A valid slide: one colour, one vector, and the end record.
        tools::SlideBuilder{}.colour(1).vector(1, 2, 3, 4).end().write("TMPSLD$$.SLD");
        TextKit kit;
        ShellWindows shell_windows{kit};
        // Capturing standard output lets the test prove that the shell path prints no "written:"
        // counter.
        testing::internal::CaptureStdout();
        Result<Outcome> result = convert(ENTRY_REQUEST, Options{}, shell_windows);
        std::string out = testing::internal::GetCapturedStdout();
        SCOPED_TRACE(output);
        ASSERT_TRUE(result) << error_line(result.error());
        EXPECT_EQ(*result, Outcome::Done);
        EXPECT_TRUE(test::fs::exists(output));
        EXPECT_EQ(out.find("written:"), std::string::npos) << "no counter in the shell";
    }
}

TEST(ConvertersInShellTest, ADamagedEntryFailsAndLeavesNoOutput) {
    for (auto [convert, output] : CONVERTERS) {
        InScratch run;
        // bytes() without end() leaves off the end-of-slide record, and the converter must give
        // that back as an error.
        std::vector<std::uint8_t> slide = tools::SlideBuilder{}.colour(1).vector(1, 2, 3, 4).bytes();  // no end record
        test::write_file("TMPSLD$$.SLD", slide);
        QuietInteraction ui;
        Result<Outcome> result = convert(ENTRY_REQUEST, Options{}, ui);
        SCOPED_TRACE(output);
        ASSERT_FALSE(result);
        EXPECT_EQ(error_line(result.error()),
                  "Error: Damaged slide file: TMPSLD$$.SLD (it ends before its end-of-slide record).");
        // A failed conversion leaves no partial output file.
        EXPECT_FALSE(test::fs::exists(output));
    }
}

TEST(ConvertersInShellTest, ADeclinedOverwriteWritesNothing) {
    InScratch run;
    // A bare end record is enough, because only the overwrite question matters here.
    tools::SlideBuilder{}.end().write("TMPSLD$$.SLD");
    test::write_text("DOOR.DXF", "keep me");
    QuietInteraction ui;
    // QuietInteraction answers the overwrite question with this field.
    ui.overwrite = false;
    Result<Outcome> declined = write_dxf(ENTRY_REQUEST, Options{}, ui);
    ASSERT_TRUE(declined);
    EXPECT_EQ(*declined, Outcome::Declined);
    std::vector<std::uint8_t> kept = test::read_file("DOOR.DXF");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep me");
    ui.overwrite = true;
    Result<Outcome> written = write_dxf(ENTRY_REQUEST, Options{}, ui);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, Outcome::Done);
    // More than 1000 bytes shows that a real DXF replaced "keep me" once the answer was yes.
    EXPECT_GT(test::fs::file_size("DOOR.DXF"), 1000u);
}

}  // namespace
}  // namespace navora
