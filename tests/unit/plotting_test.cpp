// Drawings made into slides: drawings written by ezdxf whose right slide is
// known (circles, blocks, hatches, layers, linetypes, colours), drawings built
// here for the screen's geometry (fitting, clipping, refusals), the cutting of
// fills into pieces, and the real drawings of other programs. Every slide is
// read back through the slide decoder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "drawing/dxf_reader.h"
#include "platform/text_case.h"
#include "plotting/aci_colours.h"
#include "plotting/plot_drawing.h"
#include "plotting/polygons.h"
#include "slide/slide_file.h"
#include "support/test_support.h"

namespace navora {
namespace {

namespace fs = std::filesystem;

// One vector as the decoder returned it, in slide pixels counted from 0, with the colour that was
// in force when it was read.
struct DrawnLine {
    SlidePoint from, to;
    std::uint8_t colour;
};
// A solid fill's vertices held as doubles, so the same polygon helpers (signed_area,
// point_in_polygon) used on the plotter's own pieces can measure what the slide holds.
struct DrawnFill {
    Polygon outline;
    std::uint8_t colour;
};
// Everything a slide decodes to: its header, then its lines and fills, each in the order the
// records came.
struct DecodedSlide {
    SlideHeader header;
    std::vector<DrawnLine> lines;
    std::vector<DrawnFill> fills;

