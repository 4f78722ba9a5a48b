// The command line as a user meets it: banner, usage text, option errors, exit
// statuses, the completion message, and the defaults block in the program file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "support/test_support.h"

namespace navora {
namespace {

using test::run_navora;

const char* const USAGE =
    "\nUsage: NAVORA option [slidlib/slidefile][slidefile/slidelib2][Time][Zoom]"
    "\nOption must be one of the following:"
    "\n    a   - Add slidefile(s) to slidelib"
    "\n    c   - Convert slidefile to .DXF format"
    "\n    d   - Delete slidefile from slidelib"
    "\n    e   - Extract slidefile from slidelib"
    "\n    f   - Flip through slidelib"
    "\n    g   - Gyroview.  Display slidfile and enable pans and zooms"
    "\n    h   - Create an HPGL plot file from slidefile"
    "\n    i   - Initialize (create) library slidelib with slidefile"
    "\n    l,w - List or wide list of slides in slidelib"
    "\n    m   - Merge slidelib2 into slidelib"
    "\n    o   - Output slidefile to Epson printer"
    "\n    p   - Present Slideshow held in .SHW file"
    "\n    q   - Quadivew. Format: navora q [Time] [Slide1] {[Slide2]...}"
    "\n    r   - Remove slidefile from slidelib"
    "\n    s   - Show slidefile (for time, at zoom if present)"
    "\n    u   - Update slidfile in slidelib"
    "\n    v   - View slidefile from slidelib (for time, at zoom if present)"
    "\n    x   - Xplode all slidefiles from slidelib"
    "\n    +,- - Convert to new or old format";

const char* const COMPLETION = "\n\nNavora has completed.\n";

bool starts_with_banner(const std::string& out) { return out.rfind("\nNavora 1.", 0) == 0; }

std::string after_banner(const std::string& out) { return out.substr(out.find('\n', 1) + 1); }

TEST(CommandLineTest, QuestionMarkWritesTheUsageText) {
    auto result = run_navora({"?"});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(starts_with_banner(result.out)) << result.out;
    EXPECT_EQ(after_banner(result.out), std::string(USAGE) + COMPLETION);
    EXPECT_EQ(result.err, "");
}

TEST(CommandLineTest, AnInvalidOptionWritesUsageThenTheErrorLine) {
    for (const char* option : {"k", "K", "j2"}) {
        SCOPED_TRACE(option);
        std::string letter(1, static_cast<char>(std::toupper(option[0])));
        auto result = run_navora({option, "x"});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(after_banner(result.out), std::string(USAGE) + COMPLETION);
        EXPECT_EQ(result.err, "\nError: Invalid option: " + letter + ".\n");
    }
}

TEST(CommandLineTest, AnEmptyOptionIsInvalid) {
    auto result = run_navora({"", "x"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "\nError: Invalid option: .\n");
}

TEST(CommandLineTest, OperandCountsOutsideTheRangeAreRefused) {
    // Each letter's operand range, tested just outside it.
    const std::vector<std::vector<std::string>> cases = {
        {"s"}, {"S", "a", "b", "c", "d", "e"}, {"v", "lib"}, {"o"}, {"f"}, {"f", "l", "1", "x"},
        {"q", "1"}, {"g"}, {"i", "lib"}, {"a", "lib"}, {"d", "lib"}, {"e", "lib"},
        {"x", "lib", "a"}, {"r", "lib"}, {"u", "lib"}, {"m", "lib"}, {"l"}, {"w", "a", "b"},
        {"c"}, {"h", "a", "b"}, {"+"}, {"-", "a", "b"}, {"p"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + " with " + std::to_string(args.size() - 1) + " operands");
        auto result = run_navora(args);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "\nError: Incorrect number of arguments.\n");
        EXPECT_TRUE(starts_with_banner(result.out));
        EXPECT_EQ(after_banner(result.out), COMPLETION);
    }
}

TEST(ProgramFileTest, TheDefaultsBlockStandsOnceInTheProgramFile) {
    std::vector<std::uint8_t> program = test::read_file(NAVORA_EXE);
    const char marker[] = "SelfMod";
    std::vector<std::size_t> found;
    auto at = program.begin();
    while ((at = std::search(at, program.end(), marker, marker + 7)) != program.end()) {
        found.push_back(static_cast<std::size_t>(at - program.begin()));
        ++at;
    }
    ASSERT_EQ(found.size(), 1u);
    const std::uint8_t* block = program.data() + found[0];
    ASSERT_LE(found[0] + 484, program.size());
    EXPECT_EQ(block[7], 0);
    for (int i = 8; i < 28; ++i) EXPECT_EQ(block[i], 0) << i;
    const std::uint8_t colours[12] = {3, 0, 11, 0, 1, 0, 48, 0, 4, 0, 1, 0};
    EXPECT_EQ(std::memcmp(block + 28, colours, 12), 0);
    EXPECT_EQ(std::memcmp(block + 40, "Epson FX-85", 11), 0);
}

}  // namespace
}  // namespace navora
