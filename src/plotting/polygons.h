// Plane polygons for slide fills: a fill record holds at most ten vertices,
// so outlines are cut into pieces that together cover exactly their area.
#pragma once

#include <cstddef>
#include <vector>

#include "drawing/drawing.h"

namespace navora {

using Polygon = std::vector<Point2>;

// Positive when the vertices run counter-clockwise.
double signed_area(const Polygon& polygon);

// Whether `point` lies inside (even-odd rule; a point on an edge may go either way).
bool point_in_polygon(Point2 point, const Polygon& polygon);

// Pieces of at most `max_vertices` (3 or more) vertices, counter-clockwise,
// that cover a simple polygon of either winding exactly: the polygon itself
// when it is convex and small enough, else fans of a convex one, else the
// triangles of ear clipping. Repeated and collinear vertices are dropped.
std::vector<Polygon> split_polygon(const Polygon& outline, std::size_t max_vertices);

// One outline that covers `outer` less the `holes` (which lie inside it and
// do not touch): each hole is joined to the outline by a cut of no width, so
// that ear clipping fills the outline and leaves the holes empty.
Polygon bridge_holes(Polygon outer, std::vector<Polygon> holes);

// Trapezoids (some with a side of no length) that cover what `loops` enclose
// by the even-odd rule, band by band between the heights of their vertices:
// for outlines too large to clip ears from in good time.
std::vector<Polygon> trapezoids(const std::vector<Polygon>& loops);

}  // namespace navora
