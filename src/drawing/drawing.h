// A drawing as a DXF file gives it: the header variables that matter for
// drawing it, the tables (layers, linetypes, text styles, views, viewports),
// the blocks, and the entities of model space, each with its common properties
// and its own data in the units and coordinate systems of the file.
//
// Coordinates are as stored: CIRCLE, ARC, LWPOLYLINE, 2D POLYLINE, SOLID,
// TRACE, TEXT, ATTRIB, ATTDEF, INSERT and HATCH points lie in the entity's
// object coordinate system (its extrusion); LINE, POINT, ELLIPSE, SPLINE,
// 3DFACE, 3D POLYLINE, MTEXT, LEADER, RAY, XLINE and DIMENSION points in world
// coordinates (but a DIMENSION's text middle and insertion point). Angles are
// in degrees, but ELLIPSE start and end parameters are in radians. Text is
// UTF-8, its inline codes (\P, %%d, \U+00B0...) left for whoever draws it.
//
// Entities live in one store per kind of data; a list of EntityRef gives the
// drawing order of model space and of each block. Every part compares by
// value: the ASCII and binary forms of one drawing read alike.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace navora {

struct Point3 {
    double x = 0, y = 0, z = 0;
    friend bool operator==(const Point3&, const Point3&) = default;
};
struct Point2 {
    double x = 0, y = 0;
    friend bool operator==(const Point2&, const Point2&) = default;
};

constexpr std::int16_t COLOUR_BYBLOCK = 0;
constexpr std::int16_t COLOUR_BYLAYER = 256;
constexpr std::int32_t NO_TRUE_COLOUR = -1;
constexpr std::int32_t LINETYPE_BYLAYER = -1;  // else an index into Drawing::linetypes
constexpr std::int32_t LINETYPE_BYBLOCK = -2;

struct Properties {
    std::uint32_t layer = 0;                     // index into Drawing::layers
    std::int32_t linetype = LINETYPE_BYLAYER;
    std::int32_t true_colour = NO_TRUE_COLOUR;   // 0xRRGGBB
    std::int16_t colour = COLOUR_BYLAYER;        // 1 to 255, or BYBLOCK / BYLAYER
    bool invisible = false;
    double linetype_scale = 1;
    Point3 extrusion{0, 0, 1};
    friend bool operator==(const Properties&, const Properties&) = default;
};

enum class EntityKind : std::uint8_t {
    Line, Point, Circle, Arc, Ellipse,
    Polyline,                 // LWPOLYLINE and POLYLINE
    Spline,
    Solid, Trace, Face,       // in Drawing::store.quads
    Hatch,
    Text, AttributeDefinition,  // in Drawing::store.texts (attributes live in their INSERT)
    MText, Insert, Dimension, Leader,
    Ray, XLine,               // in Drawing::store.rays
};

struct EntityRef {
    EntityKind kind;
    std::uint32_t index;  // into the store of its kind
    friend bool operator==(const EntityRef&, const EntityRef&) = default;
};
using EntityList = std::vector<EntityRef>;

struct Line {
    Properties properties;
    Point3 start, end;
    friend bool operator==(const Line&, const Line&) = default;
};

struct PointEntity {
    Properties properties;
    Point3 position;
    double x_axis_angle = 0;  // the direction of the point's symbol
    friend bool operator==(const PointEntity&, const PointEntity&) = default;
};

struct Circle {
    Properties properties;
    Point3 centre;
    double radius = 0;
    friend bool operator==(const Circle&, const Circle&) = default;
};

struct Arc {
    Properties properties;
    Point3 centre;
    double radius = 0, start_angle = 0, end_angle = 0;  // counter-clockwise from start to end
    friend bool operator==(const Arc&, const Arc&) = default;
};

struct Ellipse {
    Properties properties;
    Point3 centre, major_axis;  // the major axis's end, from the centre
    double ratio = 1;           // minor ÷ major
    double start_parameter = 0, end_parameter = 6.283185307179586;
    friend bool operator==(const Ellipse&, const Ellipse&) = default;
};

