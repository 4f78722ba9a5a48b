// Pictures through the built program (--to png|svg|pdf): the rasters of SVG
// (rsvg-convert) and PDF (pdftoppm) against the PNG of the same slide, true
// proportions on real slides, library documents with their outlines, contact
// sheets, input names, and every refusal with what it leaves behind.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "slide_builder.h"
#include "support/test_support.h"

namespace navora::test {
namespace {

using tools::SlideBuilder;

// Runs `command -v` through the shell; a zero exit status means the tool was found on PATH. The
// tool name is pasted into the command unquoted.
bool have(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

// Skips the current test with a message when a helper program is missing. The do/while(0) wrapper
// makes it a single statement, so it works after an unbraced if.
#define NEED_TOOL(tool)                                              \
    do {                                                             \
        if (!have(tool)) GTEST_SKIP() << tool << " is not installed"; \
    } while (0)

// An RGB raster read from a PNG (through pngtopnm) or a PPM.
struct Raster {
    // A width and height of zero mark a raster that failed to parse. Every loop over such a raster
    // then does nothing.
    int width = 0, height = 0;
    // Three bytes per pixel, row after row with the top row first. A successful parse leaves
    // exactly 3*width*height bytes.
    std::vector<std::uint8_t> rgb;
    // Taking the maximum channel lets any colour count as ink against a black background. For
    // example, pure red (255,0,0) gives 255. There is no bounds check, so callers keep x and y
    // inside the raster.
    int level(int x, int y) const {  // the brightest channel
        const std::uint8_t* p = &rgb[3 * (static_cast<std::size_t>(y) * width + x)];
        return std::max({p[0], p[1], p[2]});
    }
};

// Accepts only binary P6 data. Any other magic word gives an empty raster. So does pixel data
// whose length isn't 3*width*height: for 320 by 200 that means 192000 bytes.
Raster parse_ppm(const std::string& bytes) {
    Raster r;
    std::size_t at = 0;
    // Skips whitespace and any '#' comment up to its newline, then returns the next run of
    // non-space characters.
    auto token = [&]() {
        while (at < bytes.size() && (std::isspace(static_cast<unsigned char>(bytes[at])) || bytes[at] == '#')) {
            if (bytes[at] == '#') {
                while (at < bytes.size() && bytes[at] != '\n') ++at;
            } else {
                ++at;
            }
        }
        std::size_t start = at;
        while (at < bytes.size() && !std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
        return bytes.substr(start, at - start);
    };
    if (token() != "P6") return r;
    r.width = std::stoi(token());
    r.height = std::stoi(token());
    token();  // maximum value, 255
    // Exactly one whitespace byte separates the header from the binary pixels. Without this step
    // every pixel would be read one byte late.
    ++at;
    r.rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
    if (r.rgb.size() != 3u * r.width * r.height) r.width = r.height = 0;
    return r;
}

// The -mix option with a black background flattens any transparency onto black, so transparent
// pixels read as no ink. If the conversion fails, its output isn't P6 and the raster comes back
// empty.
Raster read_png(const fs::path& png) {
    return parse_ppm(output_of("pngtopnm -mix -background=black '" + png.string() + "' 2>/dev/null"));
}

// Ink within one pixel: every clearly inked pixel of `a` has some ink of `b` at
// most one pixel away. Gives the number of pixels that have none.
long ink_missing(const Raster& a, const Raster& b, int strong = 128, int faint = 24) {
    long missing = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            // Only pixels at least `strong` bright in `a` need a partner. Dim anti-aliased edges
            // in `a` are ignored.
            if (a.level(x, y) < strong) continue;
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy) {
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    int u = x + dx, v = y + dy;
                    // Each coordinate is checked against b's own size, so rasters of different
                    // sizes never read outside `b`. The low `faint` threshold lets b's
                    // anti-aliased edges count. This allows a one-pixel offset from rounding
                    // differences between renderers.
                    found = u >= 0 && v >= 0 && u < b.width && v < b.height && b.level(u, v) >= faint;
                }
            }
            if (!found) ++missing;
        }
    }
    return missing;
}

