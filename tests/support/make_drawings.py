#!/usr/bin/env python3
"""Writes the drawings the drawing reader's tests read: every entity kind with
values the tests know, in ASCII and binary DXF, as R2018, R2000 and R12.

    make_drawings.py DIRECTORY
"""
import math
import sys

import ezdxf

OUT = sys.argv[1]


def tables(doc):
    doc.header["$INSUNITS"] = 4
    doc.header["$LTSCALE"] = 2.5
    doc.layers.add("WALLS", color=1, linetype="DASHED")
    doc.layers.add("SWITCHED_OFF", color=3).off()
    doc.layers.add("FROZEN", color=4).freeze()
    doc.styles.add("NARROW", font="romans.shx").dxf.width = 0.75
    doc.views.new("DETAIL", dxfattribs={"center": (50, 60), "height": 40, "width": 80})


def block_with_attribute(doc):
    flag = doc.blocks.new("FLAG", base_point=(1, 2))
    flag.add_line((0, 0), (4, 0), dxfattribs={"color": 0})  # BYBLOCK
    flag.add_circle((2, 3), 1.5)
    flag.add_attdef("TAG1", (0, 1), dxfattribs={"height": 1.25})
    return flag


def common(doc, msp):
    """The entities every version has."""
    msp.add_line((1, 2, 3), (4, 5, 6), dxfattribs={"layer": "WALLS", "color": 5, "linetype": "DASHED", "ltscale": 0.5})
    msp.add_point((7, 8), dxfattribs={"layer": "SWITCHED_OFF"})
    msp.add_circle((10, 20), 5, dxfattribs={"extrusion": (0, 0, -1), "layer": "FROZEN"})
    msp.add_arc((30, 40), 6, 15, 200)
    polyline = msp.add_polyline2d([(0, 0, 0, 0, 0.5), (5, 0, 1, 2, 0), (5, 5, 0, 0, -1)], format="xyseb")
    polyline.close(True)
    msp.add_polyline3d([(0, 0, 1), (3, 4, 5), (6, 7, 9)])
    msp.add_solid([(0, 0), (4, 0), (2, 3)])
    msp.add_trace([(0, 0), (4, 0), (0, 2), (4, 2)])
    msp.add_3dface([(0, 0, 0), (1, 0, 1), (1, 1, 2), (0, 1, 3)], dxfattribs={"invisible": 2})
    msp.add_text("Größe 50°", dxfattribs={"height": 2.5, "rotation": 30, "style": "NARROW"}).set_pos(
        (5, 5), align="MIDDLE_CENTER")
    block_with_attribute(doc)
    insert = msp.add_blockref("FLAG", (100, 100), dxfattribs={"xscale": 2, "yscale": -1, "rotation": 45, "color": 2})
    insert.add_auto_attribs({"TAG1": "A-1"})
    msp.add_blockref("FLAG", (0, 0), dxfattribs={"row_count": 2, "column_count": 3, "row_spacing": 10,
                                                "column_spacing": 20})
    doc.layouts.get("Layout1").add_line((0, 0), (1, 1))  # paper space


def newer(doc, msp):
    """The entities of R2000 and later."""
    msp.add_lwpolyline([(0, 0, 0, 0, 0.5), (10, 0, 1, 2, 0), (10, 10, 0, 0, 0)], format="xyseb",
                       dxfattribs={"closed": True, "elevation": 3, "true_color": 0x123456})
    msp.add_ellipse((50, 50), major_axis=(10, 0), ratio=0.5, start_param=0.25, end_param=3)
    msp.add_open_spline([(0, 0), (10, 10), (20, 0), (30, 10)])
    msp.add_spline([(0, 0), (10, 10), (20, 0)])

    solid = msp.add_hatch(color=2)
    solid.paths.add_polyline_path([(0, 0), (100, 0), (100, 100), (0, 100)], is_closed=True,
                                  flags=ezdxf.const.BOUNDARY_PATH_EXTERNAL)
    hole = solid.paths.add_edge_path()
    hole.add_line((40, 40), (60, 40))
    hole.add_arc((50, 40), 10, 0, 180, ccw=True)
    edges = solid.paths.add_edge_path()
    edges.add_ellipse((20, 20), major_axis=(5, 0), ratio=0.5, start_angle=0, end_angle=180)
    edges.add_spline(control_points=[(10, 10), (15, 20), (20, 10), (25, 20)], knot_values=[0, 0, 0, 0, 1, 1, 1, 1],
                     degree=3)
    pattern = msp.add_hatch()
    pattern.set_pattern_fill("ANSI31", scale=2, angle=30)
    pattern.paths.add_polyline_path([(0, 0, 0.5), (10, 0, 0), (10, 10, 0)], is_closed=True)

    mtext = msp.add_mtext("Line one\\Psecond line " + "x" * 300,
                          dxfattribs={"char_height": 3, "width": 50, "attachment_point": 5, "rotation": 15,
                                      "insert": (7, 9)})
    mtext.dxf.line_spacing_factor = 1.5
    dimension = msp.add_linear_dim(base=(0, -10), p1=(0, 0), p2=(30, 0))
    dimension.render()
    msp.add_leader([(0, 0), (10, 10), (20, 10)])
    msp.add_ray((1, 1), (1, 0))
    msp.add_xline((2, 2), (0, 1))
    with msp.add_mesh().edit_data() as mesh:  # a kind the reader skips
        mesh.vertices = [(0, 0, 0), (1, 0, 0), (0, 1, 0)]
        mesh.faces = [(0, 1, 2)]


def save(doc, name):
    doc.saveas(f"{OUT}/{name}.dxf")
    doc.saveas(f"{OUT}/{name}.bin.dxf", fmt="bin")


for version in ("R2018", "R2000"):
    doc = ezdxf.new(version, setup=True)
    tables(doc)
    common(doc, doc.modelspace())
    newer(doc, doc.modelspace())
    save(doc, "every_kind_" + version)

doc = ezdxf.new("R12", setup=True)
tables(doc)
common(doc, doc.modelspace())
save(doc, "every_kind_R12")