    // Keeps decoded order, so tests that index the result (the dashes along a line) depend on the
    // order in which the plotter wrote them.
    std::vector<DrawnLine> in_colour(std::uint8_t colour) const {
        std::vector<DrawnLine> some;
        for (const DrawnLine& line : lines) {
            if (line.colour == colour) some.push_back(line);
        }
        return some;
    }
    // Colours of all lines and fills together. A slide with no records gives an empty set, which
    // the layer test compares against directly.
    std::set<int> colours() const {
        std::set<int> all;
        for (const DrawnLine& line : lines) all.insert(line.colour);
        for (const DrawnFill& fill : fills) all.insert(fill.colour);
        return all;
    }
};

// The slide as the decoder reads it; every record must decode up to the end record.
DecodedSlide decode(std::vector<std::uint8_t> bytes) {
    // Lines read before any colour record count as colour 7, the value set just below.
    DecodedSlide decoded;
    // The stream reads the vector's own buffer in place. The parameter is taken by value, so that
    // buffer lives until fclose.
    std::FILE* stream = fmemopen(bytes.data(), bytes.size(), "rb");
    SlideFile slide;
    // EXPECT rather than ASSERT, because gtest's ASSERT can only return from a void function. A
    // bad header is reported, and decoding goes on.
    EXPECT_TRUE(open_slide(slide, stream));
    decoded.header = slide.header;
    // The colour a record takes until the first colour record arrives.
    std::uint8_t colour = 7;
    SlideRecord record;
    SlideRead read;
    // Reads until the result is anything other than a record. A colour record is not drawn itself:
    // it changes the colour of every record after it.
    while ((read = read_slide_record(slide, record)) == SlideRead::Record) {
        switch (record.kind) {
            case RecordKind::Colour: colour = record.colour; break;
            case RecordKind::SolidFill: {
                Polygon outline;
                // Only the first vertex_count entries of the record's vertex array are meaningful.
                for (int i = 0; i < record.vertex_count; ++i) outline.push_back({double(record.vertices[i].x), double(record.vertices[i].y)});
                decoded.fills.push_back({outline, colour});
                break;
            }
            // Every other record kind is taken as a vector between its from and to points.
            default: decoded.lines.push_back({record.from, record.to, colour});
        }
    }
    // The loop must stop on the end record rather than on a read error, so a truncated or
    // malformed record fails the test here.
    EXPECT_EQ(read, SlideRead::End);
    std::fclose(stream);
    return decoded;
}

// A window of drawing units on a screen: 0 to 100 on 1001 pixels is 10 pixels a unit.
PlotRequest window(double x0, double y0, double x1, double y1, int width = 1001, int height = 1001) {
    // The name appears in refusal messages, so the refusal test expects "TEST.DXF" in them.
    PlotRequest request;
    request.name = "TEST.DXF";
    request.width = width;
    request.height = height;
    // A window view fits the rectangle between its two corners to the screen. Pixels run from 0 to
    // width-1, so 100 units on 1001 pixels gives 1000/100 = 10 pixels a unit.
    request.view.kind = PlotViewKind::Window;
    request.view.corner = {x0, y0};
    request.view.other = {x1, y1};
    return request;
}

// On failure the error line is printed and an empty slide is returned, so a later size ASSERT
// fails cleanly instead of indexing nothing.
DecodedSlide plot(const Drawing& drawing, const PlotRequest& request) {
    Result<PlottedSlide> slide = plot_drawing(drawing, request);
    EXPECT_TRUE(slide) << error_line(slide.error());
    return slide ? decode(slide->bytes) : DecodedSlide{};
}

double distance(double x0, double y0, double x1, double y1) { return std::hypot(x1 - x0, y1 - y0); }

// Whether two lines join the same ends (either way round) within `slack` pixels.
bool same_line(const DrawnLine& line, Point2 a, Point2 b, double slack = 1) {
    // With slack 0 only an exact pixel match passes, which the tests use where no rounding is
    // expected.
    auto near = [&](SlidePoint p, Point2 q) { return distance(p.x, p.y, q.x, q.y) <= slack; };
    return (near(line.from, a) && near(line.to, b)) || (near(line.from, b) && near(line.to, a));
}

// ---- drawings built here ----------------------------------------------------

Drawing empty_drawing() {
    // Holds layer 0 and the STANDARD style but no entities, so plotting its extents is refused
    // with "nothing to draw".
    Drawing drawing;
    drawing.layers.push_back({.name = "0"});
    drawing.styles.push_back({.name = "STANDARD"});
    return drawing;
}

// An entity refers to its geometry by kind and index into the matching store vector. The default
// colour 1 lets tests pick lines out by colour.
void add_line(Drawing& drawing, Point3 from, Point3 to, std::int16_t colour = 1) {
    Line line;
    line.start = from;
    line.end = to;
    line.properties.colour = colour;
    drawing.store.lines.push_back(line);
    // size()-1 after push_back is the index of the line just stored.
    drawing.entities.push_back({EntityKind::Line, static_cast<std::uint32_t>(drawing.store.lines.size() - 1)});
}

TEST(PlottingTest, TheHeaderIsTheNewFormWithSquarePixels) {
    Drawing drawing = empty_drawing();
    add_line(drawing, {0, 0, 0}, {1, 1, 0});
    // The sizes include the smallest screen (2×2) and the widest allowed (32767). No view kind is
    // set, so the extents of the single line are plotted.
    for (auto [width, height] : {std::pair{1024, 768}, {2, 2}, {32767, 100}}) {
        PlotRequest request;
        request.width = width;
        request.height = height;
        DecodedSlide slide = plot(drawing, request);
        EXPECT_EQ(slide.header.level, 2);
        EXPECT_FALSE(slide.header.big_endian);
        // The highest pixel is the count minus one, since pixels are numbered from 0.
        EXPECT_EQ(slide.header.high_x, width - 1);
        EXPECT_EQ(slide.header.high_y, height - 1);
        // The aspect ratio is taken from the pixel ranges, so pixels are square. For 1024×768 that
        // is 1023/767 ≈ 1.3338.
        EXPECT_NEAR(slide.header.aspect_ratio, double(width - 1) / (height - 1), 1e-7);
    }
}

TEST(PlottingTest, TheViewIsFittedCentredWithItsProportions) {
    Drawing drawing = empty_drawing();
    add_line(drawing, {0, 0, 0}, {100, 50, 0});
    // A window twice as wide as high on a square screen: 10 pixels a unit, centred up and down.
    DecodedSlide wide = plot(drawing, window(0, 0, 100, 50));
    ASSERT_EQ(wide.lines.size(), 1u);
    EXPECT_TRUE(same_line(wide.lines[0], {0, 250}, {1000, 750}, 0));
    // The extents of what is drawn, with 1/40 of the larger side round them.
    Drawing flat = empty_drawing();
    add_line(flat, {0, 0, 0}, {40, 0, 0});
    PlotRequest extents;
    extents.width = 1001;
    extents.height = 501;
    DecodedSlide fitted = plot(flat, extents);
    ASSERT_EQ(fitted.lines.size(), 1u);
    double scale = 1000.0 / 42;
    EXPECT_TRUE(same_line(fitted.lines[0], {scale, 250}, {1000 - scale, 250}));
}

// Every case uses a window of 0..100 at 10 pixels a unit. In the last case the slope is 10/40 =
// 0.25: at x 0 the line is at y 97.5 (pixel 975), and it reaches y 100 at x 10 (pixel 100).
TEST(PlottingTest, LinesAreCutAtTheScreenEdgeNotDropped) {
    struct Case {
        Point3 from, to;
        std::vector<std::pair<Point2, Point2>> drawn;
    };
    const Case cases[] = {
        {{-50, 50, 0}, {150, 50, 0}, {{{0, 500}, {1000, 500}}}},      // through both sides
        {{-10, -10, 0}, {110, 110, 0}, {{{0, 0}, {1000, 1000}}}},     // corner to corner
        {{50, 50, 0}, {50, 500, 0}, {{{500, 500}, {500, 1000}}}},     // one end inside
        {{-20, 0, 0}, {0, -20, 0}, {}},                              // wholly outside
        {{-10, 95, 0}, {30, 105, 0}, {{{0, 975}, {100, 1000}}}},      // in at one side, out at the next
    };
    for (const Case& c : cases) {
        Drawing drawing = empty_drawing();
        add_line(drawing, c.from, c.to);
        DecodedSlide slide = plot(drawing, window(0, 0, 100, 100));
        // The start point in the message tells which case failed.
        ASSERT_EQ(slide.lines.size(), c.drawn.size()) << c.from.x << "," << c.from.y;
        for (std::size_t i = 0; i < c.drawn.size(); ++i) {
            EXPECT_TRUE(same_line(slide.lines[i], c.drawn[i].first, c.drawn[i].second))
                << c.from.x << "," << c.from.y << ": " << slide.lines[i].from.x << "," << slide.lines[i].from.y << " "
                << slide.lines[i].to.x << "," << slide.lines[i].to.y;
        }
    }
    // Rays and xlines run on to the edge of the screen.
    Drawing rays = empty_drawing();
    // One ray record is stored twice. The entity kinds make the first a Ray and the second an
    // XLine, both read from store.rays. The ray goes from (500,500) to the corner; the xline runs
    // both ways, corner to corner.
    Ray ray;
    ray.start = {50, 50, 0};
    ray.direction = {1, 1, 0};
    rays.store.rays = {ray, ray};
    rays.entities = {{EntityKind::Ray, 0}, {EntityKind::XLine, 1}};
    DecodedSlide run_on = plot(rays, window(0, 0, 100, 100));
    ASSERT_EQ(run_on.lines.size(), 2u);
    EXPECT_TRUE(same_line(run_on.lines[0], {500, 500}, {1000, 1000}));
    EXPECT_TRUE(same_line(run_on.lines[1], {0, 0}, {1000, 1000}));

    // A fill half off the screen keeps the half that shows.
    Drawing drawing = empty_drawing();
    // The corners are in a solid's zigzag order: third and fourth across from first and second.
    // Only 0..50 each way lies in the window, so the expected area is 500 × 500 pixels.
    Quad solid;
    solid.properties.colour = 3;
    solid.corners[0] = {-50, -50, 0};
    solid.corners[1] = {50, -50, 0};
    solid.corners[2] = {-50, 50, 0};
    solid.corners[3] = {50, 50, 0};
    drawing.store.quads.push_back(solid);
    drawing.entities.push_back({EntityKind::Solid, 0});
    DecodedSlide slide = plot(drawing, window(0, 0, 100, 100));
    double area = 0;
    // Absolute areas are summed over all fills, because clipping may hand back the visible part in
    // several pieces.
    for (const DrawnFill& fill : slide.fills) area += std::abs(signed_area(fill.outline));
    EXPECT_DOUBLE_EQ(area, 500.0 * 500.0);
}

// The window −50..50 puts world (0,0) at pixel (500,500). Centre (−10,0) goes to (400,500), and
// radius 5 to 50 pixels. The 0.75 tolerance covers ends rounded to whole pixels (up to 0.71 off).
TEST(PlottingTest, EntitiesTurnedOverLieWhereTheirPlaneTakesThem) {
    // Seen from below, a circle's x runs the other way: centre (10, 0) lies at world (-10, 0).
    Drawing drawing = empty_drawing();
    Circle circle;
    circle.centre = {10, 0, 0};
    circle.radius = 5;
    circle.properties.extrusion = {0, 0, -1};
    drawing.store.circles.push_back(circle);
    drawing.entities.push_back({EntityKind::Circle, 0});
    DecodedSlide slide = plot(drawing, window(-50, -50, 50, 50));
    ASSERT_FALSE(slide.lines.empty());
    for (const DrawnLine& line : slide.lines) {
        EXPECT_NEAR(distance(line.from.x, line.from.y, 400, 500), 50, 0.75);
    }
}

// The wide segment is 80 units long and 10 wide, which is 800 × 100 pixels. Only colour-7 fills
// are summed, because the corner polyline is colour 3 and the bulged polyline has no width.
TEST(PlottingTest, WidePolylinesAreFilledAndBulgesAreArcs) {
    Drawing drawing = empty_drawing();
    Polyline wide;
    wide.lightweight = true;
    wide.vertices = {{.position = {10, 50, 0}, .start_width = 10, .end_width = 10},
                     {.position = {90, 50, 0}, .start_width = 10, .end_width = 10}};
    Polyline half_circle;
    half_circle.lightweight = true;
    half_circle.vertices = {{.position = {20, 40, 0}, .bulge = 1}, {.position = {80, 40, 0}}};
    // The points checked are in units times 10. (51,77) lies past the first segment's end and
    // below the second's start, so it is covered only by the fill on the outside of the turn.
    // (30,84) and (54,90) lie inside the two 10-wide bands; (30,86) and (56,90) lie just outside
    // them.
    Polyline corner;  // turning left at (50, 80): the outside of the turn is filled too
    corner.lightweight = true;
    corner.properties.colour = 3;
    corner.vertices = {{.position = {10, 80, 0}, .start_width = 10, .end_width = 10},
                       {.position = {50, 80, 0}, .start_width = 10, .end_width = 10},
                       {.position = {50, 95, 0}, .start_width = 10, .end_width = 10}};
    drawing.store.polylines = {wide, half_circle, corner};
    drawing.entities = {{EntityKind::Polyline, 0}, {EntityKind::Polyline, 1}, {EntityKind::Polyline, 2}};
    DecodedSlide slide = plot(drawing, window(0, 0, 100, 100));
    double area = 0;
    for (const DrawnFill& fill : slide.fills) area += fill.colour == 7 ? std::abs(signed_area(fill.outline)) : 0;
    EXPECT_NEAR(area, 800.0 * 100.0, 1);
    auto covered = [&](Point2 p) {
        for (const DrawnFill& fill : slide.fills) {
            if (fill.colour == 3 && point_in_polygon(p, fill.outline)) return true;
        }
        return false;
    };
    EXPECT_TRUE(covered({510, 770}));
    EXPECT_TRUE(covered({300, 840}) && covered({540, 900}));
    EXPECT_FALSE(covered({300, 860}) || covered({560, 900}));
    // A bulge of 1 is a half circle, counter-clockwise from its start: below the chord.
    ASSERT_GT(slide.lines.size(), 8u);
    for (const DrawnLine& line : slide.lines) {
        EXPECT_NEAR(distance(line.from.x, line.from.y, 500, 400), 300, 0.75);
        EXPECT_LE(line.from.y, 400);
    }
}

// The ends of what was drawn, either way round, rounded to whole pixels.
std::set<std::pair<int, int>> ends(const DecodedSlide& slide) {
    std::set<std::pair<int, int>> all;
    for (const DrawnLine& line : slide.lines) {
        all.insert({line.from.x, line.from.y});
        all.insert({line.to.x, line.to.y});
    }
    return all;
}

// No start angle is set, so the arc starts at its default. With radius 20 its ends land at
// (700,500) and (500,700), and every point lies in the upper right quarter round (500,500).
TEST(PlottingTest, ArcsEllipsesFacesLeadersAndDimensionsLieWhereTheirDataPutThem) {
    Drawing drawing = empty_drawing();
    // An arc from 0 to 90 degrees round (50, 50), radius 20: counter-clockwise, up and left.
    Arc arc;
    arc.centre = {50, 50, 0};
    arc.radius = 20;
    arc.end_angle = 90;
    arc.properties.colour = 1;
    // A quarter of an ellipse 30 by 10 turned 90 degrees, from its major axis's end on.
    Ellipse ellipse;
    ellipse.centre = {50, 50, 7};
    ellipse.major_axis = {0, 30, 0};
    ellipse.ratio = 1.0 / 3;
    ellipse.start_parameter = 0;
    ellipse.end_parameter = std::numbers::pi / 2;
    ellipse.properties.colour = 2;
    // A face with its third edge hidden; a leader of two legs.
    Quad face;
    face.corners[0] = {10, 10, 5};
    face.corners[1] = {20, 10, 5};
    face.corners[2] = {20, 20, 9};
    face.corners[3] = {10, 20, 9};
    // Hidden-edge bits go 1, 2, 4, 8 for the first to fourth edges, so 4 hides the edge from
    // corner 2 to corner 3. That is (200,200)-(100,200) in pixels, leaving three lines.
    face.hidden_edges = 4;
    face.properties.colour = 3;
    Leader leader;
    leader.vertices = {{70, 10, 0}, {80, 20, 0}, {90, 20, 0}};
    leader.properties.colour = 4;
    // A dimension's geometry block, drawn where it stands.
    Block geometry;
    geometry.name = "*D1";
    geometry.defined = true;
    geometry.entities = {{EntityKind::Line, 0}};
    Line in_block;
    in_block.start = {5, 90, 0};
    in_block.end = {25, 90, 0};
    in_block.properties.colour = COLOUR_BYBLOCK;
    Dimension dimension;
    // The line in store.lines is reached only through the block, never through drawing.entities,
    // so it is drawn once. Because it is BYBLOCK, it takes the dimension's colour 5.
    dimension.block = 0;
    dimension.has_block = true;
    dimension.properties.colour = 5;
    drawing.blocks = {geometry};
    drawing.store.lines = {in_block};
    drawing.store.arcs = {arc};
    drawing.store.ellipses = {ellipse};
    drawing.store.quads = {face};
    drawing.store.leaders = {leader};
    drawing.store.dimensions = {dimension};
    drawing.entities = {{EntityKind::Arc, 0}, {EntityKind::Ellipse, 0}, {EntityKind::Face, 0},
                        {EntityKind::Leader, 0}, {EntityKind::Dimension, 0}};
    DecodedSlide slide = plot(drawing, window(0, 0, 100, 100));

    // A DecodedSlide is reused as a holder so that ends() can be applied to one colour's lines at
    // a time.
    DecodedSlide part;
    part.lines = slide.in_colour(1);
    EXPECT_TRUE(ends(part).contains({700, 500}) && ends(part).contains({500, 700}));
    for (const DrawnLine& line : part.lines) EXPECT_TRUE(line.from.x >= 500 && line.from.y >= 500);

    part.lines = slide.in_colour(2);
    EXPECT_TRUE(ends(part).contains({500, 800}) && ends(part).contains({400, 500}));
    for (const DrawnLine& line : part.lines) {
        // Each coordinate is divided by its half axis in pixels (10 units is 100 across, 30 units
        // is 300 up), so a point on the ellipse gives x² + y² = 1.
        double x = (line.from.x - 500) / 100.0, y = (line.from.y - 500) / 300.0;
        EXPECT_NEAR(x * x + y * y, 1, 0.01);
        EXPECT_LE(line.from.x, 500);
    }

    part.lines = slide.in_colour(3);
    EXPECT_EQ(part.lines.size(), 3u);
    EXPECT_EQ(ends(part), (std::set<std::pair<int, int>>{{100, 100}, {200, 100}, {200, 200}, {100, 200}}));
    for (const DrawnLine& line : part.lines) EXPECT_FALSE(same_line(line, {200, 200}, {100, 200}, 0));

    part.lines = slide.in_colour(4);
    EXPECT_EQ(part.lines.size(), 2u);
    EXPECT_EQ(ends(part), (std::set<std::pair<int, int>>{{700, 100}, {800, 200}, {900, 200}}));

    part.lines = slide.in_colour(5);
    ASSERT_EQ(part.lines.size(), 1u);
    // The block line (5,90)-(25,90) at 10 pixels a unit.
    EXPECT_TRUE(same_line(part.lines[0], {50, 900}, {250, 900}, 0));
}

TEST(PlottingTest, SplinesFollowTheirControlPoints) {
    Drawing drawing = empty_drawing();
    Spline spline;
    spline.curve.degree = 3;
    // Four zeros then four ones clamp a degree-3 curve with four control points into one Bézier
    // span. At t = 0.5 the point is (P0 + 3·P1 + 3·P2 + P3)/8 = (400/8, 600/8) = (50,75).
    spline.curve.knots = {0, 0, 0, 0, 1, 1, 1, 1};
    spline.curve.control_points = {{0, 0, 0}, {0, 100, 0}, {100, 100, 0}, {100, 0, 0}};
    drawing.store.splines.push_back(spline);
    drawing.entities.push_back({EntityKind::Spline, 0});
    DecodedSlide slide = plot(drawing, window(0, 0, 100, 100));
    ASSERT_GT(slide.lines.size(), 4u);
    // The curve starts and ends at its end control points and passes (50, 75) halfway.
    bool at_start = false, at_end = false, halfway = false;
    for (const DrawnLine& line : slide.lines) {
        for (SlidePoint p : {line.from, line.to}) {
            at_start = at_start || (p.x == 0 && p.y == 0);
            at_end = at_end || (p.x == 1000 && p.y == 0);
            halfway = halfway || distance(p.x, p.y, 500, 750) <= 1;
        }
    }
    EXPECT_TRUE(at_start && at_end && halfway);

    // With fit points only, the curve passes through every one of them.
    Drawing fitted = empty_drawing();
    Spline through;
    // No control points are given, so the curve is built from the fit points alone.
    through.curve.fit_points = {{10, 10, 0}, {30, 60, 0}, {50, 20, 0}, {90, 80, 0}};
    fitted.store.splines.push_back(through);
    fitted.entities.push_back({EntityKind::Spline, 0});
    DecodedSlide curve = plot(fitted, window(0, 0, 100, 100));
    ASSERT_GT(curve.lines.size(), 6u);
    for (Point3 fit : through.curve.fit_points) {
        bool passed = false;
        for (const DrawnLine& line : curve.lines) {
            // Fit points are in units; times 10 gives the pixels at which the drawn ends must
            // pass, within 1.
            for (SlidePoint p : {line.from, line.to}) passed = passed || distance(p.x, p.y, fit.x * 10, fit.y * 10) <= 1;
        }
        EXPECT_TRUE(passed) << fit.x << "," << fit.y;
    }
}

TEST(PlottingTest, RefusalsNameTheDrawingAndWhy) {
    Drawing many = empty_drawing();
    // A hundred lines, so the cap of 10 vectors in the capped case is exceeded.
    for (int i = 0; i < 100; ++i) add_line(many, {0, double(i), 0}, {100, double(i), 0});
    struct Case {
        // Held by reference; the drawings named in cases outlive the loop because they are locals
        // of this test.
        const Drawing& drawing;
        PlotRequest request;
        std::string message;
    };
    // Width 1 is below the minimum of 2. 32767×2 is a width about 16383 times the height, far past
    // the ratio limit.
    PlotRequest tiny = window(0, 0, 1, 1, 1, 768);
    PlotRequest thin = window(0, 0, 1, 1, 32767, 2);
    // Both corners have y 0, so the window has no height.
    PlotRequest flat = window(0, 0, 10, 0);
    PlotRequest named;
    named.name = "TEST.DXF";
    named.view.kind = PlotViewKind::Named;
    named.view.name = "NOWHERE";
    PlotRequest capped = window(0, 0, 100, 100);
    capped.max_vectors = 10;
    // Extents view of the empty drawing, which has nothing to draw.
    PlotRequest extents;
    extents.name = "TEST.DXF";
    Drawing empty = empty_drawing();
    const Case cases[] = {
        {many, tiny, "Error: TEST.DXF: a slide is 2 to 32767 pixels each way, not 1x768."},
        {many, thin, "Error: TEST.DXF: a slide's width is at most 429 times its height and the other way round, not 32767x2."},
        {many, flat, "Error: TEST.DXF: the view has no size."},
        {many, named, "Error: TEST.DXF: no view named NOWHERE."},
        {many, capped, "Error: TEST.DXF: more than 10 vectors, more than one slide takes; choose a smaller view or fewer layers."},
        {empty, extents, "Error: nothing to draw in TEST.DXF."},
    };
    for (const Case& c : cases) {
        Result<PlottedSlide> slide = plot_drawing(c.drawing, c.request);
        ASSERT_FALSE(slide) << c.message;
        EXPECT_EQ(error_line(slide.error()), c.message);
    }
}

TEST(PlottingTest, WhatIsLeftOutIsCountedByKind) {
    // Texts wait for a stroke font; invisible attributes are not left out but hidden.
    Drawing drawing = empty_drawing();
    add_line(drawing, {0, 0, 0}, {10, 10, 0});
    // Entities counted as skipped while reading come first in the summary.
    drawing.skipped = {{"IMAGE", 2}};
    Text text;
    text.text = "A";
    text.height = 2.5;
    drawing.store.texts = {text};
    Block empty_block;
    empty_block.name = "B";
    drawing.blocks = {empty_block};
    Insert insert;
    Text hidden = text;
    // Attribute flag 1 makes an attribute invisible. The insert has three attributes, two visible
    // and one hidden, and the summary counts 2 ATTRIB, so a hidden attribute is not counted as
    // left out. The single line gives the extents something to draw, so the plot succeeds.
    hidden.attribute_flags = 1;
    insert.attributes = {text, hidden, text};
    drawing.store.inserts = {insert};
    drawing.entities.push_back({EntityKind::Text, 0});
    drawing.entities.push_back({EntityKind::Insert, 0});
    PlotRequest request;
    Result<PlottedSlide> slide = plot_drawing(drawing, request);
    ASSERT_TRUE(slide);
    EXPECT_EQ(skipped_summary(slide->skipped), "2 IMAGE, 1 TEXT, 2 ATTRIB");
}

TEST(PlottingTest, TrueColoursGoToTheNearestIndexColour) {
    struct Case {
        std::uint32_t rgb;
        int index;
    };
    // FE0202 is not itself in the palette but lies nearest to index 1. Every other case is an
    // exact palette colour.
    const Case cases[] = {{0xFF0000, 1}, {0xFE0202, 1}, {0x00FF00, 3}, {0xFFFFFF, 7}, {0x808080, 8},
                          {0xFF7F00, 30}, {0xA50000, 12}, {0x7F3F3F, 15}};
    for (const Case& c : cases) {
        EXPECT_EQ(nearest_aci(c.rgb), c.index) << std::hex << c.rgb;
        // The round trip through aci_rgb gives back the same RGB for every case except FE0202.
        EXPECT_EQ(aci_rgb(static_cast<std::uint8_t>(c.index)) == c.rgb, c.rgb != 0xFE0202) << c.index;
    }
}

// ---- fills cut into pieces ---------------------------------------------------

TEST(PolygonSplitTest, PiecesCoverThePolygonExactlyAndNothingElse) {
    // Builds 2·corners vertices counter-clockwise round (50,50), alternating radius 50 and inner.
    // With 12 corners and inner = 50·cos(π/12), each inner vertex lies exactly on the chord
    // between its outer neighbours, which are π/6 apart. The result is a convex 12-gon with 24
    // vertices.
    auto ring = [](int corners, double inner) {
        Polygon star;
        for (int i = 0; i < 2 * corners; ++i) {
            double angle = std::numbers::pi * i / corners, radius = i % 2 ? inner : 50;
            star.push_back({50 + radius * std::cos(angle), 50 + radius * std::sin(angle)});
        }
        return star;
    };
    // A 100×100 square with two slots 20 wide and 80 deep cut down from the top, at x 20..40 and
    // 60..80: 10000 − 2·20·80 = 6800.
    Polygon comb{{0, 0}, {100, 0}, {100, 100}, {80, 100}, {80, 20}, {60, 20}, {60, 100}, {40, 100},
                 {40, 20}, {20, 20}, {20, 100}, {0, 100}};
    // The vertices run clockwise, yet every piece must come out with positive signed area.
    Polygon clockwise_l{{0, 0}, {0, 100}, {30, 100}, {30, 30}, {100, 30}, {100, 0}};
    // Bridging joins the square hole (20×20 = 400) and the triangle (base 10, height 20, so 100)
    // into one outline with the square. The holes are also kept in the case for the grid check.
    Polygon holed = bridge_holes({{0, 0}, {100, 0}, {100, 100}, {0, 100}},
                                 {{{40, 40}, {60, 40}, {60, 60}, {40, 60}}, {{10, 10}, {20, 10}, {15, 30}}});
    struct Case {
        const char* name;
        Polygon polygon;
        double area;
        std::vector<Polygon> holes;
    };
    const Case cases[] = {
        {"convex 24-gon", ring(12, 50 * std::cos(std::numbers::pi / 12)), std::abs(signed_area(ring(12, 50 * std::cos(std::numbers::pi / 12)))), {}},
        {"star", ring(7, 20), std::abs(signed_area(ring(7, 20))), {}},
        {"comb", comb, 10000 - 2 * 20 * 80, {}},
        {"clockwise L", clockwise_l, 100 * 30 + 30 * 70, {}},
        {"square with two holes", holed, 10000 - 400 - 100, {{{40, 40}, {60, 40}, {60, 60}, {40, 60}}, {{10, 10}, {20, 10}, {15, 30}}}},
    };
    for (const Case& c : cases) {
        // At most 6 vertices a piece.
        std::vector<Polygon> pieces = split_polygon(c.polygon, 6);
        double area = 0;
        for (const Polygon& piece : pieces) {
            EXPECT_LE(piece.size(), 6u) << c.name;
            EXPECT_GT(signed_area(piece), 0) << c.name;
            area += signed_area(piece);
        }
        // The tolerance is relative to each case's own area.
        EXPECT_NEAR(area, c.area, 1e-6 * c.area) << c.name;
        // Every point of a grid is covered once inside the outline (and outside the holes), else never.
        for (double x = 0.37; x < 100; x += 2.5) {
            for (double y = 0.61; y < 100; y += 2.5) {
                Point2 p{x, y};
                // A bridged outline has seams running to its holes, so for those cases insideness
                // is worked out from the plain square minus each hole instead.
                bool inside = point_in_polygon(p, c.holes.empty() ? c.polygon : Polygon{{0, 0}, {100, 0}, {100, 100}, {0, 100}});
                for (const Polygon& hole : c.holes) inside = inside && !point_in_polygon(p, hole);
                int covered = 0;
                for (const Polygon& piece : pieces) covered += point_in_polygon(p, piece);
                // ASSERT stops at the first wrong point rather than reporting the whole grid.
                ASSERT_EQ(covered, inside ? 1 : 0) << c.name << " at " << x << "," << y;
            }
        }
    }
}

TEST(PolygonSplitTest, TrapezoidsCoverWhatTheLoopsEncloseOnce) {
    // A many-sided disc with a square hole and a triangle island in the hole.
    Polygon disc;
    // A 3000-sided circle of radius 45 round (50,50).
    for (int i = 0; i < 3000; ++i) {
        double angle = 2 * std::numbers::pi * i / 3000;
        disc.push_back({50 + 45 * std::cos(angle), 50 + 45 * std::sin(angle)});
    }
    Polygon hole{{30, 30}, {70, 30}, {70, 70}, {30, 70}};
    Polygon island{{40, 40}, {60, 40}, {50, 60}};
    // All three loops run counter-clockwise. Coverage therefore follows the count of loops around
    // a point, not their direction: disc only is 1, in the hole is 2, in the island is 3.
    const std::vector<Polygon> loops{disc, hole, island};
    std::vector<Polygon> pieces = trapezoids(loops);
    double area = 0;
    for (const Polygon& piece : pieces) {
        EXPECT_LE(piece.size(), 4u);
        area += std::abs(signed_area(piece));
    }
    // The hole is 40×40 = 1600 and the island has base 20 and height 20, so 200. The island's area
    // counts again because it lies inside the hole.
    EXPECT_NEAR(area, std::abs(signed_area(disc)) - 1600 + 200, 1e-6);
    for (double x = 0.37; x < 100; x += 1.5) {
        for (double y = 0.61; y < 100; y += 1.5) {
            int enclosing = 0, covered = 0;
            for (const Polygon& loop : loops) enclosing += point_in_polygon({x, y}, loop);
            for (const Polygon& piece : pieces) covered += point_in_polygon({x, y}, piece);
            // Each point must be covered once when an odd number of loops enclose it, and not at
            // all when the number is even.
            ASSERT_EQ(covered, enclosing % 2) << x << "," << y;
        }
    }
}

// ---- drawings written by ezdxf -----------------------------------------------

class PlottedDrawingTest : public testing::Test {
   protected:
    // The script runs once for the whole suite. A null result means ezdxf is missing, and SetUp
    // then skips every test in the suite.
    static void SetUpTestSuite() { made_ = test::drawings_made_by("make_plot_drawings.py"); }
    static void TearDownTestSuite() { made_.reset(); }
    void SetUp() override {
        if (!made_) GTEST_SKIP() << "ezdxf is not installed: no drawings to plot";
    }
    // A read failure is reported and an empty drawing returned, so the plot that follows fails
    // with its own message.
    static Drawing read(const std::string& name) {
        Result<Drawing> drawing = read_drawing((made_->path / name).string());
        EXPECT_TRUE(drawing) << name << ": " << error_line(drawing.error());
        return drawing ? std::move(*drawing) : Drawing{};
    }
    // The request is taken by value and named after the file, so refusal messages name the
    // drawing.
    static DecodedSlide plot_file(const std::string& name, PlotRequest request) {
        request.name = name;
        return plot(read(name), request);
    }