long ink_count(const Raster& r, int strong = 128) {
    long n = 0;
    for (int y = 0; y < r.height; ++y) {
        // The comparison yields a bool, which is added as 0 or 1.
        for (int x = 0; x < r.width; ++x) n += r.level(x, y) >= strong;
    }
    return n;
}

struct Box {
    // Starting left/top huge and right/bottom at -1 means the first inked pixel sets all four
    // edges. With no ink at all, width and height come out negative.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    // The edges are inclusive, so a box around one pixel has width 1.
    double width() const { return right - left + 1; }
    double height() const { return bottom - top + 1; }
};
// Uses the same 128 threshold as ink_count's default. A box therefore bounds exactly the pixels
// that ink_count counts.
Box ink_box(const Raster& r) {
    Box b;
    for (int y = 0; y < r.height; ++y) {
        for (int x = 0; x < r.width; ++x) {
            if (r.level(x, y) < 128) continue;
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.top = std::min(b.top, y);
            b.bottom = std::max(b.bottom, y);
        }
    }
    return b;
}

// Sorting makes the listings comparable regardless of directory order. The order is byte order:
// "SHAPES.SLD" comes before "SHAPES.pdf" because 'S' < 'p', and "DEMO-STAR.png" before "DEMO.SLB"
// because '-' < '.'.
std::vector<std::string> files_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

