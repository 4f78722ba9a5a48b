/*
 * Turns CAD colour indices into RGB, maps a slide's coordinates onto a page box, replays a slide's
 * records as calls on the export module's function table, and lays out contact sheets of
 * thumbnails. A caller computes a Placement with place_slide (for a sheet, from the box sheet_cell
 * gives) and passes it to draw_slide_records with a PictureSurface whose document has a page
 * begun. Colours reach the surface through picture_colour, so colours 0 and 7 follow the
 * background. layout_sheet fills a SheetLayout that sheet_cell then reads for each cell's box and
 * page.
 */
#include "export/export_picture.h"

#include <algorithm>
#include <cmath>

namespace navora {

// ---- colours ----------------------------------------------------------------------

namespace {

// Colours 1 to 9 by their standard names: red, yellow, green, cyan, blue,
// magenta, white, dark grey, light grey.
constexpr std::uint32_t NAMED_COLOURS[10] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF,
                                             0x0000FF, 0xFF00FF, 0xFFFFFF, 0x808080, 0xC0C0C0};

// Colours 10 to 249: 24 hues 15 degrees apart (10 red, 50 yellow, 90 green,
// 130 cyan, 170 blue, 210 magenta), ten shades each: the last digit's half
// picks the brightness (255, 204, 153, 127, 76) and an odd last digit halves
// the saturation. 21 is (255, 159, 127): hue 15, full brightness, half
// saturation. Every channel is cut to a whole number.
constexpr double SHADE_VALUES[5] = {255, 204, 153, 127, 76};

// Each channel is floored, not rounded, and is expected to lie in 0..255 already: nothing clamps
// it, so 159.375 becomes 159.
std::uint32_t pack(double r, double g, double b) {
    auto channel = [](double v) { return static_cast<std::uint32_t>(std::floor(v)); };
    return channel(r) << 16 | channel(g) << 8 | channel(b);
}

// A six-sector hue-to-RGB conversion: low is the smallest channel (0 at full saturation, half the
// value at half), one channel stays at value, and the third rises or falls linearly across the
// 60-degree sector. Index 60: hue 75, shade 0, value 255, low 0, sector 1, part 0.25, fall 191.25,
// giving (191, 255, 0). Index 249 has hue 345, sector 5, the default case.
std::uint32_t hue_colour(int index) {
    int hue = (index / 10 - 1) * 15;
    int shade = index % 10;
    double value = SHADE_VALUES[shade / 2];
    double low = shade % 2 ? value / 2 : 0;
    int sector = hue / 60;
    double part = (hue % 60) / 60.0;
    double rise = low + (value - low) * part;
    double fall = value - (value - low) * part;
    switch (sector) {
        case 0: return pack(value, rise, low);
        case 1: return pack(fall, value, low);
        case 2: return pack(low, value, rise);
        case 3: return pack(low, fall, value);
        case 4: return pack(rise, low, value);
        default: return pack(value, low, fall);
    }
}

}  // namespace

// Indices outside 0..255 give white rather than failing.
std::uint32_t cad_colour(int index) {
    if (index < 0 || index > 255) return 0xFFFFFF;
    if (index < 10) return NAMED_COLOURS[index];
    if (index < 250) return hue_colour(index);
    // 250 to 255: greys from 20 % to full lightness.
    double grey = 255 * (0.2 + 0.16 * (index - 250));
    return pack(grey, grey, grey);
}

std::uint32_t picture_colour(int index, Background background) {
    // Colours 7 and 0 swap with the background. None takes the non-black branch, so 7 is black and
    // 0 is white there.
    if (index == 7) return background == Background::Black ? 0xFFFFFF : 0x000000;
    if (index == 0) return background == Background::Black ? 0x000000 : 0xFFFFFF;
    return cad_colour(index);
}

std::uint32_t background_argb(Background background) {
    switch (background) {
        case Background::Black: return 0xFF000000;
        case Background::White: return 0xFFFFFFFF;
        // Only None gets here: alpha 0 makes the page transparent.
        default: return 0x00000000;
    }
}

// ---- placement --------------------------------------------------------------------