// Polyline flags (LWPOLYLINE's closed and linetype bits are the same).
constexpr std::int16_t POLYLINE_CLOSED = 1;
constexpr std::int16_t POLYLINE_CURVE_FIT = 2;
constexpr std::int16_t POLYLINE_SPLINE_FIT = 4;
constexpr std::int16_t POLYLINE_3D = 8;
constexpr std::int16_t POLYLINE_MESH = 16;
constexpr std::int16_t POLYLINE_MESH_CLOSED_N = 32;
constexpr std::int16_t POLYLINE_POLYFACE = 64;
// Vertex flags. A polyface's vertices have both mesh bits; its faces only
// VERTEX_POLYFACE, and name their corners.
constexpr std::int16_t VERTEX_CURVE_FIT_EXTRA = 1;
constexpr std::int16_t VERTEX_SPLINE_FIT = 8;
constexpr std::int16_t VERTEX_SPLINE_FRAME = 16;
constexpr std::int16_t VERTEX_MESH = 64;
constexpr std::int16_t VERTEX_POLYFACE = 128;

struct Vertex {
    Point3 position;
    double start_width = 0, end_width = 0;  // the polyline's default widths where none is given
    double bulge = 0;                       // tan(¼ of the arc's angle) to the next vertex
    std::int16_t flags = 0;
    std::int16_t corners[4] = {};           // a polyface's face record: 1-based vertex numbers, negative = edge hidden
    friend bool operator==(const Vertex&, const Vertex&) = default;
};

struct Polyline {
    Properties properties;
    std::vector<Vertex> vertices;
    double elevation = 0;
    std::int16_t flags = 0;
    std::int16_t mesh_m = 0, mesh_n = 0;  // a polygon mesh's vertex counts
    bool lightweight = false;             // an LWPOLYLINE
    friend bool operator==(const Polyline&, const Polyline&) = default;
};

// A B-spline by its control points and knots (weights when rational), or by
// the points it passes through. Hatch edges give theirs in the plane (z 0).
struct SplineCurve {
    std::int16_t degree = 3;
    bool closed = false, periodic = false, rational = false;
    std::vector<double> knots, weights;
    std::vector<Point3> control_points, fit_points;
    Point3 start_tangent, end_tangent;
    friend bool operator==(const SplineCurve&, const SplineCurve&) = default;
};

struct Spline {
    Properties properties;
    SplineCurve curve;
    friend bool operator==(const Spline&, const Spline&) = default;
};

// SOLID and TRACE (corners in the order 1, 2, 4, 3 around the outline), 3DFACE.
struct Quad {
    Properties properties;
    Point3 corners[4];
    std::int16_t hidden_edges = 0;  // 3DFACE: bit n hides the edge from corner n
    friend bool operator==(const Quad&, const Quad&) = default;
};

enum class HatchEdgeKind : std::uint8_t { Line = 1, Arc = 2, Ellipse = 3, Spline = 4 };

struct HatchEdge {
    HatchEdgeKind kind = HatchEdgeKind::Line;
    // An arc's or ellipse's way round. The angles are as the file stores them:
    // measured clockwise for a clockwise edge, and an ellipse's are true angles,
    // not its parameters.
    bool counterclockwise = true;
    Point2 start, end;          // a line
    Point2 centre, major_axis;  // an arc; an ellipse (its major axis's end, from the centre)
    double radius = 0;          // an arc's radius, an ellipse's minor ÷ major
    double start_angle = 0, end_angle = 0;
    std::uint32_t spline = 0;   // a spline: index into HatchPath::splines
    friend bool operator==(const HatchEdge&, const HatchEdge&) = default;
};

struct HatchPolylineVertex {
    Point2 position;
    double bulge = 0;
    friend bool operator==(const HatchPolylineVertex&, const HatchPolylineVertex&) = default;
};

constexpr std::int32_t HATCH_PATH_EXTERNAL = 1;
constexpr std::int32_t HATCH_PATH_POLYLINE = 2;
constexpr std::int32_t HATCH_PATH_OUTERMOST = 16;

struct HatchPath {
    std::int32_t flags = 0;
    bool closed = true;                         // a polyline path
    std::vector<HatchPolylineVertex> polyline;  // a polyline path's vertices
    std::vector<HatchEdge> edges;               // the edges of any other path
    std::vector<SplineCurve> splines;
    friend bool operator==(const HatchPath&, const HatchPath&) = default;
};