int pdf_pages(const fs::path& pdf) {
    std::string info = output_of("pdfinfo '" + pdf.string() + "' 2>/dev/null");
    auto at = info.find("Pages:");
    // The 6 skips the characters of "Pages:", and atoi skips the spaces that follow. A missing
    // file or unreadable PDF gives -1.
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// Used to search PDF text for outline titles and to compare small file contents.
std::string file_text(const fs::path& path) {
    auto bytes = read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

// An asymmetric drawing in two colours, a fill beside a fill, and a line from
// corner to corner: swapped axes, flipped y or lost fills all show.
SlideBuilder test_slide() {
    SlideBuilder s;
    // The slide's coordinates run from 0 to 319 and from 0 to 199, so its natural picture is 320
    // by 200 pixels.
    s.high_x = 319;
    s.high_y = 199;
    s.aspect_ratio = 319.0 / 199.0;
    // Colour 1 draws a diagonal from the slide origin to the opposite corner, plus a short
    // horizontal line near the top (slide y 190).
    s.colour(1).vector(0, 0, 319, 199).vector(10, 190, 100, 190);
    s.colour(3).fill({{200, 20}, {260, 20}, {260, 80}, {200, 80}});
    // Colour 3 stays in effect, so this second square touches the first along x = 260 in the same
    // colour.
    s.fill({{260, 20}, {300, 20}, {300, 80}, {260, 80}});
    s.colour(7).vector(20, 20, 20, 120).common_endpoint(30, 0);
    // Adds the end record. A slide cut short before it is reported as damaged, as the library test
    // below shows.
    s.end();
    return s;
}

// Each test gets a fresh scratch directory. The program runs with it as its working directory, so
// relative input names and default outputs land there.
class ExportTest : public ::testing::Test {
   protected:
    ScratchDir dir;
    RunOptions here() const {
        RunOptions options;
        options.cwd = dir.path;
        return options;
    }
    RunResult navora(const std::vector<std::string>& args) { return run_navora(args, here()); }
    void write_slide(const std::string& name, const SlideBuilder& slide) { slide.write((dir / name).string()); }
    void write_library(const std::string& name,
                       const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& slides) {
        // The library is built from the name/bytes pairs in the order given. The outline and
        // page-order checks rely on this.
        write_file(dir / name, tools::library_of(slides));
    }
};

TEST_F(ExportTest, SvgAndPdfRastersMatchThePng) {
    NEED_TOOL("rsvg-convert");
    NEED_TOOL("pdftoppm");
    NEED_TOOL("pngtopnm");
    write_slide("SHAPES.SLD", test_slide());
    // Each run exports one format. The default output name is the input's stem plus the format's
    // extension.
    for (const char* format : {"png", "svg", "pdf"}) {
        RunResult r = navora({"--to", format, "SHAPES"});
        ASSERT_EQ(r.status, 0) << format << ": " << r.err;
    }
    EXPECT_EQ(files_in(dir.path), (std::vector<std::string>{"SHAPES.SLD", "SHAPES.pdf", "SHAPES.png", "SHAPES.svg"}));
    Raster png = read_png(dir / "SHAPES.png");
    // The natural size is high_x + 1 by high_y + 1.
    ASSERT_EQ(png.width, 320);
    ASSERT_EQ(png.height, 200);
    // Slide y grows upwards: the red line from (0,0) starts at the bottom left.
    EXPECT_GE(png.level(1, 198), 128);
    EXPECT_LT(png.level(1, 1), 24);
    // The two fills meet without a seam.
    for (int y = 125; y < 175; ++y) EXPECT_GE(png.level(260, y), 200) << "seam at y " << y;

    // The trailing echo runs only if rsvg-convert succeeded, so a missing "ok" means the SVG
    // failed to render. The size is forced to the PNG's.
    std::string svg_raster = output_of("cd '" + dir.path.string() +
                                       "' && rsvg-convert -b black -w 320 -h 200 SHAPES.svg -o SVG.png && echo ok");
    ASSERT_NE(svg_raster.find("ok"), std::string::npos);
    Raster svg = read_png(dir / "SVG.png");
    // At 72 dpi one PDF point becomes one pixel. The checks below therefore expect a 320 by 200
    // point page. -singlefile writes PDF.ppm with no page-number suffix.
    output_of("cd '" + dir.path.string() + "' && pdftoppm -r 72 -singlefile SHAPES.pdf PDF");
    Raster pdf = parse_ppm(file_text(dir / "PDF.ppm"));
    // Checking both directions catches both missing ink and extra ink. The ink_count floor
    // confirms the other raster holds real drawing.
    for (const Raster* other : {&svg, &pdf}) {
        ASSERT_EQ(other->width, 320);
        ASSERT_EQ(other->height, 200);
        EXPECT_GT(ink_count(*other), 1000);
        EXPECT_EQ(ink_missing(png, *other), 0);
        EXPECT_EQ(ink_missing(*other, png), 0);
    }
}

TEST_F(ExportTest, ColourSevenFollowsTheBackground) {
    NEED_TOOL("pngtopnm");
    SlideBuilder s;
    s.high_x = 99;
    s.high_y = 99;
    s.aspect_ratio = 1;
    s.colour(7).fill({{10, 10}, {90, 10}, {90, 90}, {10, 90}}).end();
    write_slide("SEVEN.SLD", s);
    ASSERT_EQ(navora({"--to", "png", "SEVEN.SLD"}).status, 0);
    ASSERT_EQ(navora({"--to", "png", "--background", "white", "--output", "WHITE.png", "SEVEN.SLD"}).status, 0);
    Raster black = read_png(dir / "SEVEN.png");
    Raster white = read_png(dir / "WHITE.png");
    EXPECT_EQ(black.level(50, 50), 255);  // white on black
    // Pixel (2,2) lies outside the square, which spans 10..90.
    EXPECT_EQ(black.level(2, 2), 0);
    EXPECT_EQ(white.level(50, 50), 0);  // black on white
    EXPECT_EQ(white.level(2, 2), 255);
}

TEST_F(ExportTest, RealSlidesKeepTheirProportions) {
    NAVORA_NEED_SAMPLES();
    NEED_TOOL("pngtopnm");
    fs::path circle = *samples_dir() / "c3d_DETL_CIRC.sld";
    ASSERT_TRUE(fs::exists(circle));
    auto header = read_file(circle);
    // The header holds high_x and high_y as 16-bit values, low byte first.
    int high_x = header[19] | header[20] << 8;
    int high_y = header[21] | header[22] << 8;
    ASSERT_EQ(navora({"--to", "png", circle.string()}).status, 0);
    Raster own = read_png(dir / "c3d_DETL_CIRC.png");
    EXPECT_EQ(own.width, high_x + 1);
    EXPECT_EQ(own.height, high_y + 1);
    // In a square picture the drawing keeps its shape, centred; stretched, it fills it.
    ASSERT_EQ(navora({"--to", "png", "--size", "600x600", "--output", "SQUARE.png", circle.string()}).status, 0);
    ASSERT_EQ(navora({"--to", "png", "--size", "600x600", "--stretch", "--output", "STRETCH.png", circle.string()}).status, 0);
    Box natural = ink_box(own);
    Box square = ink_box(read_png(dir / "SQUARE.png"));
    Box stretched = ink_box(read_png(dir / "STRETCH.png"));
    double ratio = natural.width() / natural.height();
    EXPECT_NEAR(square.width() / square.height(), ratio, 0.03 * ratio);
    // A picture 600 rows tall (rows 0..599) has its centre at 299.5. The tolerance is 3 rows.
    EXPECT_NEAR((square.top + square.bottom) / 2.0, 299.5, 3);
    // Stretching scales x by 600/(high_x+1) and y by 600/(high_y+1), which multiplies the ink's
    // width-to-height ratio by (high_y+1)/(high_x+1). For a 320 by 200 slide, a ratio r becomes
    // r*200/320.
    double stretch_ratio = ratio * (high_y + 1.0) / (high_x + 1.0);
    EXPECT_NEAR(stretched.width() / stretched.height(), stretch_ratio, 0.03 * stretch_ratio);
}

TEST_F(ExportTest, LibraryPdfHasAPagePerEntryAndTheirNamesAsOutline) {
    NEED_TOOL("pdfinfo");
    auto bytes = test_slide().bytes();
    write_library("DEMO.SLB", {{"HOUSE", bytes}, {"STAR", bytes}, {"PLAN", bytes}});
    RunResult r = navora({"--to", "pdf", "DEMO"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");  // no progress line off a terminal
    EXPECT_EQ(files_in(dir.path), (std::vector<std::string>{"DEMO.SLB", "DEMO.pdf"}));
    EXPECT_EQ(pdf_pages(dir / "DEMO.pdf"), 3);
    std::string pdf = file_text(dir / "DEMO.pdf");
    // The titles are found as literal strings in the file, and their byte order must follow the
    // library's entry order.
    std::size_t house = pdf.find("/Title (HOUSE)"), star = pdf.find("/Title (STAR)"), plan = pdf.find("/Title (PLAN)");
    ASSERT_NE(house, std::string::npos);
    ASSERT_NE(star, std::string::npos);
    ASSERT_NE(plan, std::string::npos);
    EXPECT_LT(house, star);
    EXPECT_LT(star, plan);
}

TEST_F(ExportTest, LibraryEntriesAndNamesAsTyped) {
    auto bytes = test_slide().bytes();
    write_library("demo.slb", {{"HOUSE", bytes}, {"STAR", bytes}});
    write_slide("plan.sld", test_slide());
    // An entry in the notation of CAD programs; names without extension found as
    // .SLD then .SLB, matched without regard to case.
    RunResult r = navora({"--to", "svg", "DEMO(star)", "PLAN"});
    ASSERT_EQ(r.status, 0) << r.err;
    r = navora({"--to", "png", "Demo"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Output names take the input file's stem as it is on disk ("demo", "plan"), then a dash and
    // the entry name as stored in the library. "Demo" exported both entries.
    EXPECT_EQ(files_in(dir.path), (std::vector<std::string>{"demo-HOUSE.png", "demo-STAR.png", "demo-STAR.svg",
                                                            "demo.slb", "plan.sld", "plan.svg"}));
    r = navora({"--to", "png", "DEMO(NOSUCH)", "MISSING"});
    // Both bad inputs are reported in a single run, and the exit status is 1.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Entry to export isn't in library: DEMO(NOSUCH)."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Can't open slide file: MISSING."), std::string::npos) << r.err;
}

TEST_F(ExportTest, ADamagedEntryIsReportedAndTheRestExported) {
    NEED_TOOL("pdfinfo");
    auto good = test_slide().bytes();
    auto cut = good;
    cut.resize(cut.size() - 10);  // ends before its end record
    SlideBuilder bad_fill = test_slide();
    // All drawing is replaced by a lone fill start, which the reader rejects with the vertex-count
    // message checked below.
    bad_fill.body.clear();
    bad_fill.fill_start(0, 0).end();
    write_library("MIXED.SLB", {{"FIRST", good}, {"CUT", cut}, {"FILL", bad_fill.bytes()}, {"LAST", good}});
    RunResult r = navora({"--to", "pdf", "MIXED"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Damaged slide file: MIXED.SLB(CUT) (it ends before its end-of-slide record)."),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("MIXED.SLB(FILL) (a solid fill has an impossible vertex count)."), std::string::npos);
    // Only FIRST and LAST become pages; the two damaged entries are left out.
    EXPECT_EQ(pdf_pages(dir / "MIXED.pdf"), 2);
    std::string pdf = file_text(dir / "MIXED.pdf");
    EXPECT_EQ(pdf.find("/Title (CUT)"), std::string::npos);

    r = navora({"--to", "png", "MIXED"});
    EXPECT_EQ(r.status, 1);
    // The damaged entries produce no PNG. MIXED.pdf remains from the earlier run.
    EXPECT_EQ(files_in(dir.path), (std::vector<std::string>{"MIXED-FIRST.png", "MIXED-LAST.png", "MIXED.SLB",
                                                            "MIXED.pdf"}));
    // A library whose directory cannot be trusted is named, and the next input
    // still exported.
    auto broken = tools::library_of({{"A", good}});
    broken.resize(40);  // the directory ends inside its first entry
    write_file(dir / "BROKEN.SLB", broken);
    write_slide("OK.SLD", test_slide());
    r = navora({"--to", "svg", "BROKEN", "OK"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Damaged library file: BROKEN.SLB."), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(dir / "OK.svg"));
}

TEST_F(ExportTest, AnExistingOutputNeedsForce) {
    auto bytes = test_slide().bytes();
    write_library("DEMO.SLB", {{"HOUSE", bytes}, {"STAR", bytes}});
    // The existing file differs only in case from DEMO-HOUSE.png. The error names it, so matching
    // it counts as a clash.
    write_text(dir / "demo-house.png", "keep me");
    RunResult r = navora({"--to", "png", "DEMO"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Output file exists (--force replaces it): demo-house.png."), std::string::npos) << r.err;
    EXPECT_EQ(file_text(dir / "demo-house.png"), "keep me");
    // The clash stops only its own output; the STAR entry is still written.
    EXPECT_TRUE(fs::exists(dir / "DEMO-STAR.png"));  // the others are written
    r = navora({"--to", "png", "--force", "DEMO"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Bytes 1 to 3 of a PNG signature read "PNG".
    EXPECT_EQ(file_text(dir / "demo-house.png").substr(1, 3), "PNG");  // replaced under the name it had
    // No upper-case DEMO-HOUSE.png appears beside the replaced file.
    EXPECT_EQ(files_in(dir.path), (std::vector<std::string>{"DEMO-STAR.png", "DEMO.SLB", "demo-house.png"}));
}

TEST_F(ExportTest, OutputPlaces) {
    write_slide("A.SLD", test_slide());
    write_slide("B.SLD", test_slide());
    fs::create_directory(dir / "out");
    // When --output names an existing directory, one file per input goes inside it.
    EXPECT_EQ(navora({"--to", "svg", "--output", "out", "A", "B"}).status, 0);
    EXPECT_EQ(files_in(dir / "out"), (std::vector<std::string>{"A.svg", "B.svg"}));
    // The "--option=value" spelling is accepted as well.
    EXPECT_EQ(navora({"--to=pdf", "--output=one.pdf", "A"}).status, 0);
    EXPECT_TRUE(fs::exists(dir / "one.pdf"));
    // One file for two outputs, a directory that is not there, one that cannot be written.
    RunResult r = navora({"--to", "png", "--output", "two.png", "A", "B"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("--output names one file, but there are 2 outputs"), std::string::npos) << r.err;
    // The trailing slash marks the name as a directory.
    r = navora({"--to", "png", "--output", "nowhere/", "A"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Output directory does not exist: nowhere/."), std::string::npos) << r.err;
    fs::create_directory(dir / "locked");
    ::chmod((dir / "locked").c_str(), 0555);
    std::string locked = ::geteuid() == 0 ? "/proc/self" : (dir / "locked").string();  // root writes anywhere else
    r = navora({"--to", "png", "--output", locked, "A"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Can't write in directory: " + locked), std::string::npos) << r.err;
    ::chmod((dir / "locked").c_str(), 0755);
    // None of the refused runs left a file behind.
    EXPECT_EQ(files_in(dir.path), (std::vector<std::string>{"A.SLD", "B.SLD", "locked", "one.pdf", "out"}));
}

TEST_F(ExportTest, ContactSheets) {
    NEED_TOOL("pdfinfo");
    NEED_TOOL("pngtopnm");
    auto bytes = test_slide().bytes();
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> slides;
    // Adds thirty entries, S0 through S29, all drawing the same slide.
    for (int i = 0; i < 30; ++i) slides.push_back({"S" + std::to_string(i), bytes});
    write_library("MANY.SLB", slides);
    write_slide("ONE.SLD", test_slide());
    // A sheet made from a single input is named after that input.
    RunResult r = navora({"--to", "png", "--sheet", "MANY"});
    ASSERT_EQ(r.status, 0) << r.err;
    Raster sheet = read_png(dir / "MANY.png");
    EXPECT_GT(sheet.width, 500);
    EXPECT_GT(sheet.height, 500);
    r = navora({"--to", "png", "--sheet", "--size", "400x300", "--output", "small.png", "MANY", "ONE"});
    ASSERT_EQ(r.status, 0) << r.err;
    Raster small = read_png(dir / "small.png");
    EXPECT_EQ(small.width, 400);
    EXPECT_EQ(small.height, 300);
    EXPECT_GT(ink_count(small), 500);
    // PDF: pages of A4 as many as needed; several inputs make one sheet.
    r = navora({"--to", "pdf", "--sheet", "MANY", "ONE", "MANY(S3)"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(pdf_pages(dir / "sheet.pdf"), 2);  // 32 slides, 24 to a page
    // A 20 by 20 sheet is refused, and no SVG is written.
    r = navora({"--to", "svg", "--sheet", "--size", "20x20", "MANY"});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(fs::exists(dir / "MANY.svg"));
}

TEST_F(ExportTest, CommandLineMistakesWriteNothing) {
    write_slide("A.SLD", test_slide());
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // Each case names the text expected in the error. Every one must also print the usage line and
    // leave the directory untouched.
    const std::vector<Case> cases = {
        {{"--to", "gif", "A"}, "Unknown format (png, svg, pdf, sld, slb or txt): gif"},
        {{"--to"}, "Option --to needs a value"},
        {{"--to", "png"}, "No slide or library to export"},
        {{"--to", "png", "--size", "0x10", "A"}, "Invalid size"},
        {{"--to", "png", "--size", "640", "A"}, "Invalid size"},
        {{"--to", "png", "--background", "red", "A"}, "Unknown background"},
        {{"--to", "png", "--bogus", "A"}, "Invalid option: --bogus"},
        {{"--to", "png", "--force=yes", "A"}, "Option --force takes no value"},
    };
    for (const Case& c : cases) {
        RunResult r = navora(c.args);
        EXPECT_EQ(r.status, 1) << c.args.back();
        EXPECT_NE(r.err.find("Usage: navora --to"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    }
    EXPECT_EQ(files_in(dir.path), std::vector<std::string>{"A.SLD"});
}

TEST_F(ExportTest, OtherCommandsNeverLoadTheDrawingLibrary) {
    write_slide("A.SLD", test_slide());
    RunOptions options = here();
    // LD_DEBUG=libs makes the glibc dynamic loader log every library it loads to standard error.
    options.env["LD_DEBUG"] = "libs";
    RunResult r = run_navora({"c", "A"}, options);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("libc.so"), std::string::npos);  // the loader did report
    // Cairo is absent from this run's log, but it appears once the same options are used to export
    // a PNG.
    EXPECT_EQ(r.err.find("libcairo"), std::string::npos);
    r = run_navora({"--to", "png", "A"}, options);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("libcairo"), std::string::npos);
}

}  // namespace
}  // namespace navora::test
