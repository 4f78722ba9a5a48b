#!/usr/bin/env python3
"""Writes the drawings the plotting tests make into slides, each with one
feature whose right slide the tests know.

    make_plot_drawings.py DIRECTORY
"""
import math
import os
import sys

import ezdxf

OUT = sys.argv[1]


def save(doc, name):
    doc.saveas(os.path.join(OUT, name))


def circle():
    doc = ezdxf.new("R2018")
    doc.modelspace().add_circle((50, 50), 40, dxfattribs={"color": 1})
    doc.modelspace().add_circle((10, 10), 0.05, dxfattribs={"color": 2})  # a tenth of a pixel across
    doc.modelspace().add_solid([(90, 10), (90.01, 10), (90, 10.01)], dxfattribs={"color": 3})  # a dot
    save(doc, "circle.dxf")


def blocks():
    """An L of two lines, its base point at (1, 0), inserted three ways in three colours."""
    doc = ezdxf.new("R2018")
    mark = doc.blocks.new("MARK", base_point=(1, 0))
    mark.add_line((0, 0), (3, 0), dxfattribs={"color": 0})  # BYBLOCK: the insert's colour
    mark.add_line((0, 0), (0, 2), dxfattribs={"color": 0})
    msp = doc.modelspace()
    msp.add_blockref("MARK", (10, 10), dxfattribs={"color": 1})
    msp.add_blockref("MARK", (50, 20), dxfattribs={"color": 2, "xscale": 2, "yscale": -3, "rotation": 90})
    msp.add_blockref("MARK", (20, 60), dxfattribs={"color": 3, "row_count": 2, "column_count": 3,
                                                   "row_spacing": 10, "column_spacing": 15, "rotation": 30})
    save(doc, "blocks.dxf")


def hatch():
    """A solid square of 100 with a square hole from 40 to 60."""
    doc = ezdxf.new("R2018")
    fill = doc.modelspace().add_hatch(color=5)
    fill.paths.add_polyline_path([(0, 0), (100, 0), (100, 100), (0, 100)], is_closed=True,
                                 flags=ezdxf.const.BOUNDARY_PATH_EXTERNAL)
    fill.paths.add_polyline_path([(40, 40), (60, 40), (60, 60), (40, 60)], is_closed=True,
                                 flags=ezdxf.const.BOUNDARY_PATH_OUTERMOST)
    save(doc, "hatch.dxf")


def sector():
    """An elliptic sector, 40 by 20 round (50, 50), from 0 to 60 degrees (true angles)."""
    doc = ezdxf.new("R2018")
    fill = doc.modelspace().add_hatch(color=2)
    edges = fill.paths.add_edge_path()
    edges.add_line((50, 50), (90, 50))
    edge = edges.add_ellipse((50, 50), major_axis=(40, 0), ratio=0.5, start_angle=0, end_angle=60)
    end = (50 + 40 * math.cos(edge.end_param), 50 + 20 * math.sin(edge.end_param))
    edges.add_line(end, (50, 50))
    # The upper half of a disc round (20, 10), its arc going clockwise.
    half = doc.modelspace().add_hatch(color=3)
    edges = half.paths.add_edge_path()
    edges.add_arc((20, 10), 10, 0, 180, ccw=False)
    edges.add_line((30, 10), (10, 10))
    save(doc, "sector.dxf")


def pattern():
    """45-degree lines 3.175 × 5 apart in a triangle; the same pattern too fine to show as lines."""
    doc = ezdxf.new("R2018")
    lines = doc.modelspace().add_hatch(color=6)
    lines.set_pattern_fill("ANSI31", color=6, scale=5)
    lines.paths.add_polyline_path([(10, 10), (90, 10), (50, 90)], is_closed=True)
    fine = doc.modelspace().add_hatch(color=4)
    fine.set_pattern_fill("ANSI31", color=4, scale=0.001)
    fine.paths.add_polyline_path([(0, 0), (5, 0), (5, 5), (0, 5)], is_closed=True)
    # Level dashes of 5 with gaps of 5, lines 10 apart, each line's dashes 5 further along.
    dashes = doc.modelspace().add_hatch()
    dashes.set_pattern_fill("STAGGERED", color=1, definition=[[0, (0, 0), (5, 10), [5, -5]]])
    dashes.paths.add_polyline_path([(0, 15), (100, 15), (100, 35), (0, 35)], is_closed=True)
    save(doc, "pattern.dxf")


