// Slides, libraries and slide text made through the built program
// (--to sld|slb|txt): drawings written by ezdxf, real sample slides through
// the text form and back, libraries listed with `l`, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace navora::test {
namespace {

// Each test runs the program with its own scratch directory as working directory, so bare names
// such as "PLAN.dxf" and the output directory "T" resolve inside it.
class MakeSlidesTest : public ::testing::Test {
   protected:
    ScratchDir dir;
    RunResult navora(const std::vector<std::string>& args) {
        RunOptions options;
        options.cwd = dir.path;
        return run_navora(args, options);
    }
    // A drawing of a circle and a line in colour `colour`, and whatever
    // `more` adds to the model space `m`, written by ezdxf.
    void drawing(const std::string& name, int colour = 1, const std::string& more = "") {
        // GTEST_SKIP and ASSERT_EQ here return only from this helper, so every test checks
        // IsSkipped() right after its first drawing.
        std::string python = python_with_ezdxf();
        if (python.empty()) GTEST_SKIP() << "ezdxf is not installed";
        // The script goes to python -c inside double quotes, so it quotes with single quotes
        // throughout and `more` must hold no double quote.
        std::string script = "import ezdxf; d = ezdxf.new('R2010'); m = d.modelspace(); "
                             "m.add_circle((50, 50), 40, dxfattribs={'color': " + std::to_string(colour) + "}); "
                             "m.add_line((0, 0), (100, 20)); " + more + "d.saveas('" + (dir / name).string() + "')";
        ASSERT_EQ(std::system((python + " -c \"" + script + "\"").c_str()), 0);
    }
    // Writes the slide's text into T with --force, so a later call for the same slide replaces it.
    // It then reads back the name up to the first dot plus ".txt": "PLAN.SLD" gives T/PLAN.txt.
    std::string text_of(const std::string& slide) {
        RunResult r = navora({"--to", "txt", "--force", "--output", "T", slide});
        EXPECT_EQ(r.status, 0) << r.err;
        return slurp(dir / "T" / (slide.substr(0, slide.find('.')) + ".txt"));
    }
    // T must exist before runs name it as their output directory; the refusal test also checks
    // that it stays empty.
    void SetUp() override { fs::create_directory(dir / "T"); }
};

TEST_F(MakeSlidesTest, ADrawingBecomesASlideThatOtherReadersTake) {
    drawing("PLAN.dxf");
    if (IsSkipped()) return;
    // With no --output the slide is written beside the drawing as PLAN.SLD, which text_of then
    // reads.
    RunResult r = navora({"--to", "sld", "PLAN.dxf"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::string text = text_of("PLAN.SLD");
    // The high values are the size less one: the default gives 1023 by 767, and --size 300x200
    // below gives 299 by 199.
    EXPECT_NE(text.find("high-x 1023\nhigh-y 767\n"), std::string::npos) << text;
    EXPECT_NE(text.find("colour 1\n"), std::string::npos);

    // --force is needed because PLAN.SLD exists from the first run.
    ASSERT_EQ(navora({"--to", "sld", "--force", "--size", "300x200", "--view", "0,0,100,100", "PLAN.dxf"}).status, 0);
    EXPECT_NE(text_of("PLAN.SLD").find("high-x 299\nhigh-y 199\n"), std::string::npos);
    // The check by an outside reader is optional; "P6" is the first two bytes of a raw PPM image.
    if (!have_program("sldtoppm")) GTEST_SKIP() << "sldtoppm is not installed";
    std::string ppm = output_of("sldtoppm '" + (dir / "PLAN.SLD").string() + "' 2>/dev/null | head -c 2");
    EXPECT_EQ(ppm, "P6");
}

TEST_F(MakeSlidesTest, SampleSlidesComeBackFromTheirTextByteForByte) {
    NAVORA_NEED_SAMPLES();
    // All samples go through one run, and each text lands in T under the sample's stem.
    std::vector<std::string> args = {"--to", "txt", "--output", "T"};
    std::vector<fs::path> samples = sample_files(".sld");
    for (const fs::path& sample : samples) args.push_back(sample.string());
    RunResult r = navora(args);
    ASSERT_EQ(r.status, 0) << r.err;
    fs::create_directory(dir / "S");
    std::vector<std::string> back = {"--to", "sld", "--output", "S"};
    for (const fs::path& sample : samples) back.push_back("T/" + sample.stem().string() + ".txt");
    r = navora(back);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const fs::path& sample : samples) {
        // The rebuilt slide is named by the stem plus ".SLD" and must equal the original sample
        // byte for byte.
        EXPECT_EQ(read_file(dir / "S" / (sample.stem().string() + ".SLD")), read_file(sample)) << sample;
    }

    // A library gives a text per entry, named as its pictures are, and each
    // text gives back the entry's own slide.
    for (const fs::path& library : sample_files(".slb")) {
        // Both directories are emptied for each library, so files from the loose samples or from
        // an earlier library don't enter the counts below.
        fs::remove_all(dir / "T");
        fs::remove_all(dir / "S");
        fs::create_directory(dir / "T");
        fs::create_directory(dir / "S");
        ASSERT_EQ(navora({"--to", "txt", "--output", "T", library.string()}).status, 0) << library;
        ASSERT_EQ(navora({"--to", "sld", "--output", "S", library.string()}).status, 0) << library;
        // Five option words come first, so texts.size() - 5 is the number of texts; the check
        // below needs at least one.
        std::vector<std::string> texts = {"--to", "sld", "--force", "--output", "S"};
        for (const auto& text : fs::directory_iterator(dir / "T")) texts.push_back("T/" + text.path().filename().string());
        ASSERT_GT(texts.size(), 5u) << library;
        std::map<fs::path, std::vector<std::uint8_t>> entries;
        for (const auto& slide : fs::directory_iterator(dir / "S")) entries[slide.path()] = read_file(slide.path());
        // There is one slide per text, and the texts are written back over those slides with
        // --force. The map holds the bytes the library itself gave, so a match means each text
        // rebuilds its own entry.
        ASSERT_EQ(entries.size(), texts.size() - 5) << library;
        ASSERT_EQ(navora(texts).status, 0) << library;
        for (const auto& [path, bytes] : entries) EXPECT_EQ(read_file(path), bytes) << path;
    }
}

TEST_F(MakeSlidesTest, ALibraryOfDrawingsAndASlideListsItsEntries) {
    drawing("NORTH.dxf", 1);
    if (IsSkipped()) return;
    drawing("south-wing.dxf", 3);
    ASSERT_EQ(navora({"--to", "sld", "--output", "HOUSE.SLD", "NORTH.dxf"}).status, 0);
    RunResult r = navora({"--to", "slb", "--output", "PLANS.SLB", "NORTH.dxf", "south-wing.dxf", "HOUSE.SLD"});
    ASSERT_EQ(r.status, 0) << r.err;
    RunResult listing = navora({"l", "PLANS"});
    EXPECT_EQ(listing.status, 0) << listing.err;
    // Entry names are upper-cased and cut to eight characters ("south-wing" becomes SOUTH-WI), and
    // they are listed in input order.
    EXPECT_NE(listing.out.find("     NORTH\n     SOUTH-WI\n     HOUSE\n"), std::string::npos) << listing.out;

    // The library's entries come out as they went in, and a library input brings them all.
    ASSERT_EQ(navora({"--to", "sld", "--output", "T", "PLANS(HOUSE)"}).status, 0);
    EXPECT_EQ(read_file(dir / "T" / "PLANS-HOUSE.SLD"), read_file(dir / "HOUSE.SLD"));
    // With the library itself as input, every entry goes into the new one with its name unchanged.
    ASSERT_EQ(navora({"--to", "slb", "--force", "--long-names", "--output", "PLANS.SLB", "PLANS"}).status, 0);
    EXPECT_NE(navora({"l", "PLANS"}).out.find("     NORTH\n     SOUTH-WI\n     HOUSE\n"), std::string::npos);
    // With --long-names a name is upper-cased but not cut.
    ASSERT_EQ(navora({"--to", "slb", "--force", "--long-names", "--output", "PLANS.SLB", "south-wing.dxf"}).status, 0);
    EXPECT_NE(navora({"l", "PLANS"}).out.find("     SOUTH-WING\n"), std::string::npos);
}

TEST_F(MakeSlidesTest, RefusalsNameTheInputAndWriteNothingOfIt) {
    drawing("GOOD.dxf");
    if (IsSkipped()) return;
    // Both names share their first eight characters, LONGNAME, for the duplicate-entry refusal
    // below.
    drawing("LONGNAME1.dxf");
    drawing("LONGNAME2.dxf");
    drawing("MESHY.dxf", 2, "m.add_mesh(); m.add_mesh(); ");
    write_text(dir / "BAD.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nabc\n");
    // --to sld with a .SLB name writes one slide under that name; because the file now exists, the
    // slb case below is refused.
    ASSERT_EQ(navora({"--to", "sld", "--output", "LIB.SLB", "GOOD.dxf"}).status, 0);  // a library that is no library

    // One run mixes good, unreadable, missing and partly drawable inputs. Its status is 1, yet
    // GOOD and MESHY are still written and BAD is not.
    RunResult r = navora({"--to", "sld", "BAD.dxf", "GOOD.dxf", "MISSING.dxf", "MESHY.dxf"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Error: Can't read drawing: BAD.dxf: line "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Error: Can't read drawing: MISSING.dxf: No such file"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\nWarning: MESHY.dxf: not drawn: 2 MESH\n"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(dir / "GOOD.SLD"));
    EXPECT_TRUE(fs::exists(dir / "MESHY.SLD"));
    EXPECT_FALSE(fs::exists(dir / "BAD.SLD"));

    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const std::vector<Case> cases = {
        {{"--to", "slb", "--output", "TWO.SLB", "LONGNAME1.dxf", "LONGNAME2.dxf"},
         "Two slides have the same entry name: LONGNAME (LONGNAME1.dxf and LONGNAME2.dxf)"},
        {{"--to", "slb", "--output", "LIB.SLB", "GOOD.dxf"}, "Output file exists (--force replaces it): LIB.SLB"},
        {{"--to", "sld", "--size", "640x480", "--output", "T", "GOOD.SLD"}, "a slide is taken as it is: GOOD.SLD"},
        {{"--to", "slb", "GOOD.dxf"}, "Option --output needs the library's file with --to slb"},
        {{"--to", "sld", "--size", "1x100", "GOOD.dxf"}, "Invalid size (WxH, each 2 to 32767)"},
        {{"--to", "sld", "--sheet", "GOOD.dxf"}, "Option --sheet is not for this format"},
    };
    for (const Case& c : cases) {
        r = navora(c.args);
        EXPECT_EQ(r.status, 1) << c.error;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    }
    // No refused run leaves output: there is no TWO.SLB, and the refused GOOD.SLD case wrote
    // nothing into T.
    EXPECT_FALSE(fs::exists(dir / "TWO.SLB"));
    EXPECT_TRUE(fs::is_empty(dir / "T"));
}

}  // namespace
}  // namespace navora::test