Placement place_slide(const SlideHeader& header, const PageBox& box, bool stretch) {
    // Lines run between pixel centres: the slide's 0 and high x fall on the
    // centres of the box's first and last pixel column.
    double span_x = std::max(box.width - 1, 0.0);
    double span_y = std::max(box.height - 1, 0.0);
    // High values below 1 are raised to 1, so the divisions below never divide by zero.
    double high_x = std::max<double>(header.high_x, 1);
    double high_y = std::max<double>(header.high_y, 1);
    Placement p;
    p.high_y = high_y;
    if (stretch) {
        p.scale_x = span_x / high_x;
        p.scale_y = span_y / high_y;
    } else {
        // With true proportions, the tighter of the two fits decides one scale, and y gets that
        // scale times the y factor. For a 640×480 box, high 1000×750 and factor 1: 639/1000 =
        // 0.639 and 479/750 ≈ 0.6387, so 0.6387 wins.
        double factor = slide_y_factor(header);
        double scale = std::min(span_x / high_x, span_y / (high_y * factor));
        p.scale_x = scale;
        p.scale_y = scale * factor;
    }
    // The leftover span on the axis that did not decide is split evenly on both sides; with
    // stretch it is zero. The 0.5 puts slide coordinates on pixel centres.
    p.offset_x = box.x + 0.5 + (span_x - high_x * p.scale_x) / 2;
    p.offset_y = box.y + 0.5 + (span_y - high_y * p.scale_y) / 2;
    return p;
}

// ---- drawing ----------------------------------------------------------------------

SlideRead draw_slide_records(SlideFile& slide, const Placement& p, Background background,
                             const PictureSurface* surface) {
    // With no surface, f stays null but the loop below still reads every record, so a slide can be
    // checked through to its end without drawing.
    const NavoraExportFunctions* f = surface ? surface->functions : nullptr;
    void* doc = surface ? surface->document : nullptr;
    auto px = [&](SlidePoint point) { return p.offset_x + point.x * p.scale_x; };
    // y is measured down from high_y: a point at y = high_y lands on offset_y, and one at 0 lands
    // at the bottom.
    auto py = [&](SlidePoint point) { return p.offset_y + (p.high_y - point.y) * p.scale_y; };
    // Before its first colour record a slide draws in the screen's largest
    // colour, which is white: colour 7.
    if (f) f->set_colour(doc, picture_colour(7, background));
    SlideRecord record;
    // Holds the x, y pairs of one fill; vertex_count is used as read, so it must stay within
    // MAX_FILL_VERTICES.
    double xy[2 * MAX_FILL_VERTICES];
    for (;;) {
        SlideRead got = read_slide_record(slide, record);
        // Every outcome but a record, End included, ends the walk and is handed back unchanged.
        if (got != SlideRead::Record) return got;
        if (!f) continue;
        switch (record.kind) {
            case RecordKind::Vector:
            case RecordKind::OffsetVector:
            case RecordKind::CommonEndpoint:
                // All three vector kinds draw alike, from their from point to their to point.
                f->line(doc, px(record.from), py(record.from), px(record.to), py(record.to));
                break;
            case RecordKind::SolidFill:
                for (int i = 0; i < record.vertex_count; ++i) {
                    xy[2 * i] = px(record.vertices[i]);
                    xy[2 * i + 1] = py(record.vertices[i]);
                }
                f->polygon(doc, xy, record.vertex_count);
                break;
            case RecordKind::Colour: f->set_colour(doc, picture_colour(record.colour, background)); break;
            case RecordKind::End: break;
        }
    }
}

// ---- contact sheets ---------------------------------------------------------------

namespace {
constexpr double SHEET_GAP = 10;
constexpr double SHEET_LABEL = 16;        // the name band under a thumbnail
constexpr double SHEET_THUMB = 160;       // thumbnail width of a sheet without a size
constexpr int SHEET_COLUMNS = 6;          // ... and its most columns
// PDF pages take as many columns as roughly 130-point thumbnails allow; the thumbnail then widens
// to fill the row.
constexpr double SHEET_PAGE_THUMB = 130;  // about this wide on PDF pages
constexpr double SMALLEST_THUMB = 16;
constexpr double A4_WIDTH = 595, A4_HEIGHT = 842;  // points

// Ceiling division: 7 cells in 3 columns need 3 rows.
long rows_for(long count, long columns) { return (count + columns - 1) / columns; }
}  // namespace