struct PatternLine {
    double angle = 0;
    Point2 base, offset;
    std::vector<double> dashes;  // positive dash, negative gap, 0 a dot
    friend bool operator==(const PatternLine&, const PatternLine&) = default;
};

struct Hatch {
    Properties properties;
    double elevation = 0;
    bool solid = false;
    std::int16_t style = 0;  // 0 odd parity, 1 outermost, 2 ignore islands
    std::string pattern;
    std::vector<HatchPath> paths;
    std::vector<PatternLine> pattern_lines;  // already at the hatch's angle and scale
    friend bool operator==(const Hatch&, const Hatch&) = default;
};

// TEXT, ATTDEF and the ATTRIBs of an INSERT.
struct Text {
    Properties properties;
    std::string text;
    Point3 position;           // the first alignment point
    Point3 alignment;          // the second, for alignments other than left on the baseline
    bool has_alignment = false;
    double height = 0, rotation = 0, width_factor = 1, oblique = 0;
    std::uint32_t style = 0;   // index into Drawing::styles
    std::int16_t generation = 0;  // 2 mirrored in x, 4 mirrored in y
    std::int16_t horizontal = 0;  // 0 left, 1 centre, 2 right, 3 aligned, 4 middle, 5 fit
    std::int16_t vertical = 0;    // 0 baseline, 1 bottom, 2 middle, 3 top
    std::string tag;              // attributes
    std::int16_t attribute_flags = 0;  // 1 invisible
    friend bool operator==(const Text&, const Text&) = default;
};

struct MText {
    Properties properties;
    std::string text;
    Point3 position;
    Point3 x_direction;
    bool has_direction = false;  // else `rotation` gives it
    double height = 0, width = 0, rotation = 0;
    double line_spacing = 1;
    std::int16_t attachment = 1;  // 1 top left ... 9 bottom right, row by row
    std::int16_t flow = 1;        // 1 left to right, 3 top to bottom, 5 by the style
    std::int16_t line_spacing_style = 1;
    std::uint32_t style = 0;
    friend bool operator==(const MText&, const MText&) = default;
};

struct Insert {
    Properties properties;
    std::uint32_t block = 0;  // index into Drawing::blocks
    Point3 position;
    Point3 scale{1, 1, 1};
    double rotation = 0;
    std::int16_t columns = 1, rows = 1;
    double column_spacing = 0, row_spacing = 0;
    std::vector<Text> attributes;
    friend bool operator==(const Insert&, const Insert&) = default;
};

struct Dimension {
    Properties properties;
    std::uint32_t block = 0;  // its geometry, drawn at the origin
    bool has_block = false;
    std::int16_t type = 0;
    Point3 definition, text_middle, insertion;
    Point3 points[4];         // the points of codes 13 to 16, as its type uses them
    double rotation = 0, text_rotation = 0;
    std::string text;
    friend bool operator==(const Dimension&, const Dimension&) = default;
};

struct Leader {
    Properties properties;
    std::vector<Point3> vertices;
    bool arrowhead = true;
    bool spline = false;
    friend bool operator==(const Leader&, const Leader&) = default;
};

// RAY (from its start) and XLINE (both ways).
struct Ray {
    Properties properties;
    Point3 start, direction;
    friend bool operator==(const Ray&, const Ray&) = default;
};

struct EntityStore {
    std::deque<Line> lines;
    std::deque<PointEntity> points;
    std::deque<Circle> circles;
    std::deque<Arc> arcs;
    std::deque<Ellipse> ellipses;
    std::deque<Polyline> polylines;
    std::deque<Spline> splines;
    std::deque<Quad> quads;
    std::deque<Hatch> hatches;
    std::deque<Text> texts;
    std::deque<MText> mtexts;
    std::deque<Insert> inserts;
    std::deque<Dimension> dimensions;
    std::deque<Leader> leaders;
    std::deque<Ray> rays;
    friend bool operator==(const EntityStore&, const EntityStore&) = default;
};

struct Layer {
    std::string name;
    std::int16_t colour = 7;
    std::int32_t true_colour = NO_TRUE_COLOUR;
    std::int32_t linetype = -1;  // index into Drawing::linetypes; -1 continuous
    bool off = false, frozen = false, locked = false;
    friend bool operator==(const Layer&, const Layer&) = default;
};

