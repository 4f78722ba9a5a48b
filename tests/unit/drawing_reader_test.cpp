// The drawing reader: drawings written by ezdxf (every entity kind, R2018,
// R2000 and R12, ASCII and binary) read back with their values; real drawings
// of other programs read; damaged files fail with their place named.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "drawing/dxf_reader.h"
#include "platform/text_case.h"
#include "support/test_support.h"

namespace navora {
namespace {

namespace fs = std::filesystem;

// Suite fixture that reads drawings from one scratch directory, made once for the whole suite.
// When nothing could be made, made_ stays null and every test of the suite is skipped in SetUp
// instead of failing on absent files.
class DrawingReaderTest : public testing::Test {
   protected:
    // Runs once before the first test of the suite, so every test reads the same set of made
    // drawings. The skip in SetUp depends on a null result here when the drawings could not be
    // produced.
    static void SetUpTestSuite() { made_ = test::drawings_made_by("make_drawings.py"); }
    // Releases the scratch directory once the last test of the suite has run, so the static holder
    // does not keep it until the program exits.
    static void TearDownTestSuite() { made_.reset(); }
    void SetUp() override {
        // GTEST_SKIP in SetUp ends the test before its body, so read() never dereferences a null
        // made_.
        if (!made_) GTEST_SKIP() << "ezdxf is not installed: no drawings to read";
    }
    // Reads one made drawing by file name. A failed read is recorded as a non-fatal failure
    // together with the reader's error line, and an empty Drawing is returned. The test then goes
    // on, and first() or block_named() throws on the empty drawing, which ends that test as a
    // failure instead of indexing nothing.
    static Drawing read(const std::string& name) {
        Result<Drawing> drawing = read_drawing((made_->path / name).string());
        EXPECT_TRUE(drawing) << name << ": " << error_line(drawing.error());
        // Moving out of the Result avoids copying every table and the entity store of a successful
        // read.
        return drawing ? std::move(*drawing) : Drawing{};
    }