    // Shared by all tests of the suite, between SetUpTestSuite and TearDownTestSuite.
    inline static std::unique_ptr<test::ScratchDir> made_;
};

TEST_F(PlottedDrawingTest, ACirclesVerticesLieWithinHalfAPixelOfIt) {
    DecodedSlide slide = plot_file("circle.dxf", window(0, 0, 100, 100));
    // Radius 40 at 10 pixels a unit: 400 pixels round (500, 500). Ends are rounded
    // to whole pixels (up to 0.71 off); chords may cut inside by half a pixel more.
    std::vector<DrawnLine> big = slide.in_colour(1);
    ASSERT_GE(big.size(), 8u);
    // Adds up the angle each chord turns through round the centre, wrapped into −π..π. The total
    // of 2π means the chords go round once, with no gap and no overlap.
    double turned = 0;
    for (const DrawnLine& line : big) {
        EXPECT_NEAR(distance(line.from.x, line.from.y, 500, 500), 400, 0.71);
        EXPECT_NEAR(distance(line.to.x, line.to.y, 500, 500), 400, 0.71);
        // The midpoint of a chord falls inside the circle. This check bounds how far, allowing for
        // rounded ends.
        double middle = distance((line.from.x + line.to.x) / 2.0, (line.from.y + line.to.y) / 2.0, 500, 500);
        EXPECT_GE(middle, 400 - 0.5 - 0.71);
        double a = std::atan2(line.from.y - 500, line.from.x - 500), b = std::atan2(line.to.y - 500, line.to.x - 500);
        turned += std::abs(std::remainder(b - a, 2 * std::numbers::pi));
    }
    EXPECT_NEAR(turned, 2 * std::numbers::pi, 0.01);
    // A circle a pixel across still has its eight chords.
    EXPECT_GE(slide.in_colour(2).size(), 8u);
}

TEST_F(PlottedDrawingTest, ABlockInsertedThreeWaysLandsWhereItsTransformPutsIt) {
    DecodedSlide slide = plot_file("blocks.dxf", window(0, 0, 100, 100));
    // The block's L (0,0)-(3,0) and (0,0)-(0,2), base point (1, 0): scaled, turned,
    // moved to the insertion point, repeated along the turned axes.
    struct Placement {
        std::uint8_t colour;
        Point2 at, scale;
        double degrees;
        int rows, columns;
        double row_spacing, column_spacing;
    };
    const Placement placements[] = {{1, {10, 10}, {1, 1}, 0, 1, 1, 0, 0},
                                    {2, {50, 20}, {2, -3}, 90, 1, 1, 0, 0},
                                    {3, {20, 60}, {1, 1}, 30, 2, 3, 10, 15}};
    for (const Placement& place : placements) {
        // The block is transformed as follows: subtract the base point (1,0), scale, add the
        // column and row offsets along the block's own axes, rotate, move to the insertion point,
        // then times 10 pixels. For placement 2, (3,0) becomes (4,0), turns to (0,4), and moves to
        // (50,24), which is pixel (500,240).
        double c = std::cos(place.degrees * std::numbers::pi / 180), s = std::sin(place.degrees * std::numbers::pi / 180);
        std::vector<DrawnLine> drawn = slide.in_colour(place.colour);
        // Each copy draws the L's two lines, so the third placement gives 2·2·3 = 12.
        EXPECT_EQ(drawn.size(), static_cast<std::size_t>(2 * place.rows * place.columns)) << int(place.colour);
        for (int row = 0; row < place.rows; ++row) {
            for (int column = 0; column < place.columns; ++column) {
                auto world = [&](Point2 p) {
                    double x = (p.x - 1) * place.scale.x + column * place.column_spacing;
                    double y = p.y * place.scale.y + row * place.row_spacing;
                    return Point2{10 * (place.at.x + x * c - y * s), 10 * (place.at.y + x * s + y * c)};
                };
                for (auto [a, b] : {std::pair<Point2, Point2>{{0, 0}, {3, 0}}, {{0, 0}, {0, 2}}}) {
                    bool found = false;
                    for (const DrawnLine& line : drawn) found = found || same_line(line, world(a), world(b));
                    EXPECT_TRUE(found) << "colour " << int(place.colour) << " row " << row << " column " << column;
                }
            }
        }
    }
}

TEST_F(PlottedDrawingTest, ASolidHatchWithAHoleLeavesTheHoleEmpty) {
    // 101×101 pixels over 100 units is 1 pixel a unit, so pixel areas equal unit areas: 10000 less
    // the 20×20 hole.
    DecodedSlide slide = plot_file("hatch.dxf", window(0, 0, 100, 100, 101, 101));
    ASSERT_FALSE(slide.fills.empty());
    double area = 0;
    for (const DrawnFill& fill : slide.fills) {
        EXPECT_EQ(fill.colour, 5);
        area += std::abs(signed_area(fill.outline));
    }
    EXPECT_DOUBLE_EQ(area, 10000 - 400);
    // Grid coordinates 0.5 + 3k never land on the hole's edges at 40 and 60.
    for (double x = 0.5; x < 100; x += 3) {
        for (double y = 0.5; y < 100; y += 3) {
            bool in_hole = x > 40 && x < 60 && y > 40 && y < 60;
            int covered = 0;
            for (const DrawnFill& fill : slide.fills) covered += point_in_polygon({x, y}, fill.outline);
            ASSERT_EQ(covered, in_hole ? 0 : 1) << x << "," << y;
        }
    }
}

TEST_F(PlottedDrawingTest, AnEllipseEdgeRunsBetweenItsTrueAngles) {
    DecodedSlide slide = plot_file("sector.dxf", window(0, 0, 100, 100));
    // Half the axes' product times the parameter at 60 degrees, at 100 square pixels a unit.
    double parameter = std::atan2(std::sin(std::numbers::pi / 3) / 0.5, std::cos(std::numbers::pi / 3));
    double area = 0;
    for (const DrawnFill& fill : slide.fills) area += fill.colour == 2 ? std::abs(signed_area(fill.outline)) : 0;
    EXPECT_NEAR(area, 100 * 40 * 20 * parameter / 2, 100 * 40 * 20 * parameter / 2 * 0.005);
    // A clockwise arc edge keeps to its side: the disc's upper half is filled, not the lower.
    auto covered = [&](Point2 p) {
        for (const DrawnFill& fill : slide.fills) {
            if (fill.colour == 3 && point_in_polygon(p, fill.outline)) return true;
        }
        return false;
    };
    // (20,15) and (20,5) in units, above and below the disc's centre line.
    EXPECT_TRUE(covered({200, 150}));
    EXPECT_FALSE(covered({200, 50}));
}

TEST_F(PlottedDrawingTest, PatternLinesAreCutAtTheBoundary) {
    DecodedSlide slide = plot_file("pattern.dxf", window(0, 0, 100, 100));
    // The triangle (10,10), (90,10), (50,90) at 10 pixels a unit.
    Polygon triangle{{100, 100}, {900, 100}, {500, 900}};
    std::vector<DrawnLine> lines = slide.in_colour(6);
    ASSERT_GE(lines.size(), 4u);
    for (const DrawnLine& line : lines) {
        // At 45 degrees the run across equals the run up, within the rounding of both ends.
        EXPECT_NEAR(line.to.x - line.from.x, line.to.y - line.from.y, 1.5);  // at 45 degrees
        for (SlidePoint end : {line.from, line.to}) {
            // On the outline: inside it when moved half a pixel one way or the other.
            bool near_inside = false;
            // Checks the end and the eight pixels round it, so rounding onto the outside of an
            // edge still counts as on the outline.
            for (double dx : {-1.0, 0.0, 1.0}) {
                for (double dy : {-1.0, 0.0, 1.0}) near_inside = near_inside || point_in_polygon({end.x + dx, end.y + dy}, triangle);
            }
            EXPECT_TRUE(near_inside) << end.x << "," << end.y;
        }
    }
    // Lines 15.875 units apart: the triangle's middle row at y 40 crosses one every 22.45 units.
    double covered = 0;
    for (const DrawnLine& line : lines) covered += distance(line.from.x, line.from.y, line.to.x, line.to.y);
    double area = std::abs(signed_area(triangle));
    EXPECT_NEAR(covered, area / (10 * 3.175 * 5), area / (10 * 3.175 * 5) * 0.1);
    // Dashes start where each line's origin puts them: 10 units along on the line at y 20
    // (the second line), 15 along on the one at y 30 (the third), and every 10 on.
    std::vector<DrawnLine> staggered = slide.in_colour(1);
    ASSERT_FALSE(staggered.empty());
    for (const DrawnLine& line : staggered) {
        EXPECT_EQ(line.from.y, line.to.y);
        int start = std::min(line.from.x, line.to.x), end = std::max(line.from.x, line.to.x);
        // Dashes 5 units long: 50 pixels.
        EXPECT_EQ(end - start, 50);
        EXPECT_EQ(start % 100, line.from.y == 200 ? 0 : 50) << start << " at " << line.from.y;
    }
    // Finer than a pixel: filled.
    EXPECT_TRUE(slide.in_colour(4).empty());
    double fine = 0;
    for (const DrawnFill& fill : slide.fills) fine += fill.colour == 4 ? std::abs(signed_area(fill.outline)) : 0;
    // The finer pattern becomes one solid 5×5-unit square, 50×50 pixels.
    EXPECT_DOUBLE_EQ(fine, 50.0 * 50.0);
}

TEST_F(PlottedDrawingTest, NamedViewsAndTheActiveViewportChooseWhatShows) {
    struct Case {
        PlotViewKind kind;
        std::string name;
        Point2 from, to;
    };
    // The line (0,0)-(100,100) on 801 × 401 pixels: DETAIL is 80 × 40 round (50, 60)
    // (10 pixels a unit); the active viewport 50 high, twice as wide, round (25, 25) (8).
    const Case cases[] = {{PlotViewKind::Named, "DETAIL", {300, 0}, {700, 400}},
                          {PlotViewKind::Named, "detail", {300, 0}, {700, 400}},
                          {PlotViewKind::Active, "", {200, 0}, {600, 400}}};
    for (const Case& c : cases) {
        PlotRequest request;
        request.width = 801;
        request.height = 401;
        request.view.kind = c.kind;
        request.view.name = c.name;
        DecodedSlide slide = plot_file("views.dxf", request);
        ASSERT_EQ(slide.lines.size(), 1u) << c.name;
        EXPECT_TRUE(same_line(slide.lines[0], c.from, c.to)) << c.name;
    }
}

TEST_F(PlottedDrawingTest, OffAndFrozenLayersDrawNothing) {
    struct Case {
        std::vector<std::string> patterns;
        std::set<int> colours;
    };
    // SHOWN draws in 1, ALSO_SHOWN in 2; the off layer's 3 and the frozen layer's 4 never show,
    // nor the blocks inserted on them.
    const Case cases[] = {{{}, {1, 2}}, {{"sh*"}, {1}}, {{"*SHOWN"}, {1, 2}}, {{"also_?hown", "frozen"}, {2}}, {{"none"}, {}}};
    for (const Case& c : cases) {
        PlotRequest request = window(0, 0, 100, 100);
        request.layers = c.patterns;
        DecodedSlide slide = plot_file("layers.dxf", request);
        EXPECT_EQ(slide.colours(), c.colours) << (c.patterns.empty() ? "" : c.patterns[0]);
        if (c.patterns.empty()) {
            EXPECT_EQ(slide.lines.size(), 2u);
        }
    }
}

TEST_F(PlottedDrawingTest, LinetypeDashesHaveTheirLengths) {
    DecodedSlide slide = plot_file("linetype.dxf", window(0, 0, 100, 100));
    // Dash 10, gap 5 (scale 2 × 0.5), at 10 pixels a unit along y 10.
    std::vector<DrawnLine> dashes, dots;
    for (const DrawnLine& line : slide.lines) {
        // Colour-7 lines are sorted into two rows: the dashed line at pixel row 100, the dotted
        // one at row 900.
        if (line.colour == 7) (line.from.y == 100 ? dashes : dots).push_back(line);
    }
    ASSERT_EQ(dashes.size(), 7u);
    for (int i = 0; i < static_cast<int>(dashes.size()); ++i) {
        // A period of 150 pixels (100 dash, 50 gap) along 1000 pixels: dash i starts at 150·i and
        // is cut at 1000, so the seventh runs 900..1000. The dashes must come out in order from
        // left to right.
        double start = 150.0 * i, end = std::min(start + 100, 1000.0);
        EXPECT_TRUE(same_line(dashes[static_cast<std::size_t>(i)], {start, 100}, {end, 100}, 0)) << i;
    }
    // Dots (0 long) every 10 units along y 90.
    ASSERT_GE(dots.size(), 10u);
    for (int i = 0; i < static_cast<int>(dots.size()); ++i) {
        // A dot is a zero-length vector, with from equal to to.
        EXPECT_TRUE(same_line(dots[static_cast<std::size_t>(i)], {100.0 * i, 900}, {100.0 * i, 900}, 0)) << i;
    }
    // Polylines of two segments of 12: dashes 0-10 and 12-22 when the pattern
    // starts again at the vertex; 0-10 and 15-24 when it runs on.
    auto pieces = [&](std::uint8_t colour) {
        std::vector<std::pair<int, int>> spans;
        // Each line becomes a sorted span of x pixels, so drawing direction and order do not
        // matter.
        for (const DrawnLine& line : slide.in_colour(colour)) spans.push_back(std::minmax<int>(line.from.x, line.to.x));
        std::sort(spans.begin(), spans.end());
        return spans;
    };
    EXPECT_EQ(pieces(1), (std::vector<std::pair<int, int>>{{0, 100}, {120, 220}}));
    // Running on across the vertex, the 10..15 gap is followed by the dash 15..25, which the
    // polyline's end at 24 cuts short.
    EXPECT_EQ(pieces(2), (std::vector<std::pair<int, int>>{{0, 100}, {150, 240}}));
}

TEST_F(PlottedDrawingTest, ColoursResolveThroughLayersAndNestedBlocks) {
    PlotRequest extents;
    // No name is set, and extents are plotted.
    DecodedSlide slide = plot_file("colours.dxf", extents);
    // BYBLOCK through two inserts takes the outer insert's 30; BYLAYER the layer's 5;
    // the true colour FE0101 the nearest index, 1.
    EXPECT_EQ(slide.colours(), (std::set<int>{30, 5, 1}));
}

TEST_F(PlottedDrawingTest, ABlockThatInsertsItselfIsRefused) {
    PlotRequest request;
    request.name = "self_insert.dxf";
    Result<PlottedSlide> slide = plot_drawing(read("self_insert.dxf"), request);
    ASSERT_FALSE(slide);
    EXPECT_EQ(error_line(slide.error()), "Error: self_insert.dxf: block LOOP inserts itself.");
}

TEST_F(PlottedDrawingTest, OtherReadersOfSlidesReadEverySlideMadeHere) {
    // Skipped when netpbm's slide reader is not on the path.
    if (!test::have_program("sldtoppm")) GTEST_SKIP() << "sldtoppm (netpbm) is not installed";
    std::vector<fs::path> drawings;
    for (const auto& entry : fs::directory_iterator(made_->path)) drawings.push_back(entry.path());
    std::error_code ignored;
    // Sample drawings are added when the directory exists; their extension is matched regardless
    // of case.
    if (fs::is_directory(NAVORA_DRAWING_SAMPLES_DIR, ignored)) {
        for (const auto& entry : fs::directory_iterator(NAVORA_DRAWING_SAMPLES_DIR)) {
            if (lower_ascii(entry.path().extension().string()) == ".dxf") drawings.push_back(entry.path());
        }
    }
    test::ScratchDir slides;
    for (const fs::path& path : drawings) {
        // The made directory may hold files other than drawings, and self_insert is refused by
        // design, so both are left out.
        if (path.extension() != ".dxf" || path.stem() == "self_insert") continue;
        Result<Drawing> drawing = read_drawing(path.string());
        ASSERT_TRUE(drawing) << error_line(drawing.error());
        PlotRequest request;
        request.name = path.filename().string();
        Result<PlottedSlide> slide = plot_drawing(*drawing, request);
        ASSERT_TRUE(slide) << error_line(slide.error());
        // Every fill must have at least three vertices after decoding.
        for (const DrawnFill& fill : decode(slide->bytes).fills) EXPECT_GE(fill.outline.size(), 3u) << path;
        fs::path file = slides / (path.stem().string() + ".sld");
        test::write_file(file, slide->bytes);
        // stderr is sent to the captured output and stdout to /dev/null. Any complaint from the
        // reader therefore appears before the echoed exit status, and only a clean "status 0"
        // passes.
        std::string errors = test::output_of("sldtoppm '" + file.string() + "' 2>&1 >/dev/null; echo status $?");
        EXPECT_EQ(errors, "status 0\n") << path;
    }
}

TEST(PlottingSamplesTest, RealDrawingsOfOtherProgramsPlot) {
    fs::path dir = NAVORA_DRAWING_SAMPLES_DIR;
    std::error_code ignored;
    // The samples directory is optional; without it the test is skipped, not failed.
    if (!fs::is_directory(dir, ignored)) GTEST_SKIP() << "no real drawings here";
    int plotted = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (lower_ascii(entry.path().extension().string()) != ".dxf") continue;
        Result<Drawing> drawing = read_drawing(entry.path().string());
        ASSERT_TRUE(drawing) << error_line(drawing.error());
        PlotRequest request;
        request.name = entry.path().filename().string();
        // Plotted at the default extents with the default screen, so every sample must be neither
        // refused nor empty.
        DecodedSlide slide = plot(*drawing, request);
        EXPECT_FALSE(slide.lines.empty() && slide.fills.empty()) << entry.path();
        ++plotted;
    }
    // At least one sample must have been found and plotted.
    EXPECT_GT(plotted, 0);
}

}  // namespace
}  // namespace navora
