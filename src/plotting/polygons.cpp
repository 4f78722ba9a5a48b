/*
 * Cuts plane outlines into pieces for slide fills in three ways, all resting on one cross product
 * that is positive for a left turn. split_polygon cleans an outline and turns it
 * counter-clockwise. It then keeps the outline whole, fans it from its first vertex, or hands it
 * to ear clipping. bridge_holes first stitches clockwise holes into the counter-clockwise outer
 * loop, so that the same ear clipping leaves the holes empty. trapezoids instead sweeps horizontal
 * bands and fills what any set of loops encloses by the even-odd rule.
 */
#include "plotting/polygons.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace navora {

namespace {

// Twice the signed area of triangle o, a, b: positive when o, a, b turn left and zero when they
// are collinear. For example, o (0,0), a (1,0), b (0,1) gives 1.
double cross(Point2 o, Point2 a, Point2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Whether `p` lies inside triangle a, b, c (counter-clockwise) or on its edges.
bool in_triangle(Point2 p, Point2 a, Point2 b, Point2 c) {
    // The tests use >= 0, so a point on an edge or at a corner counts as inside.
    return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
}

// Whether segments ab and cd cross at a point inside both (touching ends do not count).
bool segments_cross(Point2 a, Point2 b, Point2 c, Point2 d) {
    double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
    // Strict signs on both sides mean that collinear segments and segments that only touch never
    // count as crossing.
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Drops each point equal to the one before it, then closing points equal to the first, so
// (0,0),(1,0),(1,0),(1,1),(0,0) becomes (0,0),(1,0),(1,1). Collinear points stay.
Polygon without_repeats(const Polygon& polygon) {
    Polygon kept;
    kept.reserve(polygon.size());
    for (Point2 p : polygon) {
        if (kept.empty() || !(p == kept.back())) kept.push_back(p);
    }
    while (kept.size() > 1 && kept.front() == kept.back()) kept.pop_back();
    return kept;
}

// Expects counter-clockwise order: every corner must turn left or run straight, so collinear
// vertices do not stop an outline from counting as convex.
bool is_convex(const Polygon& polygon) {
    const std::size_t n = polygon.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (cross(polygon[i], polygon[(i + 1) % n], polygon[(i + 2) % n]) < 0) return false;
    }
    return true;
}

// Triangles by ear clipping. A bridged outline visits some points twice, so a
// vertex that stands where a corner of the ear stands does not spoil the ear.
std::vector<Polygon> clip_ears(Polygon polygon) {
    std::vector<Polygon> triangles;
    // ring holds the indices of the vertices still uncut. at is the corner being tried, and misses
    // counts tries in a row that cut nothing.
    std::vector<std::size_t> ring(polygon.size());
    for (std::size_t i = 0; i < ring.size(); ++i) ring[i] = i;
    std::size_t at = 0, misses = 0;
    while (ring.size() > 3) {
        const std::size_t n = ring.size();
        std::size_t ip = (at + n - 1) % n, in = (at + 1) % n;
        Point2 a = polygon[ring[ip]], b = polygon[ring[at]], c = polygon[ring[in]];
        double turn = cross(a, b, c);
        bool ear = turn > 0;
        for (std::size_t k = 0; ear && k < n; ++k) {
            if (k == ip || k == at || k == in) continue;
            Point2 p = polygon[ring[k]];
            if (p == a || p == b || p == c) continue;
            if (in_triangle(p, a, b, c)) ear = false;
        }
        // A straight or backward corner that no ear is left to take (a worn
        // outline) is cut off too, so that clipping always ends.
        if (ear || turn == 0 || misses > n) {
            // A straight corner encloses no area, so it is removed without adding a triangle.
            if (turn > 0) triangles.push_back({a, b, c});
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(at));
            // Erasing the last index would leave at past the end, so the walk wraps to the front.
            if (at >= ring.size()) at = 0;
            misses = 0;
        } else {
            at = in;
            ++misses;
        }
    }
    if (ring.size() == 3) {
        Point2 a = polygon[ring[0]], b = polygon[ring[1]], c = polygon[ring[2]];
        // The three indices left form the final triangle, which is kept only if it turns left.
        if (cross(a, b, c) > 0) triangles.push_back({a, b, c});
    }
    return triangles;
}

}  // namespace

