// How a drawing becomes a slide. Model space is walked twice: once to measure
// what it draws (for the extents view), once to draw. Each entity is turned into
// points in its own coordinates (curves already divided for this screen), which
// a transform takes to the world (its object coordinate system, then the blocks
// it is inserted through); the plan view drops z. Lines are then cut at the
// screen's edge, fills split into pieces a fill record holds and cut likewise.
// Every step counts its work, so that no drawing runs on without end.
#include "plotting/plot_drawing.h"

#include <fnmatch.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <unordered_map>

#include "platform/text_case.h"
#include "plotting/aci_colours.h"
#include "plotting/polygons.h"
#include "plotting/slide_writer.h"
#include "plotting/text_strokes.h"

namespace navora {

namespace {

// A whole turn in radians: the sweep of a circle, and the range into which ellipse and hatch-edge
// sweeps are folded with fmod.
constexpr double TAU = 2 * std::numbers::pi;
constexpr double DEGREE = std::numbers::pi / 180;
// Pixel coordinates end up in std::int16_t (SlidePoint in fill and segment), so 32767 is the
// widest screen. At least 2 keeps high_x_ and high_y_ (width - 1, height - 1) above zero, and the
// aspect test in plot divides by them.
constexpr int MIN_SCREEN = 2, MAX_SCREEN = 32767;
// Fill pieces are cut to five vertices: the screen's four edges can add four,
// and the fill's end record takes the tenth place.
constexpr std::size_t PIECE_VERTICES = MAX_FILL_VERTICES - 5;
// Chords of a whole turn when measuring the extents (0.12% of the radius at
// worst, well inside the margin) and at most when drawing.
constexpr int MEASURE_CHORDS = 64;
// Chords of a whole turn at most when drawing: chords clamps its count to MAX_CHORDS times the
// turns plus one.
constexpr int MAX_CHORDS = 16384;
// block refuses to open another block once this many are open, so run, entity, insert and block
// cannot recurse without end.
constexpr int MAX_BLOCK_DEPTH = 64;
// Tested against polyline.flags: when the bit is clear and the style has dashes, polyline hands
// each segment to path on its own, so the pattern restarts at each vertex.
constexpr std::int16_t POLYLINE_LINETYPE_RUNS_ON = 128;  // else the pattern starts again at each vertex
// hatch skips a family whose boundary spans this many spacings or more, since that family would
// need at least this many lines.
constexpr double MAX_PATTERN_LINES = 20000;  // of one family of hatch lines
// dashed draws a solid line when the path would need more repeats of its pattern than this; hatch
// allows a hundredth of it along one span of a pattern line.
constexpr double MAX_DASHES = 1e6;           // of one linetype along one entity
// Outlines of more vertices or holes than these are filled as trapezoids:
// clipping ears and bridging holes take time that grows faster than the vertices.
constexpr std::size_t MAX_EAR_CLIPPED = 500;
// fill switches to trapezoids above this many holes, that is when there are more than 17 loops
// with the outline.
constexpr std::size_t MAX_BRIDGED_HOLES = 16;

// Point3 used as a vector: componentwise sums, differences and scaling for the geometry below.
Point3 operator+(Point3 a, Point3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Point3 operator-(Point3 a, Point3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Point3 operator*(Point3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double length(Point3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
Point3 cross(Point3 a, Point3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// A zero vector gives the z axis rather than a division by zero, so an extrusion of zero length
// acts like the default one.
Point3 unit(Point3 a) {
    double l = length(a);
    return l > 0 ? a * (1 / l) : Point3{0, 0, 1};
}
// Lifts a plan point to height z; hatch boundaries and text strokes go through it before a
// transform.
Point3 in_space(Point2 p, double z = 0) { return {p.x, p.y, z}; }

// p ↦ m p + t, from an entity's coordinates to the world's.
struct Affine {
    // The identity by default, so a default Affine, such as a model-space Context's transform,
    // leaves points where they are.
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Point3 t;

    // m times p, then t added: the columns of m are where the unit axes go, and t is where the
    // origin goes.
    Point3 operator()(Point3 p) const {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + t.x, m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + t.y,
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + t.z};
    }
    // This after `inner`.
    Affine operator*(const Affine& inner) const {
        // (A * B)(p) is A(B(p)): the matrices multiply, and the new translation is A applied to
        // B's translation. Scaling by 2 followed by a translation by (5,0,0) takes (1,0,0) to
        // (2,0,0), then to (7,0,0).
        Affine out;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) out.m[r][c] = m[r][0] * inner.m[0][c] + m[r][1] * inner.m[1][c] + m[r][2] * inner.m[2][c];
        }
        out.t = (*this)(inner.t);
        return out;
    }
    // How far one unit stretches at most (the longest column), for tolerances.
    double stretch() const {
        // The length of the longest column, the image of one unit axis; scaling by (2,3,1) gives
        // 3. tolerance and hatch divide or multiply by it to pass between entity units and world
        // units.
        double most = 0;
        for (int c = 0; c < 3; ++c) most = std::max(most, std::hypot(m[0][c], m[1][c], m[2][c]));
        return most;
    }
    static Affine columns(Point3 x, Point3 y, Point3 z, Point3 origin = {}) {
        // Each axis becomes a column, so the transform sends (1,0,0), (0,1,0) and (0,0,1) to x, y
        // and z and the origin to `origin`.
        Affine a;
        const Point3 axes[3] = {x, y, z};
        for (int c = 0; c < 3; ++c) {
            a.m[0][c] = axes[c].x;
            a.m[1][c] = axes[c].y;
            a.m[2][c] = axes[c].z;
        }
        a.t = origin;
        return a;
    }
    static Affine translation(Point3 by) { return columns({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, by); }
    static Affine rotation(double degrees) {
        // Counter-clockwise about z: rotation(90) takes (1,0,0) to (0,1,0).
        double c = std::cos(degrees * DEGREE), s = std::sin(degrees * DEGREE);
        return columns({c, s, 0}, {-s, c, 0}, {0, 0, 1});
    }
    // Per-axis factors on the diagonal; a negative factor mirrors that axis.
    static Affine scaling(Point3 by) { return columns({by.x, 0, 0}, {0, by.y, 0}, {0, 0, by.z}); }
};

// An entity's own coordinate system from its extrusion, by the arbitrary axis
// rule: the x axis is world y (near the poles) or world z crossed with the normal.
Affine object_system(Point3 extrusion) {
    Point3 normal = unit(extrusion);
    // An exact (0,0,1) returns the identity, so the common case keeps its coordinates exactly,
    // without cross products and square roots.
    if (normal == Point3{0, 0, 1}) return {};
    // "Near the poles" means both x and y of the unit normal are under 1/64.
    constexpr double POLE = 1.0 / 64;
    // Extrusion (0,0,-1) is near the pole: x = (0,1,0) × (0,0,-1) = (-1,0,0), then y = normal × x
    // = (0,1,0), so such an entity is mirrored in x.
    Point3 x = std::abs(normal.x) < POLE && std::abs(normal.y) < POLE ? cross({0, 1, 0}, normal) : cross({0, 0, 1}, normal);
    x = unit(x);
    // y is the normal crossed with x, so x, y and the normal are unit axes and right-handed, and z
    // in entity coordinates runs along the extrusion.
    return Affine::columns(x, unit(cross(normal, x)), normal);
}

// What the entities inside an INSERT take from it.
struct Context {
    // Model space starts from the identity; block composes the INSERT's placement onto it for each
    // level of nesting.
    Affine transform;             // block coordinates to world
    // When true, layer_of sends layer-0 entities to `layer`, and entity leaves attribute
    // definitions out.
    bool in_block = false;
    std::uint32_t layer = 0;      // layer 0's entities go on the INSERT's layer
    // What a BYBLOCK colour resolves to; outside any block that is colour 7.
    std::uint8_t colour = 7;      // BYBLOCK
    // Resolved by linetype_of for BYBLOCK entities; style_of treats any negative index as
    // continuous.
    std::int32_t linetype = -1;   // BYBLOCK; -1 continuous
};

// What path and dashed draw with; entities that are never dashed build one from a colour alone.
struct Style {
    std::uint8_t colour = 7;
    const std::vector<double>* dashes = nullptr;  // null: continuous
    // The header's linetype scale times the entity's; dashed uses its absolute value on each
    // pattern element.
    double dash_scale = 1;
};

// Declared here because spline, a member, draws fit-point curves through it.
SplineCurve through_fit_points(const SplineCurve& fitted);

// One Plotter serves one plot: plot checks the screen, choose_view may run a measuring pass over
// model space, and a second pass draws into writer_. The members below carry the extents, view,
// work count and first failure from one pass to the next.
class Plotter {
   public:
    Plotter(const Drawing& drawing, const PlotRequest& request) : drawing_(drawing), request_(request) {
        for (const Layer& layer : drawing.layers) {
            // With no layer patterns every layer matches; otherwise any pattern matching the name,
            // ignoring case, is enough.
            bool matches = request.layers.empty();
            for (const std::string& pattern : request.layers) {
                matches = matches || fnmatch(pattern.c_str(), layer.name.c_str(), FNM_CASEFOLD) == 0;
            }
            // Indexed like drawing.layers, so a layer index read from an entity is checked against
            // its size before use; a layer switched off or frozen is never drawn.
            layer_drawn_.push_back(matches && !layer.off && !layer.frozen);
        }
        // Sixteen units of work per allowed vector, and at least 16000: a request for 5000 vectors
        // allows 80000.
        work_cap_ = std::max<std::size_t>(request.max_vectors, 1000) * 16;
    }

    Result<PlottedSlide> plot();

   private:
    // ---- the two passes: measuring, then drawing ----
    void run(const EntityList& list, const Context& context);
    void entity(EntityRef ref, const Context& context);
    bool count_work(std::size_t amount = 1) {
        // Work is counted in both passes; plot sets work_ back to zero between them.
        work_ += amount;
        if (work_ > work_cap_ && !stop_) {
            // Only the first failure is kept: block and segment may also set stop_, and then this
            // does not overwrite it.
            stop_ = fail(WORDED_FAILURE, request_.name + ": more than " + std::to_string(work_cap_) +
                                             " lines to work through; choose a smaller view or fewer layers");
        }
        // False once any failure is set, whoever set it; every caller returns at once on false.
        return !stop_;
    }
    void skip(std::string_view kind);

    // ---- what an entity is drawn with ----
    std::uint32_t layer_of(const Properties& properties, const Context& context) const {
        // Inside a block, an entity on layer 0 takes the layer passed down from the INSERT;
        // elsewhere its own layer stands.
        return properties.layer == 0 && context.in_block ? context.layer : properties.layer;
    }
    bool drawn(const Properties& properties, const Context& context) const {
        std::uint32_t layer = layer_of(properties, context);
        // An invisible entity, or one whose layer index is beyond the layer table, is not drawn.
        return !properties.invisible && layer < layer_drawn_.size() && layer_drawn_[layer];
    }
    std::uint8_t colour_of(const Properties& properties, const Context& context) const;
    std::uint8_t nearest(std::int32_t rgb) const {
        // Each true colour is matched to the palette once; the map is mutable so const methods
        // such as colour_of can fill it.
        auto [at, added] = nearest_.try_emplace(rgb, 0);
        if (added) at->second = nearest_aci(static_cast<std::uint32_t>(rgb));
        return at->second;
    }
    std::int32_t linetype_of(const Properties& properties, const Context& context) const;
    Style style_of(const Properties& properties, const Context& context) const;

    // ---- geometry in an entity's coordinates, taken to the world by `to_world` ----
    double tolerance(const Affine& to_world) const;
    int chords(double radius, double sweep, const Affine& to_world) const;
    void arc(std::vector<Point3>& points, Point3 centre, Point3 x_axis, Point3 y_axis, double start, double sweep,
             const Affine& to_world, bool with_start) const;
    void bulge_arc(std::vector<Point3>& points, Point3 from, Point3 to, double bulge, const Affine& to_world) const;
    void path(const std::vector<Point3>& points, bool closed, const Affine& to_world, const Style& style);
    void dashed(const std::vector<Point3>& points, const Affine& to_world, const Style& style);
    // An outline and the holes in it, in world units.
    void fill(const std::vector<Polygon>& loops, std::uint8_t colour);
    void fill(const Polygon& world, std::uint8_t colour) { fill(std::vector<Polygon>{world}, colour); }
    Polygon to_plan(const std::vector<Point3>& points, const Affine& to_world) const;

    // ---- the entities ----
    void line(const Line& line, const Context& context);
    void point(const PointEntity& point, const Context& context);
    void circle(const Circle& circle, const Context& context);
    void arc_entity(const Arc& arc, const Context& context);
    void ellipse(const Ellipse& ellipse, const Context& context);
    void polyline(const Polyline& polyline, const Context& context);
    void wide_polyline(const Polyline& polyline, const std::vector<const Vertex*>& vertices, const Affine& to_world,
                       std::uint8_t colour);
    void mesh(const Polyline& polyline, const Affine& to_world, const Style& style);
    void spline(const SplineCurve& curve, const Affine& to_world, const Style& style, std::vector<Point3>* into = nullptr);
    void quad(const Quad& quad, EntityKind kind, const Context& context);
    void hatch(const Hatch& hatch, const Context& context);
    void text(const Text& text, const Context& context, std::string_view kind);
    void mtext(const MText& text, const Context& context);
    void insert(const Insert& insert, const Context& context);
    void block(std::uint32_t index, const Affine& placed, const Properties& properties, const Context& context);
    void leader(const Leader& leader, const Context& context);
    void ray(const Ray& ray, bool both_ways, const Context& context);

    // ---- the world to the screen ----
    void segment(Point2 from, Point2 to, std::uint8_t colour);
    // Lines from point to point in world units; a single point is a dot.
    void chain(const Polygon& plan, std::uint8_t colour);
    void extend(Point2 p) {
        // A non-finite point is skipped, so one NaN or infinite coordinate cannot make the extents
        // useless.
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
        low_ = {std::min(low_.x, p.x), std::min(low_.y, p.y)};
        high_ = {std::max(high_.x, p.x), std::max(high_.y, p.y)};
    }
    // The view's centre goes to the centre of the screen and y keeps its direction. With high_x_
    // 639, scale_ 2 and centre_.x 10, world x 10 lands on 319.5 and x 20 on 339.5.
    Point2 on_screen(Point2 p) const { return {(p.x - centre_.x) * scale_ + high_x_ / 2, (p.y - centre_.y) * scale_ + high_y_ / 2}; }
    std::optional<Failure> choose_view();

    const Drawing& drawing_;
    const PlotRequest& request_;
    std::vector<bool> layer_drawn_;
    // True during the extents pass: segment and fill then only widen low_ and high_, skip counts
    // nothing, style_of gives no dashes and chords uses MEASURE_CHORDS.
    bool measuring_ = true;
    // low_ starts at +infinity and high_ at -infinity, so the first point sets both, and
    // choose_view reads low_.x > high_.x as nothing measured.
    Point2 low_{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    Point2 high_{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    Point2 centre_;
    // Stays 1 until choose_view sets it from the view and the screen.
    double scale_ = 1;  // pixels a drawing unit
    // The largest pixel coordinate each way, width - 1 and height - 1; clipping and rounding keep
    // every vertex between 0 and these.
    double high_x_ = 0, high_y_ = 0;
    // Made only for the drawing pass, so segment and fill write to it only when not measuring.
    std::optional<SlideWriter> writer_;
    // Searched by block for a block that would insert itself, and its size is the nesting depth.
    std::vector<std::uint32_t> open_blocks_;  // the blocks being drawn, outermost first
    std::vector<SkippedKind> skipped_;
    std::size_t work_ = 0, work_cap_ = 0;
    // The first failure; once set, run, path, fill and the loops of several entities stop, and
    // plot returns it.
    std::optional<Failure> stop_;
    mutable std::unordered_map<std::int32_t, std::uint8_t> nearest_;  // true colours already matched
};

void Plotter::skip(std::string_view kind) {
    // Counting only in the drawing pass keeps each entity from being counted twice.
    if (measuring_) return;
    // Kinds are merged by name, so the list holds one entry per kind with its count.
    for (SkippedKind& seen : skipped_) {
        if (seen.name == kind) {
            ++seen.count;
            return;
        }
    }
    skipped_.push_back({std::string(kind), 1});
}

std::uint8_t Plotter::colour_of(const Properties& properties, const Context& context) const {
    // A true colour wins over the index colour, BYBLOCK and BYLAYER alike, matched to the nearest
    // palette entry.
    if (properties.true_colour >= 0) return nearest(properties.true_colour);
    int colour = properties.colour;
    // BYBLOCK takes the colour passed down from the enclosing INSERT, 7 in model space.
    if (colour == COLOUR_BYBLOCK) return context.colour;
    if (colour == COLOUR_BYLAYER) {
        std::uint32_t index = layer_of(properties, context);
        // A layer index outside the table gives colour 7.
        if (index >= drawing_.layers.size()) return 7;
        const Layer& layer = drawing_.layers[index];
        if (layer.true_colour >= 0) return nearest(layer.true_colour);
        colour = layer.colour;
    }
    colour = std::abs(colour);  // a layer switched off stores its colour negated
    // Anything outside 1 to 255 after the sign is dropped, such as 0 or 256, is drawn in colour 7.
    return colour >= 1 && colour <= 255 ? static_cast<std::uint8_t>(colour) : 7;
}

std::int32_t Plotter::linetype_of(const Properties& properties, const Context& context) const {
    // BYBLOCK takes the INSERT's linetype (-1, continuous, in model space); BYLAYER takes the
    // layer's, or -1 for an unknown layer.
    if (properties.linetype == LINETYPE_BYBLOCK) return context.linetype;
    if (properties.linetype == LINETYPE_BYLAYER) {
        std::uint32_t index = layer_of(properties, context);
        return index < drawing_.layers.size() ? drawing_.layers[index].linetype : -1;
    }
    return properties.linetype;
}

Style Plotter::style_of(const Properties& properties, const Context& context) const {
    Style style;
    style.colour = colour_of(properties, context);
    std::int32_t linetype = linetype_of(properties, context);
    // Dashes only when drawing, with an index inside the linetype table and a pattern that is not
    // empty; the pointer refers into drawing_'s own table.
    if (!measuring_ && linetype >= 0 && static_cast<std::size_t>(linetype) < drawing_.linetypes.size()) {
        const std::vector<double>& pattern = drawing_.linetypes[static_cast<std::size_t>(linetype)].pattern;
        if (!pattern.empty()) style.dashes = &pattern;
    }
    // Kept even for a continuous style; dashed applies its absolute value.
    style.dash_scale = drawing_.header.linetype_scale * properties.linetype_scale;
    return style;
}

// Half a pixel, in the units of the entity's coordinates.
double Plotter::tolerance(const Affine& to_world) const {
    // Half a pixel in world units, divided by the transform's stretch: at scale_ 2 and a stretch
    // of 4 it is 0.0625 entity units. A stretch of zero gives infinity, and chords then takes half
    // turns.
    double stretch = to_world.stretch();
    return stretch > 0 ? 0.5 / (scale_ * stretch) : std::numeric_limits<double>::infinity();
}

// Chords for an arc of `radius` and `sweep` radians: none strays more than half
// a pixel from the arc, and a whole turn has at least 8.
int Plotter::chords(double radius, double sweep, const Affine& to_world) const {
    // Sweeps of more than a turn count as one turn for the limits below.
    double turns = std::min(std::abs(sweep) / TAU, 1.0);
    // Measuring, a fixed count suffices: a quarter turn gets ceil(64 × 0.25) = 16 chords.
    if (measuring_) return std::max(1, static_cast<int>(std::ceil(MEASURE_CHORDS * turns)));
    double tolerance_here = tolerance(to_world);
    // A chord spanning angle step lies r(1 - cos(step/2)) from the arc at its middle; setting that
    // to the tolerance gives this step. Radius 100, tolerance 0.25: acos(0.9975) ≈ 0.0707, step ≈
    // 0.141, so a whole turn takes 45 chords. At or below the tolerance in radius, the step is
    // half a turn.
    double step = tolerance_here < radius ? 2 * std::acos(1 - tolerance_here / radius) : std::numbers::pi;
    double count = std::max(std::ceil(std::abs(sweep) / step), std::ceil(8 * turns));
    // Never fewer than one chord, nor more than MAX_CHORDS per turn plus one.
    return static_cast<int>(std::clamp(count, 1.0, MAX_CHORDS * turns + 1));
}

void Plotter::arc(std::vector<Point3>& points, Point3 centre, Point3 x_axis, Point3 y_axis, double start, double sweep,
                  const Affine& to_world, bool with_start) const {
    // The longer axis sets the count, so an ellipse gets the chords its larger radius needs.
    int count = chords(std::max(length(x_axis), length(y_axis)), sweep, to_world);
    // count + 1 points when with_start; without it, the first point is left out so a caller
    // appending to a path does not repeat its last point.
    for (int i = with_start ? 0 : 1; i <= count; ++i) {
        double angle = start + sweep * i / count;
        points.push_back(centre + x_axis * std::cos(angle) + y_axis * std::sin(angle));
    }
}

// The arc of a polyline segment whose bulge is tan(¼ of its angle), counter-clockwise
// when positive; the end point is added, the start is not.
void Plotter::bulge_arc(std::vector<Point3>& points, Point3 from, Point3 to, double bulge, const Affine& to_world) const {
    Point3 chord = to - from;
    // The centre's distance from the chord's middle along the chord's left normal, in chord
    // lengths. Bulge 1 (a half turn) gives 0: from (0,0) to (2,0) the centre is (1,0), the start
    // angle π and the sweep 4·atan(1) = π, passing through (1,-1). A bulge of 0 must not reach
    // here; callers test for it.
    double offset = (1 - bulge * bulge) / (4 * bulge);
    Point3 centre = (from + to) * 0.5 + Point3{-chord.y, chord.x, 0} * offset;
    // Measured in the plan only; the centre's z is the average of the two ends' z.
    double radius = length(Point3{from.x - centre.x, from.y - centre.y, 0});
    // A zero, NaN or infinite radius becomes a straight segment to the end.
    if (!(radius > 0) || !std::isfinite(radius)) {
        points.push_back(to);
        return;
    }
    double start = std::atan2(from.y - centre.y, from.x - centre.x);
    arc(points, centre, {radius, 0, 0}, {0, radius, 0}, start, 4 * std::atan(bulge), to_world, false);
    points.back() = to;  // the end exactly where the next segment starts
}

Polygon Plotter::to_plan(const std::vector<Point3>& points, const Affine& to_world) const {
    Polygon plan;
    plan.reserve(points.size());
    for (Point3 p : points) {
        // Each point is taken to the world and its z dropped: the plan view.
        Point3 world = to_world(p);
        plan.push_back({world.x, world.y});
    }
    return plan;
}

void Plotter::path(const std::vector<Point3>& points, bool closed, const Affine& to_world, const Style& style) {
    if (points.empty() || stop_) return;
    // Closing adds the first point at the end, only for three or more points not already closed;
    // the recursion then runs once with closed false.
    if (closed && points.size() > 2 && !(points.front() == points.back())) {
        std::vector<Point3> round = points;
        round.push_back(points.front());
        return path(round, false, to_world, style);
    }
    if (style.dashes) return dashed(points, to_world, style);
    // One unit of work per point; dashed counts its own.
    if (!count_work(points.size())) return;
    chain(to_plan(points, to_world), style.colour);
}

void Plotter::chain(const Polygon& plan, std::uint8_t colour) {
    // A single point is drawn as a segment from itself to itself, which segment writes as a dot.
    if (plan.size() == 1) return segment(plan[0], plan[0], colour);
    for (std::size_t i = 1; i < plan.size(); ++i) segment(plan[i - 1], plan[i], colour);
}

// Dashes, gaps and dots along a path, the pattern starting afresh at its first
// point and running on across its vertices. Continuous where the pattern has
// no length or would come out finer than a pixel or in too many dashes.
void Plotter::dashed(const std::vector<Point3>& points, const Affine& to_world, const Style& style) {
    const std::vector<double>& pattern = *style.dashes;
    double period = 0, total = 0;
    // The pattern's length in entity units: the absolute value of each element times the absolute
    // dash scale.
    for (double element : pattern) period += std::abs(element) * std::abs(style.dash_scale);
    // The path's length along its vertices.
    for (std::size_t i = 1; i < points.size(); ++i) total += length(points[i] - points[i - 1]);
    Style solid = style;
    solid.dashes = nullptr;
    // Solid when the pattern has no length, when one repeat is shorter than a pixel (twice half a
    // pixel), or when the path would take more than MAX_DASHES repeats.
    if (!(period > 0) || period < 2 * tolerance(to_world) || total / period > MAX_DASHES) return path(points, false, to_world, solid);
    // Counted ahead: the repeats the path needs times the elements per repeat, plus its vertices.
    if (!count_work(static_cast<std::size_t>(total / period) * pattern.size() + points.size())) return;

    std::size_t element = 0;
    // A positive element is a dash, a negative one a gap, a zero one a dot; `left` is how much of
    // the current element remains.
    double left = std::abs(pattern[0] * style.dash_scale);  // of the current element
    std::vector<Point3> piece;
    auto flush = [&] {
        // Neighbouring equal points are merged; a piece worn down to one point still draws as a
        // dot.
        piece.erase(std::unique(piece.begin(), piece.end()), piece.end());
        if (!piece.empty()) chain(to_plan(piece, to_world), style.colour);
        piece.clear();
    };
    auto next_element = [&] {
        element = (element + 1) % pattern.size();
        left = std::abs(pattern[element] * style.dash_scale);
    };
    // Starting inside a dash, the piece begins at the path's first point; starting in a gap,
    // nothing is collected.
    if (pattern[0] > 0) piece.push_back(points[0]);
    for (std::size_t i = 1; i < points.size(); ++i) {
        Point3 from = points[i - 1], to = points[i];
        double span = length(to - from), done = 0;
        // While the rest of this segment is longer than the current element has left, the element
        // ends inside the segment.
        while (span - done > left) {
            done += left;
            Point3 at = from + (to - from) * (done / span);
            // A dash ends here: its last point is added and the piece drawn.
            if (pattern[element] > 0) {
                piece.push_back(at);
                flush();
            } else if (pattern[element] == 0) {
                // A dot is drawn alone at the place it falls.
                piece = {at};
                flush();
            }
            next_element();
            // Entering a dash, a new piece starts where the last element ended.
            if (pattern[element] > 0) piece = {at};
        }
        // The element runs on into the next segment with what this one did not use. Pattern {0.5,
        // -0.25} along one unit: a dash to 0.5, a gap to 0.75, and a dash from 0.75 carried on
        // with 0.25 left.
        left -= span - done;
        // A dash in progress passes through the vertex, so the vertex joins the piece.
        if (pattern[element] > 0) piece.push_back(to);
    }
    // A dash still open at the path's end is drawn up to the end.
    if (pattern[element] > 0) flush();
}

void Plotter::fill(const std::vector<Polygon>& loops, std::uint8_t colour) {
    std::size_t corners = 0;
    for (const Polygon& loop : loops) corners += loop.size();
    // An outline of fewer than three points draws nothing; the work counted is every corner of
    // every loop.
    if (stop_ || loops.empty() || loops[0].size() < 3 || !count_work(corners)) return;
    if (measuring_) {
        // Holes lie inside the outline, so only the outline widens the extents.
        for (Point2 p : loops[0]) extend(p);
        return;
    }
    std::vector<Polygon> pieces;
    if (corners > MAX_EAR_CLIPPED || loops.size() > MAX_BRIDGED_HOLES + 1) {
        // Above the limits, trapezoids takes the outline and holes together.
        pieces = trapezoids(loops);
    } else {
        // Holes are bridged into a single outline, which split_polygon is asked to cut into pieces
        // of PIECE_VERTICES vertices.
        Polygon outline = loops.size() > 1 ? bridge_holes(loops[0], {loops.begin() + 1, loops.end()}) : loops[0];
        pieces = split_polygon(outline, PIECE_VERTICES);
    }
    if (!count_work(pieces.size())) return;
    for (const Polygon& piece : pieces) {
        // The piece cut to the screen, one edge after the other.
        Polygon clipped;
        for (Point2 p : piece) clipped.push_back(on_screen(p));
        // Clipped in turn against x ≥ 0, x ≤ high_x_, y ≥ 0 and y ≤ high_y_: edges 0 and 1 test x,
        // 2 and 3 test y, the even ones from below.
        const double limits[4] = {0, high_x_, 0, high_y_};
        for (int edge = 0; edge < 4 && !clipped.empty(); ++edge) {
            auto inside = [&](Point2 p) {
                double value = edge < 2 ? p.x : p.y;
                return edge % 2 == 0 ? value >= limits[edge] : value <= limits[edge];
            };
            Polygon kept;
            // Each edge of the piece keeps its start when inside, and where it crosses the limit
            // adds the crossing point.
            for (std::size_t i = 0; i < clipped.size(); ++i) {
                Point2 a = clipped[i], b = clipped[(i + 1) % clipped.size()];
                if (inside(a)) kept.push_back(a);
                if (inside(a) != inside(b)) {
                    double av = edge < 2 ? a.x : a.y, bv = edge < 2 ? b.x : b.y;
                    // Only reached when one end is inside and the other is not, so av and bv
                    // differ and t lies between 0 and 1.
                    double t = (limits[edge] - av) / (bv - av);
                    kept.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
                }
            }
            clipped = std::move(kept);
        }
        SlidePoint vertices[MAX_FILL_VERTICES];
        std::size_t count = 0;
        for (Point2 p : clipped) {
            // A vertex that is not finite drops the whole piece.
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
                count = 0;
                break;
            }
            // Rounded to whole pixels and clamped, so that rounding cannot push a vertex off the
            // screen.
            SlidePoint vertex{static_cast<std::int16_t>(std::lround(std::clamp(p.x, 0.0, high_x_))),
                              static_cast<std::int16_t>(std::lround(std::clamp(p.y, 0.0, high_y_)))};
            // Vertices that round to the same pixel as the one before are kept once.
            if (count == 0 || !(vertex == vertices[count - 1])) vertices[count++] = vertex;
        }
        while (count > 1 && vertices[0] == vertices[count - 1]) --count;
        if (count == 0) continue;
        // The colour is written before every piece drawn.
        writer_->colour(colour);
        if (count < 3) {
            // Worn down to a point or a line on this screen: drawn as one, since
            // readers refuse fills of fewer than three vertices.
            writer_->vector(vertices[0], vertices[count - 1]);
        } else {
            writer_->fill({vertices, count});
        }
    }
}

// A line in world units to the screen: cut where it leaves the screen
// (Liang–Barsky), never dropped whole while part of it shows.
void Plotter::segment(Point2 from, Point2 to, std::uint8_t colour) {
    // Measuring, both ends widen the extents whether or not the view will show them.
    if (measuring_) {
        extend(from);
        extend(to);
        return;
    }
    Point2 a = on_screen(from), b = on_screen(to);
    // A segment with a non-finite end on the screen is not drawn.
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return;
    // The segment is a + t (b - a) for t from enter to leave, starting as the whole of 0 to 1 and
    // narrowed at each screen edge.
    double dx = b.x - a.x, dy = b.y - a.y, enter = 0, leave = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x, high_x_ - a.x, a.y, high_y_ - a.y};
    for (int i = 0; i < 4; ++i) {
        // Parallel to an edge: wholly outside it when q is negative, otherwise that edge cuts
        // nothing.
        if (p[i] == 0) {
            if (q[i] < 0) return;
            continue;
        }
        double t = q[i] / p[i];
        // Where p is negative the line comes in across the edge, so the latest entering t counts;
        // otherwise it goes out, and the earliest leaving t counts.
        if (p[i] < 0) {
            enter = std::max(enter, t);
        } else {
            leave = std::min(leave, t);
        }
    }
    // Entering after leaving means the segment misses the screen.
    if (enter > leave) return;
    auto pixel = [&](double t, double limit, double start, double delta) {
        // Rounded and clamped to the screen, so rounding cannot leave the screen's pixels.
        return static_cast<std::int16_t>(std::lround(std::clamp(start + delta * t, 0.0, limit)));
    };
    SlidePoint start{pixel(enter, high_x_, a.x, dx), pixel(enter, high_y_, a.y, dy)};
    SlidePoint end{pixel(leave, high_x_, a.x, dx), pixel(leave, high_y_, a.y, dy)};
    writer_->colour(colour);
    writer_->vector(start, end);
    // The record count is checked after each vector; going past max_vectors stops the plot with a
    // failure.
    if (writer_->records() > request_.max_vectors && !stop_) {
        stop_ = fail(WORDED_FAILURE, request_.name + ": more than " + std::to_string(request_.max_vectors) +
                                         " vectors, more than one slide takes; choose a smaller view or fewer layers");
    }
}

// ---- entities ---------------------------------------------------------------

void Plotter::line(const Line& line, const Context& context) {
    // Two points in the entity's coordinates, taken to the world by the context's transform.
    path({line.start, line.end}, false, context.transform, style_of(line.properties, context));
}

void Plotter::point(const PointEntity& point, const Context& context) {
    // A style of colour alone, so a point is never dashed; a single point draws as a dot.
    path({point.position}, false, context.transform, {colour_of(point.properties, context)});
}

void Plotter::circle(const Circle& circle, const Context& context) {
    // A circle lies in its own object plane, so the extrusion's coordinate system comes before the
    // context's transform.
    Affine to_world = context.transform * object_system(circle.properties.extrusion);
    std::vector<Point3> points;
    arc(points, circle.centre, {circle.radius, 0, 0}, {0, circle.radius, 0}, 0, TAU, to_world, true);
    // The last point is set exactly on the first, so rounding in sin and cos cannot leave the
    // outline open.
    points.back() = points.front();
    path(points, false, to_world, style_of(circle.properties, context));
}

void Plotter::arc_entity(const Arc& arc_data, const Context& context) {
    Affine to_world = context.transform * object_system(arc_data.properties.extrusion);
    // The sweep is folded into (0, 360]: start 350 and end 10 give fmod(-340, 360) = -340, then
    // 20; equal angles give 360, a whole circle.
    double sweep = std::fmod(arc_data.end_angle - arc_data.start_angle, 360.0);
    if (sweep <= 0) sweep += 360;
    std::vector<Point3> points;
    arc(points, arc_data.centre, {arc_data.radius, 0, 0}, {0, arc_data.radius, 0}, arc_data.start_angle * DEGREE,
        sweep * DEGREE, to_world, true);
    path(points, false, to_world, style_of(arc_data.properties, context));
}

void Plotter::ellipse(const Ellipse& ellipse, const Context& context) {
    // The minor axis is the extrusion crossed with the major axis, its length the major axis's
    // times the ratio; the axes are in the context's coordinates, so no object system is applied.
    Point3 minor = unit(cross(unit(ellipse.properties.extrusion), ellipse.major_axis)) * (length(ellipse.major_axis) * ellipse.ratio);
    double sweep = std::fmod(ellipse.end_parameter - ellipse.start_parameter, TAU);
    // A sweep of zero or less is a whole turn more: parameters 0 and 2π give fmod 0, then 2π.
    if (sweep <= 1e-12) sweep += TAU;
    std::vector<Point3> points;
    arc(points, ellipse.centre, ellipse.major_axis, minor, ellipse.start_parameter, sweep, context.transform, true);
    path(points, false, context.transform, style_of(ellipse.properties, context));
}

void Plotter::polyline(const Polyline& polyline, const Context& context) {
    Style style = style_of(polyline.properties, context);
    // Polygon and polyface meshes draw their edges and never take widths or bulges.
    if (polyline.flags & (POLYLINE_MESH | POLYLINE_POLYFACE)) return mesh(polyline, context.transform, style);
    const bool three_d = (polyline.flags & POLYLINE_3D) != 0;
    // A 3D polyline's vertices are already in the context's coordinates; a 2D one lies in its
    // object plane.
    Affine to_world = three_d ? context.transform : context.transform * object_system(polyline.properties.extrusion);
    // A spline-fit polyline's frame is its control points, not its shape.
    std::vector<const Vertex*> vertices;
    bool wide = false;
    for (const Vertex& vertex : polyline.vertices) {
        if (vertex.flags & VERTEX_SPLINE_FRAME) continue;
        vertices.push_back(&vertex);
        wide = wide || vertex.start_width > 0 || vertex.end_width > 0;
    }
    // A polyline of only spline frame vertices draws nothing.
    if (vertices.empty()) return;
    const bool closed = (polyline.flags & POLYLINE_CLOSED) != 0;
    // Any width on any vertex sends the whole 2D polyline to wide_polyline, which fills instead of
    // using the linetype.
    if (wide && !three_d) return wide_polyline(polyline, vertices, to_world, style.colour);
    auto place = [&](const Vertex& vertex) {
        // A 2D polyline's vertices share its elevation.
        return three_d ? vertex.position : Point3{vertex.position.x, vertex.position.y, polyline.elevation};
    };
    // A linetype starts afresh at every vertex unless the polyline asks for it to run on.
    const bool dash_each_segment = style.dashes && !(polyline.flags & POLYLINE_LINETYPE_RUNS_ON);
    std::vector<Point3> points{place(*vertices[0])};
    // A closed polyline has one more segment, from the last vertex back to the first.
    const std::size_t segments = closed ? vertices.size() : vertices.size() - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        Point3 to = place(*vertices[(i + 1) % vertices.size()]);
        // Bulges are ignored for 3D polylines.
        double bulge = three_d ? 0 : vertices[i]->bulge;
        if (bulge != 0 && std::isfinite(bulge)) {
            // Each arc starts from the last point collected, where the previous segment ended.
            bulge_arc(points, points.back(), to, bulge, to_world);
        } else {
            points.push_back(to);
        }
        // One unit of work per segment, besides what path counts.
        if (!count_work()) return;
        if (dash_each_segment) {
            path(points, false, to_world, style);
            // Drawn segment by segment, each path starting the pattern again; the next segment
            // starts from this one's end.
            points = {to};
        }
    }
    if (!dash_each_segment) path(points, false, to_world, style);
}

// Segments with a width: each straight piece (or chord of an arc) a filled
// quadrilateral, its width going from the segment's start width to its end
// width, and the wedges between two pieces that meet at an angle filled too.
void Plotter::wide_polyline(const Polyline& polyline, const std::vector<const Vertex*>& vertices, const Affine& to_world,
                            std::uint8_t colour) {
    const bool closed = (polyline.flags & POLYLINE_CLOSED) != 0;
    const std::size_t segments = closed ? vertices.size() : vertices.size() - 1;
    // Empty at first and after a piece of no width, so no wedge is filled there.
    std::optional<std::pair<Point3, Point3>> last_end;  // the far corners of the piece before
    for (std::size_t i = 0; i < segments && !stop_; ++i) {
        const Vertex& from = *vertices[i];
        // Widths are used only for 2D polylines, so vertices take the elevation as their z.
        Point3 start{from.position.x, from.position.y, polyline.elevation};
        const Vertex& to_vertex = *vertices[(i + 1) % vertices.size()];
        Point3 end{to_vertex.position.x, to_vertex.position.y, polyline.elevation};
        std::vector<Point3> points{start};
        if (from.bulge != 0 && std::isfinite(from.bulge)) {
            bulge_arc(points, start, end, from.bulge, to_world);
        } else {
            points.push_back(end);
        }
        // Widths are shared out along the segment's length, the chords of an arc included.
        double along = 0, total = 0;
        for (std::size_t k = 1; k < points.size(); ++k) total += length(points[k] - points[k - 1]);
        for (std::size_t k = 1; k < points.size(); ++k) {
            Point3 a = points[k - 1], b = points[k];
            double piece = length(b - a);
            if (!(piece > 0)) continue;
            // A segment from width 0 to 2 made of two equal chords gets widths 0 to 1 on the first
            // and 1 to 2 on the second.
            double w0 = from.start_width + (from.end_width - from.start_width) * (total > 0 ? along / total : 0);
            along += piece;
            double w1 = from.start_width + (from.end_width - from.start_width) * (total > 0 ? along / total : 1);
            // The unit normal of the piece in the plan, pointing left of its direction.
            Point3 normal = Point3{-(b.y - a.y), b.x - a.x, 0} * (1 / piece);
            // The quadrilateral of the piece: start and end pushed left by half their widths, then
            // right, going round.
            std::vector<Point3> outline{a + normal * (w0 / 2), b + normal * (w1 / 2), b - normal * (w1 / 2),
                                        a - normal * (w0 / 2)};
            if (w0 > 0 || w1 > 0) {
                fill(to_plan(outline, to_world), colour);
                if (last_end) {
                    // Triangles from the joint to the previous piece's far corners and this one's
                    // near corners, on both sides, since which side opens depends on the way the
                    // polyline turns.
                    fill(to_plan({a, last_end->first, outline[0]}, to_world), colour);
                    fill(to_plan({a, last_end->second, outline[3]}, to_world), colour);
                }
                // This piece's far corners are what the next piece's wedges join.
                last_end = {outline[1], outline[2]};
            } else {
                // A piece of no width at either end is drawn as a line.
                path({a, b}, false, to_world, {colour});
                last_end.reset();
            }
        }
    }
}

// A polygon mesh as its rows and columns of edges; a polyface mesh as its
// faces' visible edges.
void Plotter::mesh(const Polyline& polyline, const Affine& to_world, const Style& style) {
    const std::vector<Vertex>& all = polyline.vertices;
    if (polyline.flags & POLYLINE_POLYFACE) {
        std::vector<Point3> corners;
        for (const Vertex& vertex : all) {
            // Vertices flagged VERTEX_MESH are the corners, numbered from 1 in the order they
            // come.
            if (vertex.flags & VERTEX_MESH) corners.push_back(vertex.position);
        }
        for (const Vertex& face : all) {
            // Faces are the polyface records that are not corners.
            if ((face.flags & VERTEX_MESH) || !(face.flags & VERTEX_POLYFACE)) continue;
            int used = 0;
            while (used < 4 && face.corners[used] != 0) ++used;
            for (int i = 0; i < used; ++i) {
                // A negative number hides the edge that starts at that corner; the edge's far end
                // takes the number's absolute value.
                int a = face.corners[i], b = std::abs(face.corners[(i + 1) % used]);
                if (a < 0) continue;  // a hidden edge
                // Corner numbers outside the list of corners draw nothing.
                if (a > static_cast<int>(corners.size()) || b < 1 || b > static_cast<int>(corners.size())) continue;
                path({corners[static_cast<std::size_t>(a - 1)], corners[static_cast<std::size_t>(b - 1)]}, false, to_world, style);
            }
        }
        return;
    }
    // Negative sizes count as zero.
    const std::size_t m = static_cast<std::size_t>(std::max<int>(polyline.mesh_m, 0));
    const std::size_t n = static_cast<std::size_t>(std::max<int>(polyline.mesh_n, 0));
    // With no rows or columns, or fewer vertices than m × n, nothing is drawn.
    if (m * n == 0 || m * n > all.size()) return;
    // Row by row: with n 4, row 2 and column 1 is vertex 2 × 4 + 1 = 9.
    auto at = [&](std::size_t row, std::size_t column) { return all[row * n + column].position; };
    for (std::size_t row = 0; row < m; ++row) {
        std::vector<Point3> points;
        for (std::size_t column = 0; column < n; ++column) points.push_back(at(row, column));
        // Rows close when POLYLINE_MESH_CLOSED_N is set; the columns below close when
        // POLYLINE_CLOSED is set.
        path(points, (polyline.flags & POLYLINE_MESH_CLOSED_N) != 0, to_world, style);
    }
    for (std::size_t column = 0; column < n; ++column) {
        std::vector<Point3> points;
        for (std::size_t row = 0; row < m; ++row) points.push_back(at(row, column));
        path(points, (polyline.flags & POLYLINE_CLOSED) != 0, to_world, style);
    }
}

// A B-spline by de Boor's algorithm, each knot span divided until no chord
// strays more than the tolerance from the curve. Knots that do not fit the
// control points are replaced by clamped uniform ones. With fit points only,
// the curve is drawn through them.
void Plotter::spline(const SplineCurve& curve, const Affine& to_world, const Style& style, std::vector<Point3>* into) {
    // A curve given only by three or more fit points is rebuilt as a curve through them and drawn
    // as that.
    if (curve.control_points.size() < 2 && curve.fit_points.size() >= 3) {
        return spline(through_fit_points(curve), to_world, style, into);
    }
    const std::vector<Point3>& control = curve.control_points;
    std::vector<Point3> points;
    if (control.size() < 2) {
        // With neither control points nor three fit points, the fit points are joined by straight
        // lines.
        points = curve.fit_points;
    } else {
        const std::size_t n = control.size();
        // The degree lies between 1 and one less than the control points: degree 3 with three
        // control points becomes 2.
        const std::size_t degree = std::clamp<std::size_t>(static_cast<std::size_t>(std::max<int>(curve.degree, 1)), 1, n - 1);
        std::vector<double> knots = curve.knots;
        // Knots are used only when there are n + degree + 1 of them, in order, with the curve's
        // domain from knots[degree] to knots[n] of some length.
        bool usable = knots.size() == n + degree + 1 && std::is_sorted(knots.begin(), knots.end()) &&
                      knots[n] > knots[degree];
        if (!usable) {
            knots.assign(n + degree + 1, 0);
            for (std::size_t i = 0; i < knots.size(); ++i) {
                // Clamped uniform knots: for n 4 and degree 2 they are 0, 0, 0, 1, 2, 2, 2.
                knots[i] = static_cast<double>(std::clamp(i, degree, n) - degree);
            }
        }
        // Weights are used only for a rational curve with one weight per control point.
        const bool weighted = curve.rational && curve.weights.size() == n;
        auto evaluate = [&](double t) {
            std::size_t span = degree;
            while (span + 1 < n && knots[span + 1] <= t) ++span;
            // Homogeneous points: x, y and z times the weight, and the weight itself. The table
            // holds 16 points, so p is at most 15.
            double d[16][4];
            const std::size_t p = std::min<std::size_t>(degree, 15);
            for (std::size_t j = 0; j <= p; ++j) {
                const Point3& c = control[span - p + j];
                double w = weighted ? curve.weights[span - p + j] : 1;
                d[j][0] = c.x * w;
                d[j][1] = c.y * w;
                d[j][2] = c.z * w;
                d[j][3] = w;
            }
            for (std::size_t r = 1; r <= p; ++r) {
                for (std::size_t j = p; j >= r; --j) {
                    double left = knots[j + span - p], right = knots[j + 1 + span - r];
                    // Coinciding knots give alpha 0 rather than a division by zero.
                    double alpha = right > left ? (t - left) / (right - left) : 0;
                    for (int k = 0; k < 4; ++k) d[j][k] = (1 - alpha) * d[j - 1][k] + alpha * d[j][k];
                }
            }
            // A zero weight divides by 1.
            double w = d[p][3] != 0 ? d[p][3] : 1;
            return Point3{d[p][0] / w, d[p][1] / w, d[p][2] / w};
        };
        // Measuring, a thousandth of the control points' spread is near enough.
        double tol = tolerance(to_world);
        if (measuring_) {
            Point3 low = control[0], high = control[0];
            for (Point3 c : control) {
                low = {std::min(low.x, c.x), std::min(low.y, c.y), std::min(low.z, c.z)};
                high = {std::max(high.x, c.x), std::max(high.y, c.y), std::max(high.z, c.z)};
            }
            // A thousandth of the diagonal of the control points' box.
            tol = length(high - low) / 1000;
        }
        // Depth-first halving of [t0, t1] while the curve's middle lies off the chord.
        auto divide = [&](auto&& self, double t0, Point3 p0, double t1, Point3 p1, int depth) -> void {
            double tm = (t0 + t1) / 2;
            Point3 pm = evaluate(tm);
            Point3 chord = p1 - p0;
            double chord_length = length(chord);
            // The middle point's distance from the line through the chord, or from p0 when the
            // chord has no length.
            double off = chord_length > 0 ? length(cross(pm - p0, chord)) / chord_length : length(pm - p0);
            // At most twelve halvings, so one start piece yields at most 4096 chords.
            if (depth < 12 && off > tol) {
                self(self, t0, p0, tm, pm, depth + 1);
                self(self, tm, pm, t1, p1, depth + 1);
            } else {
                // Each finished piece adds its middle and its end, the start already being the
                // last point.
                points.push_back(pm);
                points.push_back(p1);
            }
        };
        // The curve starts at the domain's first value.
        points.push_back(evaluate(knots[degree]));
        for (std::size_t span = degree; span < n && !stop_; ++span) {
            // Spans of no length are skipped.
            if (!(knots[span + 1] > knots[span])) continue;
            constexpr int START = 4;
            // Each span is first cut in four, so that a span whose middle happens to lie on its
            // chord is divided all the same.
            for (int i = 0; i < START; ++i) {
                double t0 = knots[span] + (knots[span + 1] - knots[span]) * i / START;
                double t1 = knots[span] + (knots[span + 1] - knots[span]) * (i + 1) / START;
                divide(divide, t0, points.back(), t1, evaluate(t1), 0);
            }
            // Work is counted per span, a sixteenth of the points collected so far plus one.
            if (!count_work(points.size() / 16 + 1)) return;
        }
    }
    if (into) {
        // Hatch boundaries take the points into their loop instead of drawing them.
        into->insert(into->end(), points.begin(), points.end());
    } else {
        // Only a closed curve drawn straight through its fit points is closed here; one with
        // control points closes through those.
        path(points, curve.closed && !curve.periodic && control.size() < 2, to_world, style);
    }
}

// A curve through fit points: one cubic piece between each two, its tangent at
// each point the difference of its neighbours over the chords between them (or
// the given end tangents), written as the control points of a B-spline whose
// inner knots are threefold, so that every piece is its own Bézier curve.
SplineCurve through_fit_points(const SplineCurve& fitted) {
    const std::vector<Point3>& fit = fitted.fit_points;
    const std::size_t n = fit.size();
    // A periodic curve is drawn closed as well.
    const bool closed = fitted.closed || fitted.periodic;
    auto at = [&](std::ptrdiff_t i) {
        auto count = static_cast<std::ptrdiff_t>(n);
        // Closed, indices wrap round: at(-1) is the last point. Open, they stop at the ends, so an
        // open end's neighbour on the outside is itself.
        return closed ? fit[static_cast<std::size_t>(((i % count) + count) % count)] : fit[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(i, 0, count - 1))];
    };
    auto tangent = [&](std::ptrdiff_t i) {
        // Given end tangents are used at the ends of an open curve; zero ones are not.
        if (!closed && i == 0 && length(fitted.start_tangent) > 0) return unit(fitted.start_tangent);
        if (!closed && i == static_cast<std::ptrdiff_t>(n) - 1 && length(fitted.end_tangent) > 0) return unit(fitted.end_tangent);
        Point3 before = at(i - 1), after = at(i + 1);
        double span = length(at(i) - before) + length(after - at(i));
        // Neighbours at the same place give a zero tangent, and the inner control points then sit
        // on the fit points.
        return span > 0 ? (after - before) * (1 / span) : Point3{};
    };
    SplineCurve curve;
    curve.degree = 3;
    // A closed curve has one more piece, back from the last point to the first.
    const std::size_t pieces = closed ? n : n - 1;
    curve.control_points.push_back(fit[0]);
    curve.knots = {0, 0, 0, 0};
    for (std::size_t i = 0; i < pieces; ++i) {
        auto index = static_cast<std::ptrdiff_t>(i);
        Point3 from = at(index), to = at(index + 1);
        // The inner control points stand a third of the chord from each end along the tangents.
        double chord = length(to - from) / 3;
        curve.control_points.push_back(from + tangent(index) * chord);
        curve.control_points.push_back(to - tangent(index + 1) * chord);
        curve.control_points.push_back(to);
        double knot = static_cast<double>(i + 1);
        // Each piece ends on a threefold knot, which with the end point as control point makes the
        // pieces meet at the fit points.
        curve.knots.insert(curve.knots.end(), {knot, knot, knot});
    }
    // The last knot, added once more, makes the end fourfold. Three open fit points give seven
    // control points and knots 0,0,0,0,1,1,1,2,2,2,2: n + degree + 1 = 11.
    curve.knots.push_back(static_cast<double>(pieces));
    return curve;
}

void Plotter::quad(const Quad& quad, EntityKind kind, const Context& context) {
    Style style = style_of(quad.properties, context);
    const Point3* c = quad.corners;
    // A 3D face's corners are in the context's coordinates; each edge is drawn unless its bit in
    // hidden_edges is set.
    if (kind == EntityKind::Face) {
        for (int i = 0; i < 4; ++i) {
            if (quad.hidden_edges & (1 << i)) continue;
            path({c[i], c[(i + 1) % 4]}, false, context.transform, style);
        }
        return;
    }
    // Solids and traces list their corners 1, 2, 4, 3 round the outline.
    Affine to_world = context.transform * object_system(quad.properties.extrusion);
    std::vector<Point3> outline{c[0], c[1], c[3], c[2]};
    // Solids and traces are filled when the header asks for fill, otherwise outlined.
    if (drawing_.header.fill) {
        fill(to_plan(outline, to_world), style.colour);
    } else {
        path(outline, true, to_world, style);
    }
}

// A hatch's boundary loops in its plane; then a solid fill (islands as holes:
// loops inside an odd number of others) or its pattern's lines cut at the boundary.
void Plotter::hatch(const Hatch& hatch, const Context& context) {
    Affine to_world = context.transform * object_system(hatch.properties.extrusion);
    std::uint8_t colour = colour_of(hatch.properties, context);
    std::vector<std::vector<Point3>> loops;
    for (const HatchPath& boundary : hatch.paths) {
        std::vector<Point3> loop;
        // A polyline boundary with bulges, drawn at the hatch's elevation.
        if (boundary.flags & HATCH_PATH_POLYLINE) {
            const auto& vertices = boundary.polyline;
            if (vertices.empty()) continue;
            loop.push_back(in_space(vertices[0].position, hatch.elevation));
            for (std::size_t i = 0; i < vertices.size(); ++i) {
                // An open boundary stops before the segment back to its first vertex.
                if (i + 1 == vertices.size() && !boundary.closed) break;
                Point3 to = in_space(vertices[(i + 1) % vertices.size()].position, hatch.elevation);
                if (vertices[i].bulge != 0 && std::isfinite(vertices[i].bulge)) {
                    bulge_arc(loop, loop.back(), to, vertices[i].bulge, to_world);
                } else {
                    loop.push_back(to);
                }
            }
        }
        for (const HatchEdge& edge : boundary.edges) {
            switch (edge.kind) {
                case HatchEdgeKind::Line:
                    loop.push_back(in_space(edge.start, hatch.elevation));
                    loop.push_back(in_space(edge.end, hatch.elevation));
                    break;
                case HatchEdgeKind::Arc:
                case HatchEdgeKind::Ellipse: {
                    Point3 centre = in_space(edge.centre, hatch.elevation);
                    // Circular arcs use the radius for both axes.
                    Point3 major{edge.radius, 0, 0}, minor{0, edge.radius, 0};
                    if (edge.kind == HatchEdgeKind::Ellipse) {
                        major = in_space(edge.major_axis);
                        // For an ellipse, radius holds the ratio of minor to major axis, the minor
                        // axis standing at right angles to the major.
                        minor = Point3{-major.y, major.x, 0} * edge.radius;
                    }
                    // A clockwise edge's angles are stored measured clockwise: as
                    // counter-clockwise angles its span runs from -end to -start.
                    double start = edge.start_angle * DEGREE, end = edge.end_angle * DEGREE;
                    // Clockwise 30 to 90 becomes -90 to -30.
                    if (!edge.counterclockwise) {
                        std::swap(start, end);
                        start = -start;
                        end = -end;
                    }
                    if (edge.kind == HatchEdgeKind::Ellipse && edge.radius > 0) {
                        // An ellipse edge's angles are true angles: to the parameters of its points.
                        start = std::atan2(std::sin(start) / edge.radius, std::cos(start));
                        end = std::atan2(std::sin(end) / edge.radius, std::cos(end));
                    }
                    double sweep = std::fmod(end - start, TAU);
                    // A sweep of zero or less is a whole turn more.
                    if (sweep <= 1e-12) sweep += TAU;
                    if (!edge.counterclockwise) {
                        // Drawn counter-clockwise, then walked from the end back.
                        std::vector<Point3> piece;
                        arc(piece, centre, major, minor, start, sweep, to_world, true);
                        loop.insert(loop.end(), piece.rbegin(), piece.rend());
                    } else {
                        arc(loop, centre, major, minor, start, sweep, to_world, true);
                    }
                    break;
                }
                case HatchEdgeKind::Spline:
                    // An index beyond the boundary's splines adds nothing.
                    if (edge.spline < boundary.splines.size()) {
                        SplineCurve curve = boundary.splines[edge.spline];
                        // Spline boundaries are set to the elevation before being collected.
                        for (Point3& p : curve.control_points) p.z = hatch.elevation;
                        for (Point3& p : curve.fit_points) p.z = hatch.elevation;
                        spline(curve, to_world, {}, &loop);
                    }
                    break;
            }
        }
        // A loop of fewer than three points is dropped.
        if (loop.size() >= 3) loops.push_back(std::move(loop));
    }
    // One unit of work per loop.
    if (loops.empty() || !count_work(loops.size())) return;

    std::vector<Polygon> plans;
    for (const auto& loop : loops) plans.push_back(to_plan(loop, to_world));
    if (measuring_) {
        // Measuring, every loop widens the extents.
        for (const Polygon& plan : plans) {
            for (Point2 p : plan) extend(p);
        }
        return;
    }
    // How deep each loop lies among the others.
    std::vector<int> depth(plans.size(), 0);
    for (std::size_t i = 0; i < plans.size(); ++i) {
        for (std::size_t j = 0; j < plans.size(); ++j) {
            // A loop's depth is how many other loops hold its first point.
            if (i != j && point_in_polygon(plans[i][0], plans[j])) ++depth[i];
        }
    }
    if (hatch.style == 2) {  // islands ignored: only the outermost loops count
        // Erased from the back, so the indices still to visit stay valid; plans, loops and depth
        // stay in step.
        for (std::size_t i = plans.size(); i-- > 0;) {
            if (depth[i] != 0) {
                plans.erase(plans.begin() + static_cast<std::ptrdiff_t>(i));
                loops.erase(loops.begin() + static_cast<std::ptrdiff_t>(i));
                depth.erase(depth.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
    // A pattern whose lines would lie closer than a pixel shows as a solid fill.
    bool solid = hatch.solid;
    const double stretch = to_world.stretch();
    for (const PatternLine& family : hatch.pattern_lines) {
        // The distance between neighbouring lines of the family: the offset's part across the
        // lines' direction.
        double across = std::abs(family.offset.y * std::cos(family.angle * DEGREE) - family.offset.x * std::sin(family.angle * DEGREE));
        // Offset (0, 0.1) at angle 0 gives 0.1 units; with stretch 1 and scale_ 5 that is half a
        // pixel, so the hatch is filled solid.
        solid = solid || across * stretch * scale_ < 1;
    }
    if (solid) {
        for (std::size_t i = 0; i < plans.size(); ++i) {
            // Loops at odd depth are holes; each loop at even depth is filled with the loops one
            // deeper inside it as holes, so an island in an island is filled again.
            if (depth[i] % 2) continue;
            std::vector<Polygon> outline_and_holes{plans[i]};
            for (std::size_t j = 0; j < plans.size(); ++j) {
                if (depth[j] == depth[i] + 1 && point_in_polygon(plans[j][0], plans[i])) outline_and_holes.push_back(plans[j]);
            }
            fill(outline_and_holes, colour);
        }
        return;
    }

    // Only its colour is used: the pattern's own dashes take the place of a linetype.
    Style style = style_of(hatch.properties, context);
    for (const PatternLine& family : hatch.pattern_lines) {
        Point3 along{std::cos(family.angle * DEGREE), std::sin(family.angle * DEGREE), 0};
        Point3 across{-along.y, along.x, 0};
        // The family's spacing, signed, across its lines.
        double spacing = family.offset.x * across.x + family.offset.y * across.y;
        if (!(std::abs(spacing) > 0)) continue;
        double low = std::numeric_limits<double>::infinity(), high = -low;
        for (const auto& loop : loops) {
            for (Point3 p : loop) {
                // Each boundary point's distance from the base line, in spacings, so lines
                // ceil(low) to high cover the boundary.
                double distance = ((p.x - family.base.x) * across.x + (p.y - family.base.y) * across.y) / spacing;
                low = std::min(low, distance);
                high = std::max(high, distance);
            }
        }
        // Not below the limit, or not a number, skips the family.
        if (!(high - low < MAX_PATTERN_LINES)) continue;  // only when the plane stands on edge
        for (double k = std::ceil(low); k <= high && !stop_; ++k) {
            // Line k starts k offsets from the base, the offset moving it along as well as across.
            Point3 origin{family.base.x + family.offset.x * k, family.base.y + family.offset.y * k, hatch.elevation};
            // Where the line crosses the boundary, in units along it from its origin.
            std::vector<double> crossings;
            for (const auto& loop : loops) {
                for (std::size_t i = 0; i < loop.size(); ++i) {
                    Point3 a = loop[i], b = loop[(i + 1) % loop.size()];
                    double da = (a.x - origin.x) * across.x + (a.y - origin.y) * across.y;
                    double db = (b.x - origin.x) * across.x + (b.y - origin.y) * across.y;
                    // A boundary edge crosses the line when its ends lie on different sides; an
                    // end exactly on the line counts with those below.
                    if ((da > 0) == (db > 0)) continue;
                    Point3 at = a + (b - a) * (da / (da - db));
                    // Where it crosses, as a distance along the line from its origin.
                    crossings.push_back((at.x - origin.x) * along.x + (at.y - origin.y) * along.y);
                }
            }
            if (!count_work(crossings.size() + 1)) return;
            std::sort(crossings.begin(), crossings.end());
            // Sorted crossings pair up, even-odd: the first and second enter and leave the hatched
            // area, the third and fourth again.
            for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
                double from = crossings[i], to = crossings[i + 1];
                auto at = [&](double t) { return origin + along * t; };
                double period = 0;
                for (double dash : family.dashes) period += std::abs(dash);
                // Solid when the family has no dashes, its pattern is shorter than a pixel, or the
                // stretch would take more than MAX_DASHES / 100 repeats.
                if (family.dashes.empty() || !(period * stretch * scale_ >= 1) || (to - from) / period > MAX_DASHES / 100) {
                    path({at(from), at(to)}, false, to_world, {style.colour});
                    continue;
                }
                // The dashes start at the line's origin (which the offset has already moved along).
                double t = std::floor(from / period) * period;
                for (; t < to && !stop_; t += period) {
                    double s = t;
                    for (double dash : family.dashes) {
                        double e = s + std::abs(dash);
                        // A dash shows where it overlaps from–to, a dot only when it lies inside,
                        // a gap never.
                        bool shows = dash > 0 ? e > from && s < to : dash == 0 && s >= from && s <= to;
                        // Each dash is cut to the part inside the boundary.
                        if (shows) path({at(std::max(s, from)), at(std::min(e, to))}, false, to_world, {style.colour});
                        s = e;
                    }
                }
            }
        }
    }
}

void Plotter::text(const Text& text, const Context& context, std::string_view kind) {
    Affine to_world = context.transform * object_system(text.properties.extrusion);
    // An index beyond the style table means no style.
    const TextStyle* style = text.style < drawing_.styles.size() ? &drawing_.styles[text.style] : nullptr;
    TextPlacement placement;
    placement.text = text.text;
    // Left on the baseline stands at the first point; aligned and fit texts run from
    // the first to the second; every other alignment stands at the second.
    bool aligned = text.has_alignment && (text.horizontal != 0 || text.vertical != 0);
    // Horizontal alignments 3 and 5 are the ones placed between the two points.
    bool between = text.horizontal == 3 || text.horizontal == 5;
    Point3 at = aligned && !between ? text.alignment : text.position;
    placement.insertion = {at.x, at.y};
    placement.second = between ? Point2{text.alignment.x, text.alignment.y} : placement.insertion;
    // Bit 2 of generation mirrors the text backwards, bit 4 upside down.
    placement.backwards = (text.generation & 2) != 0;
    placement.upside_down = (text.generation & 4) != 0;
    // Without a height of its own the style's is used, and without a style the height is 0.
    placement.height = text.height > 0 ? text.height : (style ? style->height : 0);
    placement.rotation = text.rotation;
    placement.width_factor = text.width_factor;
    placement.oblique = text.oblique;
    placement.horizontal = text.horizontal;
    placement.vertical = text.vertical;
    std::uint8_t colour = colour_of(text.properties, context);
    // stroke_text calls back with each stroke in the plan; they are lifted to the insertion
    // point's height and drawn through the entity's object system.
    bool drew = stroke_text(placement, [&](Point2 from, Point2 to) {
        path({in_space(from, at.z), in_space(to, at.z)}, false, to_world, {colour});
    });
    // A false result from stroke_text counts the entity under `kind` in the skipped list.
    if (!drew) skip(kind);
}

void Plotter::mtext(const MText& text, const Context& context) {
    Point3 normal = unit(text.properties.extrusion);
    Point3 x_axis;
    // A given direction sets the x axis; otherwise the rotation is turned within the object plane
    // of the normal.
    if (text.has_direction && length(text.x_direction) > 0) {
        x_axis = unit(text.x_direction);
    } else {
        Affine plane = object_system(normal);
        x_axis = plane(Point3{std::cos(text.rotation * DEGREE), std::sin(text.rotation * DEGREE), 0});
    }
    // Strokes are placed in the text's own plane, the origin at its position.
    Affine to_world = context.transform * Affine::columns(x_axis, unit(cross(normal, x_axis)), normal, text.position);
    TextPlacement placement;
    placement.text = text.text;
    placement.height = text.height;
    placement.multiline = true;
    // Attachments 1 to 9 run across rows from the top left: 1 gives horizontal 0 and vertical 3, 5
    // gives 1 and 2, 9 gives 2 and 1. Values outside are clamped.
    int attachment = std::clamp<int>(text.attachment, 1, 9) - 1;
    placement.horizontal = static_cast<std::int16_t>(attachment % 3);
    placement.vertical = static_cast<std::int16_t>(3 - attachment / 3);
    placement.box_width = text.width;
    placement.line_spacing = text.line_spacing;
    std::uint8_t colour = colour_of(text.properties, context);
    bool drew = stroke_text(placement, [&](Point2 from, Point2 to) {
        path({in_space(from), in_space(to)}, false, to_world, {colour});
    });
    if (!drew) skip("MTEXT");
}

void Plotter::block(std::uint32_t index, const Affine& placed, const Properties& properties, const Context& context) {
    if (index >= drawing_.blocks.size()) return;
    const Block& block = drawing_.blocks[index];
    // A block already open would insert itself without end, so the plot fails.
    if (std::find(open_blocks_.begin(), open_blocks_.end(), index) != open_blocks_.end()) {
        stop_ = fail(WORDED_FAILURE, request_.name + ": block " + block.name + " inserts itself");
        return;
    }
    if (open_blocks_.size() >= MAX_BLOCK_DEPTH) {
        stop_ = fail(WORDED_FAILURE, request_.name + ": blocks nested more than " + std::to_string(MAX_BLOCK_DEPTH) + " deep");
        return;
    }
    // Layer, colour and linetype are resolved through the INSERT, so BYBLOCK and layer-0 entities
    // inside take what it resolves to.
    Context inner;
    inner.transform = placed;
    inner.in_block = true;
    inner.layer = layer_of(properties, context);
    inner.colour = colour_of(properties, context);
    inner.linetype = linetype_of(properties, context);
    // Pushed and popped around the run, so the list always holds the blocks between model space
    // and here.
    open_blocks_.push_back(index);
    run(block.entities, inner);
    open_blocks_.pop_back();
}

// A block at the insertion point, scaled, turned, and repeated in rows and
// columns along the turned axes; its base point goes to the insertion point.
void Plotter::insert(const Insert& insert, const Context& context) {
    std::uint32_t layer = layer_of(insert.properties, context);
    // A frozen layer hides the INSERT with its attributes; an invisible INSERT was already left
    // out by entity.
    if (layer < drawing_.layers.size() && drawing_.layers[layer].frozen) return;
    // An INSERT of an unknown block draws nothing, not even its attributes.
    if (insert.block >= drawing_.blocks.size()) return;
    // Object system, then the move to the insertion point, then the rotation: the block is turned
    // about the insertion point within the INSERT's plane.
    Affine placed = context.transform * object_system(insert.properties.extrusion) * Affine::translation(insert.position) *
                    Affine::rotation(insert.rotation);
    // The base point moves to the origin, then the scale applies. Base (10,0,0), scale 2, position
    // (100,0,0), no rotation: block point (11,0,0) goes to (1,0,0), (2,0,0), then (102,0,0).
    Affine own = Affine::scaling(insert.scale) * Affine::translation(drawing_.blocks[insert.block].base * -1);
    const int rows = std::max<int>(insert.rows, 1), columns = std::max<int>(insert.columns, 1);
    for (int row = 0; row < rows && !stop_; ++row) {
        for (int column = 0; column < columns && !stop_; ++column) {
            // One unit of work per cell, so a huge array stops on the work cap.
            if (!count_work()) return;
            // Spacing sits between the rotation and the scale: cells step along the turned axes in
            // unscaled units.
            Affine cell = placed * Affine::translation({column * insert.column_spacing, row * insert.row_spacing, 0}) * own;
            block(insert.block, cell, insert.properties, context);
        }
    }
    // Attributes stand where they were placed, in the world of the INSERT.
    for (const Text& attribute : insert.attributes) {
        // Attributes with bit 1 of their flags set, or on a layer not drawn, are left out.
        if (attribute.attribute_flags & 1 || !drawn(attribute.properties, context)) continue;
        // Drawn with the INSERT's own context, not the block's transform.
        text(attribute, context, "ATTRIB");
    }
}

void Plotter::leader(const Leader& leader, const Context& context) {
    // The vertices are in the context's coordinates; no object system is applied.
    path(leader.vertices, false, context.transform, style_of(leader.properties, context));
}

// A ray from its start, an xline both ways: as far as it takes to leave the view.
// Measuring, only the start counts.
void Plotter::ray(const Ray& ray, bool both_ways, const Context& context) {
    std::uint8_t colour = colour_of(ray.properties, context);
    // The direction is taken through the transform by mapping start + direction, so scaling and
    // turning in blocks apply to it.
    Point3 start = context.transform(ray.start), ahead = context.transform(ray.start + ray.direction);
    Point2 from{start.x, start.y};
    // Measuring, a ray's endless extent would make every view infinite, so only its start counts.
    if (measuring_) return segment(from, from, colour);
    Point2 direction{ahead.x - start.x, ahead.y - start.y};
    double step = std::hypot(direction.x, direction.y);
    // A direction of no length draws a dot at the start.
    if (!(step > 0)) return segment(from, from, colour);
    // Far enough to leave the view whichever way it points: the start's distance from the view's
    // centre plus the screen's diagonal in world units, in steps. A start 100 from the centre, a
    // diagonal of 800 pixels at scale 4 and a step of 1 give a reach of 300.
    double reach = (std::hypot(from.x - centre_.x, from.y - centre_.y) + std::hypot(high_x_, high_y_) / scale_) / step;
    Point2 far{from.x + direction.x * reach, from.y + direction.y * reach};
    // An xline goes as far back as forward; a ray stops at its start.
    Point2 back = both_ways ? Point2{from.x - direction.x * reach, from.y - direction.y * reach} : from;
    segment(back, far, colour);
}

void Plotter::entity(EntityRef ref, const Context& context) {
    const EntityStore& store = drawing_.store;
    visit_entity(store, ref, [&](const auto& item) {
        // An INSERT's own layer hides only what it passes on to its block's layer-0 entities.
        if (ref.kind == EntityKind::Insert ? item.properties.invisible : !drawn(item.properties, context)) return;
        using Kind = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<Kind, Line>) {
            line(item, context);
        } else if constexpr (std::is_same_v<Kind, PointEntity>) {
            point(item, context);
        } else if constexpr (std::is_same_v<Kind, Circle>) {
            circle(item, context);
        } else if constexpr (std::is_same_v<Kind, Arc>) {
            arc_entity(item, context);
        } else if constexpr (std::is_same_v<Kind, Ellipse>) {
            ellipse(item, context);
        } else if constexpr (std::is_same_v<Kind, Polyline>) {
            polyline(item, context);
        } else if constexpr (std::is_same_v<Kind, Spline>) {
            // Spline points are in the context's coordinates; no object system is applied.
            spline(item.curve, context.transform, style_of(item.properties, context));
        } else if constexpr (std::is_same_v<Kind, Quad>) {
            quad(item, ref.kind, context);
        } else if constexpr (std::is_same_v<Kind, Hatch>) {
            hatch(item, context);
        } else if constexpr (std::is_same_v<Kind, Text>) {
            // An attribute definition shows its tag in model space, nothing in a block.
            if (ref.kind == EntityKind::Text) {
                text(item, context, "TEXT");
            } else if (!context.in_block) {
                Text tag = item;
                tag.text = item.tag;
                text(tag, context, "ATTDEF");
            }
        } else if constexpr (std::is_same_v<Kind, MText>) {
            mtext(item, context);
        } else if constexpr (std::is_same_v<Kind, Insert>) {
            insert(item, context);
        } else if constexpr (std::is_same_v<Kind, Dimension>) {
            if (item.has_block) {
                // A dimension is drawn through its block with the context's transform alone: the
                // block carries its own placement.
                block(item.block, context.transform, item.properties, context);
            } else {
                skip("DIMENSION");
            }
        } else if constexpr (std::is_same_v<Kind, Leader>) {
            leader(item, context);
        } else {
            // The kinds left over are the ray and the xline.
            ray(item, ref.kind == EntityKind::XLine, context);
        }
    });
}

void Plotter::run(const EntityList& list, const Context& context) {
    for (EntityRef ref : list) {
        // One unit of work per entity, besides the work the entity counts.
        if (stop_ || !count_work()) return;
        entity(ref, context);
    }
}

std::optional<Failure> Plotter::choose_view() {
    auto refuse = [&](const std::string& why) { return fail(WORDED_FAILURE, request_.name + ": " + why); };
    Point2 low, high;
    const PlotView& view = request_.view;
    switch (view.kind) {
        case PlotViewKind::Extents: {
            // The measuring pass, with a default context: identity transform, not in a block.
            run(drawing_.entities, {});
            if (stop_) return stop_;
            // Nothing measured leaves low_ at +infinity, and the comparison fails.
            if (!(low_.x <= high_.x)) return fail(WORDED_FAILURE, "nothing to draw in " + request_.name);
            double width = high_.x - low_.x, height = high_.y - low_.y;
            // A margin of a fortieth of the larger side is added all round.
            double margin = std::max(width, height) / 40;
            // A single point has no size: a point at (80, 0) gets a margin of 2, a view 4 units
            // each way; near the origin the margin is at least 1/40.
            if (!(margin > 0)) margin = std::max({std::abs(low_.x), std::abs(low_.y), 1.0}) / 40;
            low = {low_.x - margin, low_.y - margin};
            high = {high_.x + margin, high_.y + margin};
            break;
        }
        case PlotViewKind::Named: {
            auto found = std::find_if(drawing_.views.begin(), drawing_.views.end(),
                                      [&](const NamedView& v) { return upper_ascii(v.name) == upper_ascii(view.name); });
            if (found == drawing_.views.end()) return refuse("no view named " + view.name);
            low = {found->centre.x - found->width / 2, found->centre.y - found->height / 2};
            high = {found->centre.x + found->width / 2, found->centre.y + found->height / 2};
            break;
        }
        case PlotViewKind::Active: {
            auto found = std::find_if(drawing_.viewports.begin(), drawing_.viewports.end(),
                                      [](const Viewport& v) { return upper_ascii(v.name) == "*ACTIVE"; });
            if (found == drawing_.viewports.end()) return refuse("no active viewport");
            // The viewport keeps its height and aspect; the width follows from them.
            double width = found->height * found->aspect;
            low = {found->centre.x - width / 2, found->centre.y - found->height / 2};
            high = {found->centre.x + width / 2, found->centre.y + found->height / 2};
            break;
        }
        case PlotViewKind::Window:
            // The corners may come in any order.
            low = {std::min(view.corner.x, view.other.x), std::min(view.corner.y, view.other.y)};
            high = {std::max(view.corner.x, view.other.x), std::max(view.corner.y, view.other.y)};
            break;
    }
    double width = high.x - low.x, height = high.y - low.y;
    // A view of no width or height, or of NaN size, is refused.
    if (!(width > 0 && height > 0)) return refuse("the view has no size");
    // The smaller scale fits both ways and leaves room on the other. On a 640 × 480 screen (639 ×
    // 479), a view 100 × 50 gives min(6.39, 9.58) = 6.39 pixels a unit.
    scale_ = std::min(high_x_ / width, high_y_ / height);
    centre_ = {low.x + width / 2, low.y + height / 2};
    // Huge coordinates can make the width, centre or scale infinite or zero even when the corners
    // are finite.
    if (!std::isfinite(width) || !std::isfinite(height) || !std::isfinite(centre_.x) || !std::isfinite(centre_.y) ||
        !(scale_ > 0) || !std::isfinite(scale_)) {
        return refuse("the view is too large or too small to draw");
    }
    return std::nullopt;
}

Result<PlottedSlide> Plotter::plot() {
    const int width = request_.width, height = request_.height;
    // Both sides between MIN_SCREEN and MAX_SCREEN.
    if (width < MIN_SCREEN || width > MAX_SCREEN || height < MIN_SCREEN || height > MAX_SCREEN) {
        return fail(WORDED_FAILURE, request_.name + ": a slide is 2 to 32767 pixels each way, not " + std::to_string(width) +
                                        "x" + std::to_string(height));
    }
    // The header keeps high x ÷ high y in 32 bits as ten-millionths.
    constexpr double MAX_ASPECT = 4294967295.0 / 1e7;
    // Compared as high x over high y and the other way round: 32767 × 2 gives 32766, above about
    // 429, and is refused.
    if (double(width - 1) / (height - 1) > MAX_ASPECT || double(height - 1) / (width - 1) > MAX_ASPECT) {
        return fail(WORDED_FAILURE, request_.name + ": a slide's width is at most 429 times its height and the other way round, not " +
                                        std::to_string(width) + "x" + std::to_string(height));
    }
    high_x_ = width - 1;
    high_y_ = height - 1;
    // The view is chosen before the drawing pass; for extents this runs the measuring pass.
    if (auto refused = choose_view()) return *refused;
    measuring_ = false;
    // Drawing starts its work count afresh, so measuring does not use up its cap.
    work_ = 0;
    writer_.emplace(width, height);
    run(drawing_.entities, {});
    if (stop_) return *stop_;
    PlottedSlide slide;
    slide.records = writer_->records();
    slide.bytes = writer_->finish();
    // The drawing's own skipped kinds come first; kinds skipped here add to an entry of the same
    // name or follow it.
    slide.skipped = drawing_.skipped;
    for (SkippedKind& kind : skipped_) {
        auto same = std::find_if(slide.skipped.begin(), slide.skipped.end(), [&](const SkippedKind& k) { return k.name == kind.name; });
        if (same != slide.skipped.end()) {
            same->count += kind.count;
        } else {
            slide.skipped.push_back(std::move(kind));
        }
    }
    return slide;
}

}  // namespace

// A new Plotter per call, so no extents, work or cached colours carry over from one plot to the
// next.
Result<PlottedSlide> plot_drawing(const Drawing& drawing, const PlotRequest& request) { return Plotter(drawing, request).plot(); }

std::string skipped_summary(const std::vector<SkippedKind>& skipped) {
    std::string summary;
    for (const SkippedKind& kind : skipped) {
        // Kinds with a count of zero are left out, so the summary is empty when nothing was
        // skipped; otherwise it reads like "3 TEXT, 1 DIMENSION".
        if (kind.count == 0) continue;
        if (!summary.empty()) summary += ", ";
        summary += std::to_string(kind.count) + " " + kind.name;
    }
    return summary;
}

}  // namespace navora
