// The pieces of pictures that need no drawing library: the CAD colour index,
// the y factor and placement, the drawing routine against a recording surface,
// contact sheet layout and the options.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/export_command.h"
#include "export/export.h"
#include "export/export_picture.h"
#include "slide_builder.h"

namespace navora {
namespace {

// Each row pairs a CAD colour index with the 24-bit value cad_colour must return for it. EXPECT_EQ
// lets the loop go on past a mismatch, so every wrong row is reported, each tagged with its index.
TEST(ExportColours, TheCadIndex) {
    struct Case {
        int index;
        std::uint32_t rgb;
    };
    // The rows take indexes 1 to 21 one by one, then every tenth index, then each index from 249
    // to 255, so both ends of the range are covered.
    const Case cases[] = {
        {1, 0xFF0000},   {2, 0xFFFF00},   {3, 0x00FF00},   {4, 0x00FFFF},   {5, 0x0000FF},   {6, 0xFF00FF},
        {7, 0xFFFFFF},   {8, 0x808080},   {9, 0xC0C0C0},   {10, 0xFF0000},  {11, 0xFF7F7F},  {12, 0xCC0000},
        {13, 0xCC6666},  {14, 0x990000},  {15, 0x994C4C},  {16, 0x7F0000},  {17, 0x7F3F3F},  {18, 0x4C0000},
        {19, 0x4C2626},  {20, 0xFF3F00},  {21, 0xFF9F7F},  {30, 0xFF7F00},  {40, 0xFFBF00},  {50, 0xFFFF00},
        {60, 0xBFFF00},  {90, 0x00FF00},  {130, 0x00FFFF}, {170, 0x0000FF}, {210, 0xFF00FF}, {240, 0xFF003F},
        {249, 0x4C262F}, {250, 0x333333}, {251, 0x5B5B5B}, {252, 0x848484}, {253, 0xADADAD}, {254, 0xD6D6D6},
        {255, 0xFFFFFF},
    };
    for (const Case& c : cases) EXPECT_EQ(cad_colour(c.index), c.rgb) << "colour " << c.index;
}

// picture_colour treats 7 and 0 as opposites of each other that depend on the background. On
// Black, 7 gives 0xFFFFFF and 0 gives 0x000000. On White, 7 gives black and 0 gives white, and
// None gives the same 7 as White. Any other index, such as 1, keeps its cad_colour value whatever
// the background.
TEST(ExportColours, SevenAndZeroFollowTheBackground) {
    EXPECT_EQ(picture_colour(7, Background::Black), 0xFFFFFFu);
    EXPECT_EQ(picture_colour(7, Background::White), 0x000000u);
    EXPECT_EQ(picture_colour(7, Background::None), 0x000000u);
    EXPECT_EQ(picture_colour(0, Background::Black), 0x000000u);
    EXPECT_EQ(picture_colour(0, Background::White), 0xFFFFFFu);
    EXPECT_EQ(picture_colour(1, Background::White), 0xFF0000u);
    // Shifting right by 24 keeps only the top byte of the ARGB value, which is alpha, so None must
    // be fully transparent.
    EXPECT_EQ(background_argb(Background::None) >> 24, 0u);
}

// Only the extents and the aspect are set, and the rest of the header keeps its defaults. The
// casts narrow to 16 bits, which the values used here (at most 639) fit.
SlideHeader header_of(int high_x, int high_y, double aspect) {
    SlideHeader h;
    h.high_x = static_cast<std::int16_t>(high_x);
    h.high_y = static_cast<std::int16_t>(high_y);
    h.aspect_ratio = aspect;
    return h;
}

// The asserts read a placement as device = offset + slide coordinate × scale in x. In y the slide
// is flipped, so device = offset + (high_y − y) × scale. The offsets carry half a pixel, so whole
// slide pixels land on device pixel centres.
TEST(ExportPlacement, OwnSizeTrueProportionsAndStretch) {
    // Square pixels in their own size: slide pixel k on device pixel k's centre.
    Placement own = place_slide(header_of(639, 479, 639.0 / 479.0), {0, 0, 640, 480}, false);
    // With a 640-wide box and high_x 639, 0.5 + 639 × scale_x = 639.5 holds only for a scale_x of
    // exactly 1.
    EXPECT_DOUBLE_EQ(own.offset_x + 639 * own.scale_x, 639.5);
    // This evaluates the flipped formula at slide y 0, which must fall on the centre of the bottom
    // device row, 479.5.
    EXPECT_DOUBLE_EQ(own.offset_y + (own.high_y - 0) * own.scale_y, 479.5);
    EXPECT_DOUBLE_EQ(own.offset_x, 0.5);
    // A CGA slide (pixels 2.4 times as high as wide) in a square: centred, and
    // as high as it is wide on the page as on the CGA screen.
    SlideHeader cga = header_of(639, 199, 4.0 / 3.0);
    // The 481 × 481 box leaves 480 device pixels between its outer pixel centres. The width fills
    // them, 639 × scale_x = 480, and the height comes out at 480 × 3 / 4 = 360. That centres the
    // slide with (480 − 360) / 2 = 60 free pixels above it, so offset_y is 60.5.
    Placement fit = place_slide(cga, {0, 0, 481, 481}, false);
    double width = 639 * fit.scale_x, height = 199 * fit.scale_y;
    EXPECT_NEAR(width / height, 4.0 / 3.0, 1e-9);  // the screen's own aspect
    EXPECT_DOUBLE_EQ(width, 480);
    EXPECT_NEAR(fit.offset_y - 0.5, (480 - height) / 2, 1e-9);
    // With stretch set the aspect is ignored and both spans fill the full 480. The box's own
    // origin (10, 20) plus the half pixel becomes the offset.
    Placement stretched = place_slide(cga, {10, 20, 481, 481}, true);
    EXPECT_DOUBLE_EQ(639 * stretched.scale_x, 480);
    EXPECT_DOUBLE_EQ(199 * stretched.scale_y, 480);
    EXPECT_DOUBLE_EQ(stretched.offset_x, 10.5);
    EXPECT_NEAR(stretched.offset_y, 20.5, 1e-9);
}

// A surface that writes down what it is asked to draw.
struct Recording {
    // One string per surface call, kept in call order, so the whole sequence can be compared at
    // once.
    std::vector<std::string> calls;
};
// The callbacks are lambdas without captures, and they ignore their void* argument, so they reach
// the record only through this pointer. It is set just before drawing and reset to null
// afterwards.
Recording* recording = nullptr;

// The %g format writes 10.5 as "10.5" and 49 as "49", with no trailing zeros. The expected strings
// in the drawing test are written in exactly that form.
std::string point(double x, double y) {
    char text[64];
    std::snprintf(text, sizeof text, "%g,%g", x, y);
    return text;
}

// Only the colour, line and polygon-fill slots (the third to fifth entries) hold recorders, and
// every other entry is null.
const NavoraExportFunctions recorder = {
    nullptr,
    nullptr,
    [](void*, std::uint32_t rgb) {
        // "colour " plus six hex digits plus the terminator is 14 bytes for any value up to
        // 0xFFFFFF, which fits in 16.
        char text[16];
        std::snprintf(text, sizeof text, "colour %06X", rgb);
        recording->calls.push_back(text);
    },
    [](void*, double x0, double y0, double x1, double y1) {
        recording->calls.push_back("line " + point(x0, y0) + " " + point(x1, y1));
    },
    [](void*, const double* xy, int points) {
        std::string text = "fill";
        // The points arrive as one flat array of x,y pairs, so point i is at xy[2i] and xy[2i+1].
        for (int i = 0; i < points; ++i) text += " " + point(xy[2 * i], xy[2 * i + 1]);
        recording->calls.push_back(text);
    },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

TEST(ExportDrawing, RecordsBecomeShapesInDeviceUnits) {
    tools::SlideBuilder s;
    s.high_x = 99;
    s.high_y = 49;
    s.aspect_ratio = 2;  // 99 / 49 would be square: these pixels are a little high
    // The records are a vector from (0,0) to (99,49), colour 1, a three-point fill, colour 7, a
    // common endpoint offset by (5,−5) from the last point, and the end record.
    s.vector(0, 0, 99, 49).colour(1).fill({{10, 10}, {20, 10}, {20, 20}}).colour(7).common_endpoint(5, -5).end();
    auto bytes = s.bytes();
    // fmemopen is POSIX. It lets open_slide read the built bytes as a FILE without writing a file
    // to disk.
    std::FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    ASSERT_NE(file, nullptr);
    SlideFile slide;
    ASSERT_TRUE(open_slide(slide, file));
    Recording r;
    recording = &r;
    PictureSurface surface{&recorder, nullptr};
    // Stretching the 99 × 49 extents into a 100 × 50 box gives a scale of 1 on both axes, so slide
    // (x, y) becomes device (x + 0.5, 49.5 − y). For example, fill point (10, 10) becomes
    // 10.5,39.5.
    Placement p = place_slide(slide.header, {0, 0, 100, 50}, true);
    EXPECT_EQ(draw_slide_records(slide, p, Background::White, &surface), SlideRead::End);
    // The file is closed only after drawing, because the slide's records are read from it during
    // draw_slide_records.
    std::fclose(file);
    // This stops any later use of the pointer from reaching r once it goes out of scope.
    recording = nullptr;
    // The last point, (5, −5), maps to device y 49.5 + 5 = 54.5, outside the 50-pixel box. The
    // expected output keeps it there, so the placement and drawing routine pass it on unclipped.
    const std::vector<std::string> expected = {
        "colour 000000",  // colour 7 before any colour record: black on white
        "line 0.5,49.5 99.5,0.5",
        "colour FF0000",
        "fill 10.5,39.5 20.5,39.5 20.5,29.5",
        "colour 000000",
        "line 0.5,49.5 5.5,54.5",  // from the last point (0, 0) by (5, -5)
    };
    EXPECT_EQ(r.calls, expected);
}

// A width and height of 0 leave the page size to layout_sheet, and those rows check only the page
// count. one_page asks for everything on a single page.
TEST(ExportSheets, CellsStayOnTheirPagesWithoutOverlap) {
    struct Case {
        long count;
        bool one_page;
        double width, height;
        int pages;
    };
    // With the default page and one_page off, 24 cells fit on a page. So 25 cells take two pages,
    // and 10000 cells take 417, because 10000 / 24 = 416.7 rounded up.
    const Case cases[] = {
        {1, true, 0, 0, 1},   {7, true, 0, 0, 1},     {100, true, 0, 0, 1},    {30, true, 400, 300, 1},
        {3, true, 2000, 200, 1}, {24, false, 0, 0, 1}, {25, false, 0, 0, 2}, {10000, false, 0, 0, 417},
        {5, false, 842, 595, 1},
    };
    for (const Case& c : cases) {
        SheetLayout layout;
        ASSERT_TRUE(layout_sheet(c.count, c.one_page, c.width, c.height, layout)) << c.count;
        EXPECT_EQ(layout.pages, c.pages) << c.count;
        if (c.width > 0) {
            EXPECT_EQ(layout.page_width, c.width);
            EXPECT_EQ(layout.page_height, c.height);
        }
        // The thumbnails keep 4:3 proportions for every layout.
        EXPECT_NEAR(layout.thumb_height, layout.thumb_width * 3 / 4, 1e-9);
        PageBox previous;
        int previous_page = -1;
        // Each cell must be on an existing page and lie within the page width. Its label,
        // label_height tall, must also fit below it within the page height.
        for (long i = 0; i < c.count; ++i) {
            int page = 0;
            PageBox box = sheet_cell(layout, i, &page);
            ASSERT_LT(page, layout.pages) << c.count << " cell " << i;
            ASSERT_LE(box.x + box.width, layout.page_width + 1e-9) << c.count << " cell " << i;
            ASSERT_LE(box.y + box.height + layout.label_height, layout.page_height + 1e-9) << c.count << " cell " << i;
            // Only consecutive cells on the same page are compared. Each must start at or right of
            // the previous one's right edge, or at or below its bottom edge.
            if (page == previous_page) {
                bool apart = box.x >= previous.x + previous.width || box.y >= previous.y + previous.height;
                ASSERT_TRUE(apart) << c.count << " cell " << i;
            }
            previous = box;
            previous_page = page;
        }
    }
    SheetLayout layout;
    // A hundred cells cannot fit on one 50 × 50 page, so the layout is refused rather than shrunk.
    EXPECT_FALSE(layout_sheet(100, true, 50, 50, layout));
}

TEST(ExportOptionsTest, LongOptionsInBothSpellings) {
    ExportCommand o;
    std::string error;
    // The arguments mix --to=SVG with --output out, so both spellings are checked in one call. The
    // format name is matched in either case, as "SVG" here and "png" below show. Everything after
    // "--" is an input, even "--B".
    ASSERT_TRUE(parse_export_command({"--to=SVG", "--output", "out", "--size=800x600", "--background", "none",
                                      "--stretch", "--sheet", "--force", "--quiet", "A", "--", "--B"},
                                     o, error))
        << error;
    EXPECT_EQ(o.format, NAVORA_EXPORT_SVG);
    EXPECT_EQ(o.output, "out");
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 600);
    EXPECT_EQ(o.background, Background::None);
    EXPECT_TRUE(o.stretch && o.sheet && o.force && o.quiet);
    EXPECT_EQ(o.inputs, (std::vector<std::string>{"A", "--B"}));
    // A picture 16385 wide is refused, and a size with no height after the x is refused too.
    EXPECT_FALSE(parse_export_command({"--to", "png", "--size", "16385x10", "A"}, o, error));
    EXPECT_FALSE(parse_export_command({"--to", "png", "--size", "10x", "A"}, o, error));
}

// The slide, slide-library and text formats set making and fill the make request instead of the
// picture options.
TEST(ExportOptionsTest, MakingOptionsGiveThePlotRequest) {
    ExportCommand o;
    std::string error;
    // For sld, a width of 32767 is accepted while 32768 is refused, as the case list below shows.
    // Png stops lower and refuses 16385. The --view value "4e1" is read as a number, 40.
    ASSERT_TRUE(parse_export_command({"--to", "sld", "--size", "32767x2", "--view", "-1.5,2,30,4e1", "--layers",
                                      "WALL*,door", "A.dxf"},
                                     o, error))
        << error;
    EXPECT_TRUE(o.making);
    EXPECT_EQ(o.make.form, MadeForm::Slide);
    EXPECT_EQ(o.make.plot.width, 32767);
    EXPECT_EQ(o.make.plot.height, 2);
    EXPECT_EQ(o.make.plot.view.kind, PlotViewKind::Window);
    EXPECT_EQ(o.make.plot.view.corner, (Point2{-1.5, 2}));
    EXPECT_EQ(o.make.plot.view.other, (Point2{30, 40}));
    EXPECT_EQ(o.make.plot.layers, (std::vector<std::string>{"WALL*", "door"}));
    EXPECT_EQ(o.make.inputs, (std::vector<std::string>{"A.dxf"}));
    // A --view that is not four numbers is taken as the name of a view.
    ASSERT_TRUE(parse_export_command({"--to=TXT", "--view=Front", "A.dxf"}, o, error)) << error;
    EXPECT_EQ(o.make.form, MadeForm::Text);
    EXPECT_EQ(o.make.plot.view.kind, PlotViewKind::Named);
    EXPECT_EQ(o.make.plot.view.name, "Front");
    ASSERT_TRUE(parse_export_command({"--to", "slb", "--output", "L.SLB", "--long-names", "A"}, o, error)) << error;
    EXPECT_TRUE(o.make.long_names);
    EXPECT_EQ(o.make.output, "L.SLB");
    // Each of these must fail: a view of three numbers, a view with a non-number, an empty layer
    // name between commas, sld at 32768 wide, png at 16385 wide, --stretch while making a slide,
    // and slb without --output, which the accepted slb call above had.
    for (std::vector<std::string> wrong : {std::vector<std::string>{"--to", "sld", "--view", "1,2,3", "A"},
                                           {"--to", "sld", "--view", "1,2,3,x", "A"},
                                           {"--to", "sld", "--layers", "A,,B", "A"},
                                           {"--to", "sld", "--size", "32768x10", "A"},
                                           {"--to", "png", "--size", "16385x10", "A"},
                                           {"--to", "sld", "--stretch", "A"},
                                           {"--to", "slb", "A"}}) {
        EXPECT_FALSE(parse_export_command(wrong, o, error)) << wrong[3];
    }
}

}  // namespace
}  // namespace navora