double signed_area(const Polygon& polygon) {
    double twice = 0;
    for (std::size_t i = 0, n = polygon.size(); i < n; ++i) {
        const Point2& p = polygon[i];
        const Point2& q = polygon[(i + 1) % n];
        // Shoelace sum. For the unit square (0,0),(1,0),(1,1),(0,1) the terms are 0, 1, 1, 0, so
        // twice is 2 and the area is 1.
        twice += p.x * q.y - q.x * p.y;
    }
    return twice / 2;
}

bool point_in_polygon(Point2 point, const Polygon& polygon) {
    bool inside = false;
    // j trails i by one around the ring. Each edge that straddles the point's height and meets the
    // ray to the point's right flips inside. The straddle test also keeps b.y - a.y from being
    // zero in the division. An empty polygon runs no edge and gives false.
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point2& a = polygon[i];
        const Point2& b = polygon[j];
        if ((a.y > point.y) != (b.y > point.y) && point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

std::vector<Polygon> split_polygon(const Polygon& outline, std::size_t max_vertices) {
    Polygon polygon = without_repeats(outline);
    if (polygon.size() < 3) return {};
    // Turned counter-clockwise because is_convex and clip_ears both test for left turns.
    if (signed_area(polygon) < 0) std::reverse(polygon.begin(), polygon.end());
    // A concave outline always comes back as triangles, whatever max_vertices is.
    if (!is_convex(polygon)) return clip_ears(std::move(polygon));
    if (polygon.size() <= max_vertices) return {polygon};
    // A convex outline: fans from the first vertex, each sharing an edge with the next.
    std::vector<Polygon> pieces;
    // With 12 vertices and max_vertices 10, the fans are 0,1..9 and then 0,9,10,11, which share
    // the edge from 0 to 9.
    for (std::size_t start = 1; start + 1 < polygon.size(); start += max_vertices - 2) {
        Polygon piece{polygon[0]};
        for (std::size_t i = start; i < polygon.size() && piece.size() < max_vertices; ++i) piece.push_back(polygon[i]);
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

Polygon bridge_holes(Polygon outer, std::vector<Polygon> holes) {
    outer = without_repeats(outer);
    // The outer loop runs counter-clockwise and each hole clockwise, so the joined walk keeps the
    // filled side on its left throughout.
    if (signed_area(outer) < 0) std::reverse(outer.begin(), outer.end());
    for (Polygon& hole : holes) {
        hole = without_repeats(hole);
        if (signed_area(hole) > 0) std::reverse(hole.begin(), hole.end());
    }
    // A hole of fewer than three points encloses nothing.
    std::erase_if(holes, [](const Polygon& hole) { return hole.size() < 3; });
    auto rightmost = [](const Polygon& hole) {
        return static_cast<std::size_t>(std::max_element(hole.begin(), hole.end(), [](Point2 a, Point2 b) {
                                            return a.x < b.x;
                                        }) - hole.begin());
    };
    // Right to left, so that a hole's bridge never has to pass a hole not yet joined.
    std::sort(holes.begin(), holes.end(),
              [&](const Polygon& a, const Polygon& b) { return a[rightmost(a)].x > b[rightmost(b)].x; });
    for (std::size_t h = 0; h < holes.size(); ++h) {
        const Polygon& hole = holes[h];
        const std::size_t from = rightmost(hole);
        const Point2 m = hole[from];
        // The nearest outline vertex that the bridge reaches without crossing an edge.
        auto blocked = [&](Point2 p) {
            auto crosses = [&](const Polygon& polygon) {
                for (std::size_t i = 0, n = polygon.size(); i < n; ++i) {
                    if (segments_cross(m, p, polygon[i], polygon[(i + 1) % n])) return true;
                }
                return false;
            };
            if (crosses(outer)) return true;
            // Holes before h are already part of outer, so the outer test covers them.
            for (std::size_t other = h; other < holes.size(); ++other) {
                if (crosses(holes[other])) return true;
            }
            return false;
        };
        // best == outer.size() means that no vertex has been found yet.
        std::size_t best = outer.size();
        double best_distance = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < outer.size(); ++i) {
            double distance = std::hypot(outer[i].x - m.x, outer[i].y - m.y);
            if (distance < best_distance && !blocked(outer[i])) {
                best = i;
                best_distance = distance;
            }
        }
        if (best == outer.size()) continue;  // no clear way out: the hole is left filled
        // Outer 0..best, then the hole from m all the way round back to m, then outer from best
        // on. For an outer of 4 points, best 2 and a hole of 3 points with from 1, this gives
        // o0,o1,o2,h1,h2,h0,h1,o2,o3.
        Polygon joined(outer.begin(), outer.begin() + static_cast<std::ptrdiff_t>(best) + 1);
        for (std::size_t k = 0; k <= hole.size(); ++k) joined.push_back(hole[(from + k) % hole.size()]);
        joined.insert(joined.end(), outer.begin() + static_cast<std::ptrdiff_t>(best), outer.end());
        outer = std::move(joined);
    }
    return outer;
}

std::vector<Polygon> trapezoids(const std::vector<Polygon>& loops) {
    struct Edge {
        Point2 low, high;  // by y
        // Never divides by zero, because level edges are not kept.
        double x_at(double y) const { return low.x + (high.x - low.x) * (y - low.y) / (high.y - low.y); }
    };
    std::vector<Edge> edges;
    std::vector<double> heights;
    for (const Polygon& loop : loops) {
        for (std::size_t i = 0, n = loop.size(); i < n; ++i) {
            Point2 a = loop[i], b = loop[(i + 1) % n];
            heights.push_back(a.y);
            if (a.y == b.y) continue;  // level edges bound no band
            edges.push_back(a.y < b.y ? Edge{a, b} : Edge{b, a});
        }
    }
    std::sort(heights.begin(), heights.end());
    heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.low.y < b.low.y; });
    std::vector<Polygon> pieces;
    // Pointers into edges, which stays unchanged after its sort.
    std::vector<const Edge*> active;
    std::size_t next = 0;
    struct Crossing {
        double bottom, top;
    };
    std::vector<Crossing> crossings;
    for (std::size_t band = 0; band + 1 < heights.size(); ++band) {
        const double bottom = heights[band], top = heights[band + 1];
        // Each band drops edges that end at or below its bottom, then takes in edges that start by
        // then and still rise above it.
        std::erase_if(active, [&](const Edge* edge) { return edge->high.y <= bottom; });
        while (next < edges.size() && edges[next].low.y <= bottom) {
            if (edges[next].high.y > bottom) active.push_back(&edges[next]);
            ++next;
        }
        crossings.clear();
        for (const Edge* edge : active) crossings.push_back({edge->x_at(bottom), edge->x_at(top)});
        // Ordering by bottom + top orders the crossings by their x at the middle of the band.
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& a, const Crossing& b) { return a.bottom + a.top < b.bottom + b.top; });
        // Even-odd pairing. For the triangle (0,0),(4,0),(0,4), the single band 0 to 4 pairs x
        // 0..0 with x 4..0, giving (0,0),(4,0),(0,4),(0,4), whose top side has no length.
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            const Crossing& left = crossings[i];
            const Crossing& right = crossings[i + 1];
            pieces.push_back({{left.bottom, bottom}, {right.bottom, bottom}, {right.top, top}, {left.top, top}});
        }
    }
    return pieces;
}

}  // namespace navora