    // An inline static member needs no separate definition and is shared by all tests of the
    // fixture.
    inline static std::unique_ptr<test::ScratchDir> made_;
};

// The entities of one kind in `list`, in order.
template <typename Type>
std::vector<const Type*> all(const Drawing& drawing, EntityKind kind, const EntityList& list) {
    // Gathers pointers to every entity of one kind in a list, in list order. The pointers point
    // into drawing.store, so they are valid only while that drawing lives and is not changed.
    // Several kinds share one type, for example Solid, Trace and Face are all Quad, so the kind
    // picks the entities and Type only has to match.
    std::vector<const Type*> found;
    for (EntityRef ref : list) {
        if (ref.kind != kind) continue;
        // visit_entity calls the generic lambda with the entity's own type. The if constexpr test
        // keeps the push_back from being compiled for other types, so a kind whose type differs
        // from Type adds nothing instead of failing to build.
        visit_entity(drawing.store, ref, [&](const auto& entity) {
            if constexpr (std::is_same_v<std::decay_t<decltype(entity)>, Type>) found.push_back(&entity);
        });
    }
    return found;
}
template <typename Type>
const Type& first(const Drawing& drawing, EntityKind kind) {
    // Searches only model space (drawing.entities). Block contents are reached through all() with
    // block.entities.
    auto found = all<Type>(drawing, kind, drawing.entities);
    // Throwing instead of returning front() of an empty vector ends the test as a gtest failure.
    // This happens, for example, when read() gave back an empty Drawing.
    if (found.empty()) throw std::runtime_error("no such entity in model space");
    return *found.front();
}

// Finds a block by linear search with an exact, case-sensitive comparison of names. When names
// repeat, the first block wins, and a missing name throws so the calling test fails.
const Block& block_named(const Drawing& drawing, const std::string& name) {
    for (const Block& block : drawing.blocks) {
        if (block.name == name) return block;
    }
    throw std::runtime_error("no block " + name);
}

// Same search over the layer table, case-sensitive here even though the reader itself matches
// layer names regardless of case.
const Layer& layer_named(const Drawing& drawing, const std::string& name) {
    for (const Layer& layer : drawing.layers) {
        if (layer.name == name) return layer;
    }
    throw std::runtime_error("no layer " + name);
}

// do-while(0) makes the macro a single statement, so it works after an if without braces. Each
// coordinate is compared with exact equality, so an expected value must be exactly the double that
// was read, and the point expression is evaluated three times.
#define EXPECT_POINT(point, ex, ey, ez) \
    do {                                \
        EXPECT_EQ((point).x, ex);       \
        EXPECT_EQ((point).y, ey);       \
        EXPECT_EQ((point).z, ez);       \
    } while (0)

// What R12 has too: tables, header, the classic entities and blocks.
void expect_classic_drawing(const Drawing& d, bool r12 = false) {
    // Only the R12 file lacks $INSUNITS, so its units stay at 0. The later versions carry 4.
    EXPECT_EQ(d.header.units, r12 ? 0 : 4);  // $INSUNITS came with R2000
    EXPECT_EQ(d.header.linetype_scale, 2.5);
    const Layer& walls = layer_named(d, "WALLS");
    EXPECT_EQ(walls.colour, 1);
    // A negative index means the layer has no linetype. The ASSERT stops the function before that
    // value is cast and used as a vector index.
    ASSERT_GE(walls.linetype, 0);
    const Linetype& dashed = d.linetypes[static_cast<std::size_t>(walls.linetype)];
    EXPECT_EQ(dashed.name, "DASHED");
    // The pattern is compared as a whole vector, with exact doubles, element by element and in
    // order.
    EXPECT_EQ(dashed.pattern, (std::vector<double>{1.27, -0.254}));
    EXPECT_TRUE(layer_named(d, "SWITCHED_OFF").off);
    EXPECT_EQ(layer_named(d, "SWITCHED_OFF").colour, 3);
    EXPECT_TRUE(layer_named(d, "FROZEN").frozen);
    EXPECT_FALSE(walls.off || walls.frozen);
    // Exactly one named view is expected, so a second view would mean a duplicate or an extra
    // entry was read.
    ASSERT_EQ(d.views.size(), 1u);
    EXPECT_EQ(d.views[0].name, "DETAIL");
    EXPECT_EQ(d.views[0].centre.x, 50);
    EXPECT_EQ(d.views[0].height, 40);
    EXPECT_EQ(d.views[0].width, 80);
    ASSERT_FALSE(d.viewports.empty());
    // Only the active viewport's name is checked, and it is compared regardless of case.
    EXPECT_TRUE(same_ignoring_case(d.viewports[0].name, "*ACTIVE"));

    const Line& line = first<Line>(d, EntityKind::Line);
    EXPECT_POINT(line.start, 1, 2, 3);
    EXPECT_POINT(line.end, 4, 5, 6);
    // properties.layer is an index into d.layers, not a name.
    EXPECT_EQ(d.layers[line.properties.layer].name, "WALLS");
    EXPECT_EQ(line.properties.colour, 5);
    EXPECT_EQ(d.linetypes[static_cast<std::size_t>(line.properties.linetype)].name, "DASHED");
    // The R12 line is expected at the default scale of 1, while the later versions carry the 0.5
    // they were written with.
    EXPECT_EQ(line.properties.linetype_scale, r12 ? 1 : 0.5);
    EXPECT_EQ(all<Line>(d, EntityKind::Line, d.entities).size(), 1u) << "the paper space line is not in model space";

    EXPECT_POINT(first<PointEntity>(d, EntityKind::Point).position, 7, 8, 0);
    const Circle& circle = first<Circle>(d, EntityKind::Circle);
    EXPECT_POINT(circle.centre, 10, 20, 0);
    EXPECT_EQ(circle.radius, 5);
    // The flipped extrusion (0,0,-1) is expected exactly as stored, with no normalisation of the
    // circle into the opposite plane.
    EXPECT_POINT(circle.properties.extrusion, 0, 0, -1);
    const Arc& arc = first<Arc>(d, EntityKind::Arc);
    EXPECT_EQ(arc.radius, 6);
    EXPECT_EQ(arc.start_angle, 15);
    EXPECT_EQ(arc.end_angle, 200);

    // Polylines come out in file order: the 2D one first, then the 3D one. Versions from R2000 add
    // the lightweight one third, which is why this check is only at least two.
    auto polylines = all<Polyline>(d, EntityKind::Polyline, d.entities);
    ASSERT_GE(polylines.size(), 2u);
    const Polyline& flat = *polylines[0];
    EXPECT_FALSE(flat.lightweight);
    // The flags are a bit set, so each property is checked with a mask rather than by comparing
    // the whole value.
    EXPECT_TRUE(flat.flags & POLYLINE_CLOSED);
    ASSERT_EQ(flat.vertices.size(), 3u);
    EXPECT_EQ(flat.vertices[0].bulge, 0.5);
    EXPECT_EQ(flat.vertices[1].start_width, 1);
    EXPECT_EQ(flat.vertices[1].end_width, 2);
    EXPECT_EQ(flat.vertices[2].bulge, -1);
    const Polyline& spatial = *polylines[1];
    EXPECT_TRUE(spatial.flags & POLYLINE_3D);
    ASSERT_EQ(spatial.vertices.size(), 3u);
    EXPECT_POINT(spatial.vertices[2].position, 6, 7, 9);

    // Solid, Trace and Face share the Quad type, and only the kind tells them apart. This is why
    // the count of traces below uses EntityKind::Trace.
    auto solids = all<Quad>(d, EntityKind::Solid, d.entities);
    ASSERT_EQ(solids.size(), 1u);
    EXPECT_POINT(solids[0]->corners[3], 2, 3, 0);  // a triangle repeats its third corner
    ASSERT_EQ(all<Quad>(d, EntityKind::Trace, d.entities).size(), 1u);
    const Quad& face = first<Quad>(d, EntityKind::Face);
    // hidden_edges is checked as the whole value 2, not per bit.
    EXPECT_EQ(face.hidden_edges, 2);
    EXPECT_POINT(face.corners[3], 0, 1, 3);

    const Text& text = first<Text>(d, EntityKind::Text);
    EXPECT_EQ(text.text, "Größe 50°");  // UTF-8 whatever the file's encoding
    EXPECT_EQ(text.height, 2.5);
    EXPECT_EQ(text.rotation, 30);
    EXPECT_EQ(text.horizontal, 1);
    EXPECT_EQ(text.vertical, 2);
    EXPECT_TRUE(text.has_alignment);
    EXPECT_POINT(text.alignment, 5, 5, 0);
    // text.style indexes d.styles, and the width factor and font come from that style entry.
    EXPECT_EQ(d.styles[text.style].name, "NARROW");
    EXPECT_EQ(d.styles[text.style].width_factor, 0.75);
    EXPECT_EQ(d.styles[text.style].font, "romans.shx");

    // The two inserts are expected in file order: the attributed one first, then the array.
    auto inserts = all<Insert>(d, EntityKind::Insert, d.entities);
    ASSERT_EQ(inserts.size(), 2u);
    const Insert& flag = *inserts[0];
    EXPECT_EQ(d.blocks[flag.block].name, "FLAG");
    EXPECT_POINT(flag.position, 100, 100, 0);
    // The negative y scale is expected as stored, not folded into a rotation.
    EXPECT_POINT(flag.scale, 2, -1, 1);
    EXPECT_EQ(flag.rotation, 45);
    EXPECT_EQ(flag.properties.colour, 2);
    ASSERT_EQ(flag.attributes.size(), 1u);
    EXPECT_EQ(flag.attributes[0].tag, "TAG1");
    EXPECT_EQ(flag.attributes[0].text, "A-1");
    EXPECT_EQ(flag.attributes[0].height, 1.25);
    // The second insert is an array of 2 rows by 3 columns with its spacings.
    const Insert& array = *inserts[1];
    EXPECT_EQ(array.rows, 2);
    EXPECT_EQ(array.columns, 3);
    EXPECT_EQ(array.row_spacing, 10);
    EXPECT_EQ(array.column_spacing, 20);

    const Block& block = block_named(d, "FLAG");
    // The block is marked defined, with its base point and its own entity list read.
    EXPECT_TRUE(block.defined);
    EXPECT_POINT(block.base, 1, 2, 0);
    auto block_lines = all<Line>(d, EntityKind::Line, block.entities);
    ASSERT_EQ(block_lines.size(), 1u);
    // An entity inside the block keeps the BYBLOCK colour, and the colour is not resolved when the
    // drawing is read.
    EXPECT_EQ(block_lines[0]->properties.colour, COLOUR_BYBLOCK);
    EXPECT_EQ(all<Circle>(d, EntityKind::Circle, block.entities).size(), 1u);
    // Attribute definitions are read into the Text type, under their own kind.
    auto definitions = all<Text>(d, EntityKind::AttributeDefinition, block.entities);
    ASSERT_EQ(definitions.size(), 1u);
    EXPECT_EQ(definitions[0]->tag, "TAG1");
}

// SCOPED_TRACE labels every failure inside the loop with the version being read.
TEST_F(DrawingReaderTest, EveryKindReadsWithItsValues) {
    for (const char* version : {"R2018", "R2000"}) {
        SCOPED_TRACE(version);
        Drawing d = read(std::string("every_kind_") + version + ".dxf");
        expect_classic_drawing(d);
        // The header keeps the raw $ACADVER string, AC1032 for R2018 and AC1015 for R2000.
        EXPECT_EQ(d.header.version, std::string(version) == "R2018" ? "AC1032" : "AC1015");

        auto polylines = all<Polyline>(d, EntityKind::Polyline, d.entities);
        // With the two classic polylines first, exactly three are expected here, and the third one
        // is the lightweight polyline.
        ASSERT_EQ(polylines.size(), 3u);
        const Polyline& light = *polylines[2];
        EXPECT_TRUE(light.lightweight);
        EXPECT_TRUE(light.flags & POLYLINE_CLOSED);
        ASSERT_EQ(light.vertices.size(), 3u);
        // The lightweight vertex comes out as a full 3D point, with z of 3.
        EXPECT_POINT(light.vertices[1].position, 10, 0, 3);
        EXPECT_EQ(light.vertices[0].bulge, 0.5);
        EXPECT_EQ(light.vertices[1].end_width, 2);

        const Ellipse& ellipse = first<Ellipse>(d, EntityKind::Ellipse);
        EXPECT_POINT(ellipse.centre, 50, 50, 0);
        EXPECT_POINT(ellipse.major_axis, 10, 0, 0);
        EXPECT_EQ(ellipse.ratio, 0.5);
        EXPECT_EQ(ellipse.start_parameter, 0.25);
        EXPECT_EQ(ellipse.end_parameter, 3);

        auto splines = all<Spline>(d, EntityKind::Spline, d.entities);
        ASSERT_EQ(splines.size(), 2u);
        // A clamped cubic curve: 4 control points plus degree 3 plus 1 gives the 8 knots below.
        EXPECT_EQ(splines[0]->curve.degree, 3);
        EXPECT_EQ(splines[0]->curve.control_points.size(), 4u);
        EXPECT_EQ(splines[0]->curve.knots, (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
        // The second spline is given by fit points alone.
        ASSERT_EQ(splines[1]->curve.fit_points.size(), 3u);
        EXPECT_POINT(splines[1]->curve.fit_points[1], 10, 10, 0);

        auto hatches = all<Hatch>(d, EntityKind::Hatch, d.entities);
        // The first hatch is solid with three boundary paths, and the second uses a named pattern
        // with one path.
        ASSERT_EQ(hatches.size(), 2u);
        const Hatch& solid = *hatches[0];
        EXPECT_TRUE(solid.solid);
        EXPECT_EQ(solid.properties.colour, 2);
        // Path 0 is a polyline path, path 1 is made of line and arc edges, and path 2 of ellipse
        // and spline edges.
        ASSERT_EQ(solid.paths.size(), 3u);
        EXPECT_TRUE(solid.paths[0].flags & HATCH_PATH_POLYLINE);
        EXPECT_TRUE(solid.paths[0].flags & HATCH_PATH_EXTERNAL);
        ASSERT_EQ(solid.paths[0].polyline.size(), 4u);
        EXPECT_EQ(solid.paths[0].polyline[2].position.x, 100);
        EXPECT_EQ(solid.paths[0].polyline[2].position.y, 100);
        const auto& hole = solid.paths[1].edges;
        ASSERT_EQ(hole.size(), 2u);
        EXPECT_EQ(hole[0].kind, HatchEdgeKind::Line);
        EXPECT_EQ(hole[0].end.x, 60);
        EXPECT_EQ(hole[1].kind, HatchEdgeKind::Arc);
        EXPECT_EQ(hole[1].centre.x, 50);
        EXPECT_EQ(hole[1].radius, 10);
        EXPECT_EQ(hole[1].end_angle, 180);
        EXPECT_TRUE(hole[1].counterclockwise);
        const HatchPath& curved = solid.paths[2];
        ASSERT_EQ(curved.edges.size(), 2u);
        EXPECT_EQ(curved.edges[0].kind, HatchEdgeKind::Ellipse);
        EXPECT_EQ(curved.edges[0].major_axis.x, 5);
        EXPECT_EQ(curved.edges[0].radius, 0.5);
        ASSERT_EQ(curved.edges[1].kind, HatchEdgeKind::Spline);
        // A spline edge holds an index into its path's splines vector, not the curve itself.
        const SplineCurve& edge_spline = curved.splines[curved.edges[1].spline];
        EXPECT_EQ(edge_spline.control_points.size(), 4u);
        EXPECT_EQ(edge_spline.knots.size(), 8u);
        EXPECT_EQ(edge_spline.control_points[1].y, 20);
        const Hatch& pattern = *hatches[1];
        EXPECT_FALSE(pattern.solid);
        EXPECT_EQ(pattern.pattern, "ANSI31");
        ASSERT_FALSE(pattern.pattern_lines.empty());
        // EXPECT_DOUBLE_EQ allows a few units in the last place, so this angle is not compared
        // exactly like the others.
        EXPECT_DOUBLE_EQ(pattern.pattern_lines[0].angle, 75);
        ASSERT_EQ(pattern.paths.size(), 1u);
        EXPECT_EQ(pattern.paths[0].polyline[0].bulge, 0.5);

        const MText& mtext = first<MText>(d, EntityKind::MText);
        // The chunks are joined back into one string, and the \P paragraph code is kept as
        // written.
        EXPECT_EQ(mtext.text, "Line one\\Psecond line " + std::string(300, 'x'));  // written in chunks
        EXPECT_EQ(mtext.height, 3);
        EXPECT_EQ(mtext.width, 50);
        EXPECT_EQ(mtext.attachment, 5);
        EXPECT_EQ(mtext.rotation, 15);
        EXPECT_EQ(mtext.line_spacing, 1.5);
        EXPECT_POINT(mtext.position, 7, 9, 0);

        const Dimension& dimension = first<Dimension>(d, EntityKind::Dimension);
        // has_block is asserted first because dimension.block is only used as an index into
        // d.blocks after that check.
        ASSERT_TRUE(dimension.has_block);
        EXPECT_TRUE(d.blocks[dimension.block].defined);
        EXPECT_FALSE(d.blocks[dimension.block].entities.empty());
        EXPECT_EQ(first<Leader>(d, EntityKind::Leader).vertices.size(), 3u);
        EXPECT_POINT(first<Ray>(d, EntityKind::Ray).direction, 1, 0, 0);
        // An XLine is read into the same Ray type, and only its kind tells it apart.
        EXPECT_POINT(first<Ray>(d, EntityKind::XLine).start, 2, 2, 0);
        // Exactly one kind is skipped, counted by name and not by type.
        ASSERT_EQ(d.skipped.size(), 1u);
        EXPECT_EQ(d.skipped[0].name, "MESH");
        EXPECT_EQ(d.skipped[0].count, 1u);
        // True colours came with R2004.
        EXPECT_EQ(light.properties.true_colour, std::string(version) == "R2018" ? 0x123456 : NO_TRUE_COLOUR);
    }
}

TEST_F(DrawingReaderTest, R12ReadsItsEntitiesAndTables) {
    // Only the classic checks apply to R12, with the r12 flag choosing its expected defaults.
    Drawing d = read("every_kind_R12.dxf");
    expect_classic_drawing(d, true);
    EXPECT_EQ(d.header.version, "AC1009");
}

// Each version is read in both forms and compared with whole-structure ==. Every table, every
// entity and their order must match, and the entity indices in entities must point to equal store
// contents.
TEST_F(DrawingReaderTest, BinaryAndAsciiFormsReadAlike) {
    for (const char* version : {"R2018", "R2000", "R12"}) {
        SCOPED_TRACE(version);
        Drawing ascii = read(std::string("every_kind_") + version + ".dxf");
        Drawing binary = read(std::string("every_kind_") + version + ".bin.dxf");
        EXPECT_TRUE(ascii.header == binary.header);
        EXPECT_TRUE(ascii.layers == binary.layers);
        EXPECT_TRUE(ascii.linetypes == binary.linetypes);
        EXPECT_TRUE(ascii.styles == binary.styles);
        EXPECT_TRUE(ascii.views == binary.views && ascii.viewports == binary.viewports);
        EXPECT_TRUE(ascii.blocks == binary.blocks);
        EXPECT_TRUE(ascii.entities == binary.entities);
        EXPECT_TRUE(ascii.store == binary.store);
        EXPECT_TRUE(ascii.skipped == binary.skipped);
        // Without this check, two reads that both yielded nothing would compare equal and pass.
        EXPECT_FALSE(ascii.entities.empty());
    }
}

TEST_F(DrawingReaderTest, ACutFileFailsWithItsPlace) {
    // Cut anywhere before the end of its EOF, a file is refused.
    for (const char* name : {"every_kind_R2018.dxf", "every_kind_R2018.bin.dxf", "every_kind_R12.bin.dxf"}) {
        // The whole file is read once, and each cut is a prefix of this buffer.
        std::vector<std::uint8_t> whole = test::read_file(made_->path / name);
        // Whether a file is binary is decided by its name alone.
        bool binary = std::string(name).find(".bin") != std::string::npos;
        // (Cut inside its sentinel, a binary file reads as ASCII.)
        std::vector<std::size_t> lengths{whole.size() - 2};
        // For binary files, cuts start at byte 24, past the 22-byte sentinel. Each step is a 97th
        // of the size, so a 9,700-byte file is cut at 24, 124, 224 and so on, up to two bytes
        // short of its end.
        for (std::size_t length = binary ? 24 : 1; length < whole.size() - 1; length += whole.size() / 97) {
            lengths.push_back(length);
        }
        for (std::size_t length : lengths) {
            // fmemopen reads only the first length bytes of the buffer, and the name passed with
            // the stream is what the error message shows.
            std::FILE* stream = fmemopen(whole.data(), length, "rb");
            Result<Drawing> drawing = read_drawing(stream, "CUT.DXF");
            std::fclose(stream);
            ASSERT_FALSE(drawing) << name << " cut to " << length;
            std::string line = error_line(drawing.error());
            // Only the prefix is compared: a binary file names a byte offset and an ASCII file a
            // line number, and the rest of the message depends on where the cut fell.
            EXPECT_TRUE(line.starts_with(std::string("Error: Can't read drawing: CUT.DXF: ") + (binary ? "byte " : "line ")))
                << line;
        }
    }
}

// An ASCII drawing of these tags.
std::string ascii_drawing(const std::vector<std::pair<int, std::string>>& tags) {
    // Each tag becomes two lines, the code and then its value, for example {0, "SECTION"} becomes
    // "0\nSECTION\n".
    std::string text;
    for (const auto& [code, value] : tags) text += std::to_string(code) + "\n" + value + "\n";
    return text;
}

// The data are taken by value, so the buffer fmemopen points into lives for the whole read. When
// fmemopen gives no stream, as it can for an empty buffer, an empty temporary file is read
// instead, so the empty case still reaches the reader.
Result<Drawing> read_text(std::string data, const std::string& name = "BAD.DXF") {
    std::FILE* stream = fmemopen(data.data(), data.size(), "rb");
    if (!stream) stream = std::tmpfile();
    Result<Drawing> drawing = read_drawing(stream, name);
    std::fclose(stream);
    return drawing;
}

TEST(DrawingReaderTextTest, NamesAndTextsComeOutAsTheFileMeantThem) {
    // A minimal drawing: a version header, one layer named "Walls" with colour -3 and flags 1, and
    // two TEXT entities. The first text is on "WALLS" and the second on a layer the table lacks.
    auto drawing_of_version = [](const std::string& version, const std::string& text) {
        return ascii_drawing({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, version}, {0, "ENDSEC"},
                              {0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"},
                              {0, "LAYER"}, {2, "Walls"}, {62, "-3"}, {70, "1"}, {0, "ENDTAB"}, {0, "ENDSEC"},
                              {0, "SECTION"}, {2, "ENTITIES"},
                              {0, "TEXT"}, {8, "WALLS"}, {1, text},
                              {0, "TEXT"}, {8, "Unlisted"}, {62, "300"}, {1, "x"},
                              {0, "ENDSEC"}, {0, "EOF"}});
    };
    struct Case {
        std::string version, text, expected;
    };
    // The version decides how text bytes are read. Before AC1032 a byte that is not valid UTF-8 is
    // taken from code page 1252, while valid UTF-8 passes through unchanged.
    const Case cases[] = {
        {"AC1015", "caf\xE9 \x80", "caf\u00E9 \u20AC"},  // code page 1252
        {"AC1015", "caf\u00E9", "caf\u00E9"},              // UTF-8 where 1252 belongs
        {"AC1032", "caf\u00E9", "caf\u00E9"},
        {"AC1032", "%%c50 \\U+00B0", "%%c50 \\U+00B0"},  // codes are left for the drawing of text
    };
    for (const Case& c : cases) {
        Result<Drawing> drawing = read_text(drawing_of_version(c.version, c.text));
        ASSERT_TRUE(drawing) << error_line(drawing.error());
        ASSERT_EQ(drawing->store.texts.size(), 2u);
        EXPECT_EQ(drawing->store.texts[0].text, c.expected) << c.version;
        // Layer names match whatever their case; an unlisted layer is made.
        const Layer& walls = drawing->layers[drawing->store.texts[0].properties.layer];
        EXPECT_EQ(walls.name, "Walls");
        // The negative colour -3 gives colour 3 with the layer off, and flag 1 gives frozen.
        EXPECT_TRUE(walls.off && walls.frozen);
        EXPECT_EQ(walls.colour, 3);
        // A layer named only by an entity is added to the table, with colour 7.
        const Layer& unlisted = drawing->layers[drawing->store.texts[1].properties.layer];
        EXPECT_EQ(unlisted.name, "Unlisted");
        EXPECT_EQ(unlisted.colour, 7);
        EXPECT_EQ(drawing->store.texts[1].properties.colour, COLOUR_BYLAYER);  // 300 is no colour
    }
}

TEST(DrawingReaderFaultTest, DamagedDrawingsNameTheirPlace) {
    const std::string entities = "0\nSECTION\n2\nENTITIES\n";
    struct Case {
        std::string data;
        std::string message;
    };
    const Case cases[] = {
        {"", "line 1: not a drawing: it has no sections"},
        {"hello\nworld\n", "line 1: a group code was expected, not 'hello'"},
        {"999\nonly a comment\n", "line 2: not a drawing: it has no sections"},
        {entities + "0\nLINE\n10\n1.5x\n", "line 8: '1.5x' is not a number"},
        {entities + "0\nLINE\n10\nnan\n", "line 8: a number that is not finite"},
        {entities + "0\nLINE\n20\n-inf\n", "line 8: a number that is not finite"},
        {entities + "0\nLINE\n30\n1e999\n", "line 8: '1e999' is beyond the range of numbers"},
        {entities + "0\nLWPOLYLINE\n70\n99999\n", "line 8: 99999 does not fit in 16 bits"},
        {entities + "0\nLWPOLYLINE\n70\nclosed\n", "line 8: 'closed' is not a whole number"},
        {entities + "0\nHATCH\n91\n1\n92\n1\n72\n9\n", "line 12: a hatch edge of an unknown kind 9"},
        {entities + "0\nLINE\n10\n", "line 7: the data end after a group code, without its value"},
        {entities + "0\nLINE\n10\n1.0\n", "line 8: the data end inside the ENTITIES section"},
        {entities + "0\nENDSEC\n", "line 6: the data end before the EOF that ends a drawing"},
        {"0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n", "line 8: the data end inside the HEADER section"},
    };
    for (const Case& c : cases) {
        Result<Drawing> drawing = read_text(c.data);
        ASSERT_FALSE(drawing) << c.data;
        // Every message is wrapped in the same prefix with the file name and ends with one full
        // stop.
        EXPECT_EQ(error_line(drawing.error()), "Error: Can't read drawing: BAD.DXF: " + c.message + ".") << c.data;
    }
}

TEST(DrawingReaderFaultTest, BinaryFaultsGiveTheirByte) {
    // The length is given explicitly so the trailing NUL byte is part of the 22-byte sentinel.
    std::string head("AutoCAD Binary DXF\r\n\x1a\0", 22);
    auto tag = [](int code, const std::string& value) {
        // A binary tag is a 16-bit group code, low byte first, followed by its raw value bytes. A
        // string must bring its own terminating NUL.
        std::string bytes{static_cast<char>(code & 0xFF), static_cast<char>(code >> 8)};
        return bytes + value;
    };
    // Bytes: 22 of sentinel, then 10, 11 and 7 for the three tags, so the next tag starts at byte
    // 50. A full 8-byte value after it ends at byte 60.
    std::string section = tag(0, std::string("SECTION\0", 8)) + tag(2, std::string("ENTITIES\0", 9)) +
                          tag(0, std::string("LINE\0", 5));
    double not_a_number = std::numeric_limits<double>::quiet_NaN();
    // The NaN's eight bytes are copied in host byte order.
    std::string nan_bytes(reinterpret_cast<const char*>(&not_a_number), 8);
    struct Case {
        std::string data;
        std::string message;
    };
    const Case cases[] = {
        {head + section + tag(10, nan_bytes), "byte 50: a number that is not finite"},
        {head + section + tag(10, "\1\2\3"), "byte 50: the data end inside a value"},
        {head + section + tag(1, "no end"), "byte 50: the data end inside a string"},
        {head + section + tag(10, std::string(8, '\0')), "byte 60: the data end inside the ENTITIES section"},
    };
    for (const Case& c : cases) {
        Result<Drawing> drawing = read_text(c.data);
        ASSERT_FALSE(drawing);
        EXPECT_EQ(error_line(drawing.error()), "Error: Can't read drawing: BAD.DXF: " + c.message + ".");
    }
}

TEST(DrawingReaderFaultTest, ALineLongerThanTheBlockIsRefused) {
    Result<Drawing> drawing =
        read_text("0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\n" + std::string(3u << 20, 'x') + "\n0\nENDSEC\n", "LONG.DXF");
    ASSERT_FALSE(drawing);
    EXPECT_EQ(error_line(drawing.error()), "Error: Can't read drawing: LONG.DXF: line 8: a line longer than 1048576 bytes.");
}

TEST(DrawingReaderFaultTest, AMissingFileNamesItsReason) {
    Result<Drawing> drawing = read_drawing("/nonexistent/PLAN.DXF");
    ASSERT_FALSE(drawing);
    // The reason after the path is the system's text for the failed open.
    EXPECT_EQ(error_line(drawing.error()), "Error: Can't read drawing: /nonexistent/PLAN.DXF: No such file or directory.");
}

TEST(DrawingReaderSamplesTest, RealDrawingsOfOtherProgramsRead) {
    // The directory comes from a build definition, and a machine without it skips the test.
    fs::path dir = NAVORA_DRAWING_SAMPLES_DIR;
    // The error_code overload makes a missing path return false instead of throwing.
    std::error_code ignored;
    if (!fs::is_directory(dir, ignored)) GTEST_SKIP() << "no real drawings here";
    int read = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        // The extension is lower-cased, so ".DXF" and ".dxf" are both read.
        std::string extension = lower_ascii(entry.path().extension().string());
        if (extension != ".dxf") continue;
        Result<Drawing> drawing = read_drawing(entry.path().string());
        ASSERT_TRUE(drawing) << error_line(drawing.error());
        EXPECT_FALSE(drawing->entities.empty()) << entry.path();
        ++read;
    }
    // This keeps a directory with no drawings in it from passing with nothing read.
    EXPECT_GT(read, 0);
    // One drawing written both ways holds the same entities, kind by kind.
    Result<Drawing> ascii = read_drawing((dir / "netdxf_sample.dxf").string());
    Result<Drawing> binary = read_drawing((dir / "netdxf_sample_binary.dxf").string());
    // The pair is compared only when both files read, since either may be absent from the
    // directory.
    if (ascii && binary) {
        EXPECT_TRUE(ascii->entities == binary->entities);
        EXPECT_TRUE(ascii->skipped == binary->skipped);
        EXPECT_EQ(ascii->blocks.size(), binary->blocks.size());
    }
}

}  // namespace
}  // namespace navora
