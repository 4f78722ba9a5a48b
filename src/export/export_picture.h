// Slides as pictures: the CAD colour index, where a slide lies on a page (true
// proportions or stretched), the one drawing routine that walks a slide's
// records onto a picture surface, and the layout of contact sheets.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

#include "export/export_module.h"
#include "slide/slide_file.h"

namespace navora {

enum class Background : std::uint8_t { Black, White, None };

// The CAD program's 256-colour index as 0xRRGGBB. Colour 7 is given as white;
// colour 0 has no colour of its own (black here). See picture_colour.
std::uint32_t cad_colour(int index);

// The colour a slide colour is drawn in on a background: 7 is white on black
// and black on white or on none (a page that will lie on white); 0 is the
// background's own colour.
std::uint32_t picture_colour(int index, Background background);

// The page colour as 0xAARRGGBB (alpha 0 for none).
std::uint32_t background_argb(Background background);

// A rectangle of the page in device units.
struct PageBox {
    double x = 0, y = 0, width = 0, height = 0;
};

// Slide coordinates to device units: device x = offset_x + x × scale_x, device
// y = offset_y + (high y − y) × scale_y (slide y grows upwards, device y down).
struct Placement {
    double scale_x = 1, scale_y = 1, offset_x = 0, offset_y = 0;
    double high_y = 0;
};

// Where a slide lies in `box`: its whole screen (0..high x, 0..high y) fills
// the box's pixel centres, keeping the slide's proportions (its y factor, as
// the DXF and HPGL writers use it) and centred, or
// filling both directions when `stretch`.
Placement place_slide(const SlideHeader& header, const PageBox& box, bool stretch);

// The drawing surface: the module's table and one of its documents.
struct PictureSurface {
    const NavoraExportFunctions* functions = nullptr;
    void* document = nullptr;
};

// Draws the slide's records from the stream's position (just after its header)
// onto the surface, or only decodes them when the surface is null. Gives how
// the records ended: End for a whole slide.
SlideRead draw_slide_records(SlideFile& slide, const Placement& placement, Background background,
                             const PictureSurface* surface);

// A contact sheet: a grid of cells, each a thumbnail with a name band under it.
struct SheetLayout {
    int columns = 1;
    int rows_per_page = 1;
    int pages = 1;
    double page_width = 0, page_height = 0;
    double thumb_width = 0, thumb_height = 0;  // 4:3
    double label_height = 0;                   // the band for the name
    double gap = 0;
};

// Lays out `count` cells. With `one_page` (PNG, SVG) every cell is on one page:
// of the size asked for when given (cells as large as fit), else a grid of
// fixed cells. Otherwise (PDF) pages of the size asked for, or A4, are filled
// row by row. False when not even a small thumbnail fits the size asked for.
bool layout_sheet(long count, bool one_page, double width, double height, SheetLayout& layout);

// The thumbnail box of cell `index` (from 0) on its page, and the page it is on.
PageBox sheet_cell(const SheetLayout& layout, long index, int* page);

}  // namespace navora