struct Linetype {
    std::string name;
    std::vector<double> pattern;  // positive dash, negative gap, 0 a dot; empty continuous
    double length = 0;
    friend bool operator==(const Linetype&, const Linetype&) = default;
};

struct TextStyle {
    std::string name;
    std::string font, big_font;
    double height = 0, width_factor = 1, oblique = 0;
    std::int16_t flags = 0, generation = 0;
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

struct NamedView {
    std::string name;
    Point2 centre;
    double width = 0, height = 0;
    Point3 direction{0, 0, 1}, target;
    double twist = 0;
    friend bool operator==(const NamedView&, const NamedView&) = default;
};

struct Viewport {
    std::string name;
    Point2 lower_left, upper_right{1, 1};  // its place on the screen, 0 to 1
    Point2 centre;
    double height = 0, aspect = 1;          // the view's height; width ÷ height
    Point3 direction{0, 0, 1}, target;
    double twist = 0;
    friend bool operator==(const Viewport&, const Viewport&) = default;
};

struct Block {
    std::string name;
    Point3 base;
    std::int16_t flags = 0;  // 1 anonymous, 4 external reference
    bool defined = false;    // named by an INSERT or a DIMENSION but not in the BLOCKS section
    EntityList entities;
    friend bool operator==(const Block&, const Block&) = default;
};

struct DrawingHeader {
    std::string version;  // $ACADVER, "AC1009" for R12 ... "AC1032" for R2018
    std::int16_t units = 0;  // $INSUNITS
    double linetype_scale = 1;
    bool has_extents = false;
    Point3 extents_min, extents_max;
    Point2 limits_min, limits_max;
    Point2 view_centre;
    double view_height = 0;
    Point3 insertion_base;
    std::int16_t point_mode = 0;
    double point_size = 0;
    bool fill = true;
    bool mirror_text = false;
    friend bool operator==(const DrawingHeader&, const DrawingHeader&) = default;
};

struct SkippedKind {
    std::string name;
    std::size_t count = 0;
    friend bool operator==(const SkippedKind&, const SkippedKind&) = default;
};

struct Drawing {
    DrawingHeader header;
    std::vector<Layer> layers;        // layer 0 first
    std::vector<Linetype> linetypes;
    std::vector<TextStyle> styles;    // STANDARD first
    std::vector<NamedView> views;
    std::vector<Viewport> viewports;  // the first named *ACTIVE is the current one
    std::vector<Block> blocks;
    EntityList entities;              // model space
    EntityStore store;
    std::vector<SkippedKind> skipped;  // entities of kinds not read, by kind
    friend bool operator==(const Drawing&, const Drawing&) = default;
};

// The entity of `ref`, handed to `each` as its own type (a Quad for solids,
// traces and faces; a Text for TEXT and ATTDEF; a Ray for rays and xlines).
template <typename Each>
decltype(auto) visit_entity(const EntityStore& store, EntityRef ref, Each&& each) {
    switch (ref.kind) {
        case EntityKind::Line: return each(store.lines[ref.index]);
        case EntityKind::Point: return each(store.points[ref.index]);
        case EntityKind::Circle: return each(store.circles[ref.index]);
        case EntityKind::Arc: return each(store.arcs[ref.index]);
        case EntityKind::Ellipse: return each(store.ellipses[ref.index]);
        case EntityKind::Polyline: return each(store.polylines[ref.index]);
        case EntityKind::Spline: return each(store.splines[ref.index]);
        case EntityKind::Solid:
        case EntityKind::Trace:
        case EntityKind::Face: return each(store.quads[ref.index]);
        case EntityKind::Hatch: return each(store.hatches[ref.index]);
        case EntityKind::Text:
        case EntityKind::AttributeDefinition: return each(store.texts[ref.index]);
        case EntityKind::MText: return each(store.mtexts[ref.index]);
        case EntityKind::Insert: return each(store.inserts[ref.index]);
        case EntityKind::Dimension: return each(store.dimensions[ref.index]);
        case EntityKind::Leader: return each(store.leaders[ref.index]);
        case EntityKind::Ray:
        case EntityKind::XLine: break;
    }
    return each(store.rays[ref.index]);
}

}  // namespace navora