def views():
    doc = ezdxf.new("R2018")
    doc.modelspace().add_line((0, 0), (100, 100))
    doc.views.new("DETAIL", dxfattribs={"center": (50, 60), "width": 80, "height": 40})
    doc.set_modelspace_vport(50, (25, 25), dxfattribs={"aspect_ratio": 2})
    save(doc, "views.dxf")


def layers():
    doc = ezdxf.new("R2018")
    doc.layers.add("SHOWN", color=1)
    doc.layers.add("ALSO_SHOWN", color=2)
    doc.layers.add("SWITCHED_OFF", color=3).off()
    doc.layers.add("FROZEN", color=4).freeze()
    part = doc.blocks.new("PART")
    part.add_line((0, 0), (5, 5))  # on layer 0: takes the insert's layer
    msp = doc.modelspace()
    msp.add_line((0, 0), (100, 100), dxfattribs={"layer": "SHOWN"})
    msp.add_line((0, 100), (100, 0), dxfattribs={"layer": "ALSO_SHOWN"})
    msp.add_line((0, 50), (100, 50), dxfattribs={"layer": "SWITCHED_OFF"})
    msp.add_circle((50, 50), 20, dxfattribs={"layer": "FROZEN"})
    msp.add_blockref("PART", (10, 10), dxfattribs={"layer": "FROZEN"})
    msp.add_blockref("PART", (20, 20), dxfattribs={"layer": "SWITCHED_OFF"})
    save(doc, "layers.dxf")


def linetype():
    """Dashes of 10 and gaps of 5, the line scale 2 and the drawing's 0.5."""
    doc = ezdxf.new("R2018")
    doc.header["$LTSCALE"] = 0.5
    doc.linetypes.add("TENFIVE", pattern=[15, 10, -5])
    doc.linetypes.add("DOTTED", pattern=[10, 0, -10])
    msp = doc.modelspace()
    msp.add_line((0, 10), (100, 10), dxfattribs={"linetype": "TENFIVE", "ltscale": 2})
    msp.add_line((0, 90), (100, 90), dxfattribs={"linetype": "DOTTED", "ltscale": 2})
    # The pattern starts again at each vertex, unless it is to run on.
    msp.add_lwpolyline([(0, 30), (12, 30), (24, 30)], dxfattribs={"linetype": "TENFIVE", "ltscale": 2, "color": 1})
    running = msp.add_lwpolyline([(0, 50), (12, 50), (24, 50)], dxfattribs={"linetype": "TENFIVE", "ltscale": 2,
                                                                           "color": 2})
    running.dxf.flags |= 128
    save(doc, "linetype.dxf")


def colours():
    doc = ezdxf.new("R2018")
    doc.layers.add("BLUE", color=5)
    inner = doc.blocks.new("INNER")
    inner.add_line((0, 0), (1, 0), dxfattribs={"color": 0})  # BYBLOCK through two inserts
    outer = doc.blocks.new("OUTER")
    outer.add_blockref("INNER", (0, 0), dxfattribs={"color": 0})
    msp = doc.modelspace()
    msp.add_blockref("OUTER", (0, 0), dxfattribs={"color": 30})
    msp.add_line((0, 10), (10, 10), dxfattribs={"layer": "BLUE"})  # BYLAYER
    msp.add_line((0, 20), (10, 20), dxfattribs={"true_color": 0xFE0101})
    save(doc, "colours.dxf")


def self_insert():
    doc = ezdxf.new("R2018")
    loop = doc.blocks.new("LOOP")
    loop.add_line((0, 0), (1, 1))
    loop.add_blockref("LOOP", (2, 2))
    doc.modelspace().add_blockref("LOOP", (0, 0))
    save(doc, "self_insert.dxf")


for make in (circle, blocks, hatch, sector, pattern, views, layers, linetype, colours, self_insert):
    make()