bool layout_sheet(long count, bool one_page, double width, double height, SheetLayout& layout) {
    // A count of 0 or less is laid out as one cell, so columns and rows stay at least 1.
    count = std::max(count, 1L);
    layout = SheetLayout{};
    layout.gap = SHEET_GAP;
    layout.label_height = SHEET_LABEL;
    const double g = SHEET_GAP;
    const double cell_extra = SHEET_LABEL + g;  // below the thumbnail
    // Fixed grid: up to six 160×120 cells across, and the page size follows from the grid. 8 cells
    // give 6 columns and 2 rows, a page 10 + 6 × 170 = 1030 wide and 10 + 2 × (120 + 26) = 302
    // high.
    if (one_page && (width <= 0 || height <= 0)) {
        long columns = std::min<long>(count, SHEET_COLUMNS);
        long rows = rows_for(count, columns);
        layout.columns = static_cast<int>(columns);
        layout.rows_per_page = static_cast<int>(rows);
        layout.thumb_width = SHEET_THUMB;
        layout.thumb_height = SHEET_THUMB * 3 / 4;
        layout.page_width = g + static_cast<double>(columns) * (SHEET_THUMB + g);
        layout.page_height = g + static_cast<double>(rows) * (layout.thumb_height + cell_extra);
        return true;
    }
    if (one_page) {
        // The number of columns that gives the largest thumbnails.
        double best = 0;
        long best_columns = 1;
        // Tries each column count. Its thumbnail is the smaller of the width a row allows and the
        // height its rows allow, turned into a width by 4/3. Only a strictly larger thumbnail
        // replaces the best, so the fewest columns win a tie.
        for (long columns = 1; columns <= count; ++columns) {
            long rows = rows_for(count, columns);
            double by_width = (width - g * static_cast<double>(columns + 1)) / static_cast<double>(columns);
            double by_height = ((height - g) / static_cast<double>(rows) - cell_extra) * 4 / 3;
            double thumb = std::min(by_width, by_height);
            if (thumb > best) {
                best = thumb;
                best_columns = columns;
            }
        }
        // best starts at 0, so a size where no column count gives a positive thumbnail also fails
        // here.
        if (best < SMALLEST_THUMB) return false;
        layout.columns = static_cast<int>(best_columns);
        layout.rows_per_page = static_cast<int>(rows_for(count, best_columns));
        layout.thumb_width = best;
    } else {
        if (width <= 0 || height <= 0) {
            width = A4_WIDTH;
            height = A4_HEIGHT;
        }
        // A4 (595 × 842): 585 / 140 gives 4 columns, thumbnails 545 / 4 = 136.25 wide and 102.19
        // high, and 832 / 128.19 gives 6 rows, so 24 cells fit on a page.
        long columns = std::max(1L, static_cast<long>((width - g) / (SHEET_PAGE_THUMB + g)));
        double thumb = (width - g * static_cast<double>(columns + 1)) / static_cast<double>(columns);
        long rows = static_cast<long>((height - g) / (thumb * 3 / 4 + cell_extra));
        if (thumb < SMALLEST_THUMB || rows < 1) return false;
        layout.columns = static_cast<int>(columns);
        // A short sheet gets only the rows it needs, but pages is counted with the full number of
        // rows.
        layout.rows_per_page = static_cast<int>(std::min(rows, rows_for(count, columns)));
        layout.pages = static_cast<int>(rows_for(count, columns * rows));
        layout.thumb_width = thumb;
    }
    // Both sized branches share the 4:3 height and take the page size asked for, or A4.
    layout.thumb_height = layout.thumb_width * 3 / 4;
    layout.page_width = width;
    layout.page_height = height;
    return true;
}

// Cells run along each row and then down, restarting on every page. With 6 columns and 24 cells
// per page, index 31 is on page 1: it is cell 7 there, row 1, column 1.
PageBox sheet_cell(const SheetLayout& layout, long index, int* page) {
    long per_page = static_cast<long>(layout.columns) * layout.rows_per_page;
    long on_page = index % per_page;
    if (page) *page = static_cast<int>(index / per_page);
    double column = static_cast<double>(on_page % layout.columns);
    double row = static_cast<double>(on_page / layout.columns);
    PageBox box;
    box.x = layout.gap + column * (layout.thumb_width + layout.gap);
    box.y = layout.gap + row * (layout.thumb_height + layout.label_height + layout.gap);
    box.width = layout.thumb_width;
    box.height = layout.thumb_height;
    return box;
}

}  // namespace navora
