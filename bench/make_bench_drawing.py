#!/usr/bin/env python3
"""Writes a drawing of about 20 MB for the drawing benchmarks: lines, arcs,
texts, lightweight polylines, hatches and nested blocks over a 1000 x 1000 field.

    make_bench_drawing.py OUT.dxf [ascii|binary]
"""
import random
import sys

import ezdxf

random.seed(20)
doc = ezdxf.new("R2018", setup=True)
msp = doc.modelspace()
inner = doc.blocks.new("INNER")
inner.add_line((0, 0), (1, 1))
inner.add_circle((0.5, 0.5), 0.3)
outer = doc.blocks.new("OUTER")
outer.add_blockref("INNER", (0, 0))
outer.add_blockref("INNER", (2, 0), dxfattribs={"rotation": 30})
for i in range(80000):
    x, y = random.uniform(0, 1000), random.uniform(0, 1000)
    msp.add_line((x, y), (x + random.uniform(-10, 10), y + random.uniform(-10, 10)))
    if i % 3 == 0:
        msp.add_arc((x, y), random.uniform(1, 5), random.uniform(0, 360), random.uniform(0, 360))
    if i % 10 == 0:
        msp.add_text("Label %d" % i, dxfattribs={"height": 1.5}).set_pos((x, y))
    if i % 50 == 0:
        hatch = msp.add_hatch(color=3)
        hatch.paths.add_polyline_path([(x, y), (x + 5, y), (x + 5, y + 5), (x, y + 5)])
    if i % 20 == 0:
        msp.add_blockref("OUTER", (x, y))
    if i % 7 == 0:
        msp.add_lwpolyline([(x, y), (x + 3, y + 1, 0, 0, 0.3), (x + 6, y)], format="xyseb")
doc.saveas(sys.argv[1], fmt="bin" if len(sys.argv) > 2 and sys.argv[2] == "binary" else "asc")
