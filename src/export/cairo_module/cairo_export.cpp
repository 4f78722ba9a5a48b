// The picture module: PNG, SVG and PDF through cairo, behind the plain table of
// export_module.h. One drawing state serves all three: only the surface under it
// differs (an image per PNG page, an SVG stream, one PDF stream for all pages).
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "export/export_module.h"

namespace {

struct Document {
    int format = NAVORA_EXPORT_PNG;
    NavoraExportWrite write = nullptr;
    void* context = nullptr;
    cairo_surface_t* surface = nullptr;  // PDF: the whole document; PNG, SVG: the page
    cairo_t* cr = nullptr;
    bool ok = true;
    int pages = 0;
    // Lines are gathered into one path per colour and stroked together: one
    // stroke of many segments costs far less than a stroke per segment.
    bool pending = false;
    double last_x = 0, last_y = 0;  // where the gathered path ends
};

cairo_status_t write_through(void* closure, const unsigned char* bytes, unsigned int length) {
    auto* document = static_cast<Document*>(closure);
    if (!document->ok || !document->write(document->context, bytes, length)) {
        document->ok = false;
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}

// ---- PNG ----------------------------------------------------------------------------
// Written here rather than by cairo's own writer, which compresses at zlib's
// default level: that took two thirds of the time of a dense slide. Runs of
// equal bytes at the fastest level, with no row filter, give files about as
// small, written several times faster: a slide is mostly runs of background.

void put_be32(std::vector<unsigned char>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

bool write_chunk(Document& d, const char* type, const unsigned char* data, std::size_t length) {
    std::vector<unsigned char> head;
    put_be32(head, static_cast<std::uint32_t>(length));
    head.insert(head.end(), type, type + 4);
    uLong crc = crc32(0L, head.data() + 4, 4);
    if (length > 0) crc = crc32(crc, data, static_cast<uInt>(length));
    std::vector<unsigned char> tail;
    put_be32(tail, static_cast<std::uint32_t>(crc));
    return d.write(d.context, head.data(), 8) && (length == 0 || d.write(d.context, data, static_cast<unsigned>(length))) &&
           d.write(d.context, tail.data(), 4);
}

// The image as 8-bit RGB (an opaque page) or RGBA (a transparent one); cairo
// holds native-endian words of premultiplied alpha, red, green, blue.
bool write_png(Document& d) {
    cairo_surface_flush(d.surface);
    const int width = cairo_image_surface_get_width(d.surface);
    const int height = cairo_image_surface_get_height(d.surface);
    const int stride = cairo_image_surface_get_stride(d.surface);
    const unsigned char* pixels = cairo_image_surface_get_data(d.surface);
    const bool alpha = cairo_image_surface_get_format(d.surface) == CAIRO_FORMAT_ARGB32;
    const std::size_t channels = alpha ? 4 : 3;
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!pixels || !d.write(d.context, signature, 8)) return false;
    std::vector<unsigned char> header;
    put_be32(header, static_cast<std::uint32_t>(width));
    put_be32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, static_cast<unsigned char>(alpha ? 6 : 2), 0, 0, 0});
    if (!write_chunk(d, "IHDR", header.data(), header.size())) return false;

    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) return false;
    std::vector<unsigned char> row(1 + channels * static_cast<std::size_t>(width));
    std::vector<unsigned char> packed(1 << 16);
    bool ok = true;
    for (int y = 0; ok && y <= height; ++y) {
        const bool last = y == height;
        if (!last) {
            const auto* words = reinterpret_cast<const std::uint32_t*>(pixels + static_cast<std::size_t>(y) * stride);
            unsigned char* out = row.data();
            *out++ = 0;  // no filter
            for (int x = 0; x < width; ++x) {
                std::uint32_t p = words[x];
                unsigned a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                if (alpha && a != 0xFF && a != 0) {
                    r = (r * 255 + a / 2) / a;
                    g = (g * 255 + a / 2) / a;
                    b = (b * 255 + a / 2) / a;
                }
                *out++ = static_cast<unsigned char>(r);
                *out++ = static_cast<unsigned char>(g);
                *out++ = static_cast<unsigned char>(b);
                if (alpha) *out++ = static_cast<unsigned char>(a);
            }
            z.next_in = row.data();
            z.avail_in = static_cast<uInt>(row.size());
        }
        do {
            z.next_out = packed.data();
            z.avail_out = static_cast<uInt>(packed.size());
            int result = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            if (result == Z_STREAM_ERROR) ok = false;
            std::size_t produced = packed.size() - z.avail_out;
            if (ok && produced > 0) ok = write_chunk(d, "IDAT", packed.data(), produced);
        } while (ok && (z.avail_out == 0 || (last && z.avail_in > 0)));
    }
    deflateEnd(&z);
    return ok && write_chunk(d, "IEND", nullptr, 0);
}

void set_rgb(cairo_t* cr, std::uint32_t rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

void stroke_pending(Document& d) {
    if (!d.pending) return;
    cairo_stroke(d.cr);
    d.pending = false;
}

// The drawing state every page starts with: lines one unit wide whose square
// caps make a zero-length vector a dot and cover both end pixels, as the screen
// draws them.
void start_drawing(Document& d) {
    cairo_set_line_width(d.cr, 1.0);
    cairo_set_line_cap(d.cr, CAIRO_LINE_CAP_SQUARE);
    cairo_set_line_join(d.cr, CAIRO_LINE_JOIN_BEVEL);
    cairo_set_fill_rule(d.cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_select_font_face(d.cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    d.pending = false;
}

void drop_page(Document& d) {
    if (d.cr && d.format != NAVORA_EXPORT_PDF) {
        cairo_destroy(d.cr);
        d.cr = nullptr;
    }
    if (d.surface && d.format != NAVORA_EXPORT_PDF) {
        cairo_surface_destroy(d.surface);
        d.surface = nullptr;
    }
}

void* open_document(int format, NavoraExportWrite write, void* context) {
    if (format < NAVORA_EXPORT_PNG || format > NAVORA_EXPORT_PDF || !write) return nullptr;
    auto* d = new (std::nothrow) Document;
    if (!d) return nullptr;
    d->format = format;
    d->write = write;
    d->context = context;
    if (format == NAVORA_EXPORT_PDF) {
        // The size is set again for every page before it is drawn.
        d->surface = cairo_pdf_surface_create_for_stream(write_through, d, 612, 792);
        d->cr = cairo_create(d->surface);
        if (cairo_surface_status(d->surface) != CAIRO_STATUS_SUCCESS || cairo_status(d->cr) != CAIRO_STATUS_SUCCESS) {
            cairo_destroy(d->cr);
            cairo_surface_destroy(d->surface);
            delete d;
            return nullptr;
        }
        cairo_pdf_surface_set_metadata(d->surface, CAIRO_PDF_METADATA_CREATOR, "Navora");
    }
    return d;
}

int begin_page(void* document, double width, double height, std::uint32_t background, const char* outline) {
    auto& d = *static_cast<Document*>(document);
    if (!d.ok || width < 1 || height < 1) return 0;
    switch (d.format) {
        case NAVORA_EXPORT_PNG: {
            if (d.pages > 0) return 0;
            bool opaque = (background >> 24) == 0xFF;
            d.surface = cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
                                                   static_cast<int>(std::lround(width)),
                                                   static_cast<int>(std::lround(height)));
            d.cr = cairo_create(d.surface);
            break;
        }
        case NAVORA_EXPORT_SVG:
            if (d.pages > 0) return 0;
            d.surface = cairo_svg_surface_create_for_stream(write_through, &d, width, height);
            cairo_svg_surface_set_document_unit(d.surface, CAIRO_SVG_UNIT_PT);
            d.cr = cairo_create(d.surface);
            break;
        default:
            cairo_pdf_surface_set_size(d.surface, width, height);
            if (outline && *outline) {
                std::string link = "page=" + std::to_string(d.pages + 1);
                cairo_pdf_surface_add_outline(d.surface, CAIRO_PDF_OUTLINE_ROOT, outline, link.c_str(),
                                              static_cast<cairo_pdf_outline_flags_t>(0));
            }
            break;
    }
    if (cairo_status(d.cr) != CAIRO_STATUS_SUCCESS) {
        d.ok = false;
        return 0;
    }
    ++d.pages;
    cairo_save(d.cr);
    start_drawing(d);
    if ((background >> 24) != 0) {
        cairo_set_source_rgba(d.cr, ((background >> 16) & 0xFF) / 255.0, ((background >> 8) & 0xFF) / 255.0,
                              (background & 0xFF) / 255.0, (background >> 24) / 255.0);
        cairo_paint(d.cr);
    }
    return 1;
}

void set_colour(void* document, std::uint32_t rgb) {
    auto& d = *static_cast<Document*>(document);
    stroke_pending(d);
    set_rgb(d.cr, rgb);
}

void line(void* document, double x0, double y0, double x1, double y1) {
    auto& d = *static_cast<Document*>(document);
    // A vector that goes on from the end of the last one continues its path.
    if (!d.pending || x0 != d.last_x || y0 != d.last_y) cairo_move_to(d.cr, x0, y0);
    cairo_line_to(d.cr, x1, y1);
    d.pending = true;
    d.last_x = x1;
    d.last_y = y1;
}

void polygon(void* document, const double* xy, int points) {
    auto& d = *static_cast<Document*>(document);
    if (points < 1) return;
    stroke_pending(d);
    cairo_move_to(d.cr, xy[0], xy[1]);
    for (int i = 1; i < points; ++i) cairo_line_to(d.cr, xy[2 * i], xy[2 * i + 1]);
    cairo_close_path(d.cr);
    cairo_fill_preserve(d.cr);
    // The edge too: anti-aliased fills that share an edge would otherwise show
    // the background through a faint seam.
    cairo_stroke(d.cr);
}

void clip(void* document, double x, double y, double width, double height) {
    auto& d = *static_cast<Document*>(document);
    stroke_pending(d);
    cairo_reset_clip(d.cr);
    if (width > 0 && height > 0) {
        cairo_rectangle(d.cr, x, y, width, height);
        cairo_clip(d.cr);
    }
}

void text(void* document, double x, double y, double size, double max_width, const char* utf8) {
    auto& d = *static_cast<Document*>(document);
    stroke_pending(d);
    std::string shown = utf8 ? utf8 : "";
    if (shown.empty()) return;
    const double smallest = size * 0.6;
    cairo_text_extents_t extents;
    cairo_set_font_size(d.cr, size);
    cairo_text_extents(d.cr, shown.c_str(), &extents);
    if (extents.x_advance > max_width) {
        double fitted = std::max(smallest, size * max_width / extents.x_advance);
        cairo_set_font_size(d.cr, fitted);
        cairo_text_extents(d.cr, shown.c_str(), &extents);
        // Still too wide at the smallest size: cut the name and mark the cut.
        while (extents.x_advance > max_width && !shown.empty()) {
            if (shown.size() >= 3 && shown.compare(shown.size() - 3, 3, "\xE2\x80\xA6") == 0) shown.resize(shown.size() - 3);
            do shown.pop_back();  // whole UTF-8 characters only
            while (!shown.empty() && (static_cast<unsigned char>(shown.back()) & 0xC0) == 0x80);
            if (!shown.empty() && static_cast<unsigned char>(shown.back()) >= 0xC0) shown.pop_back();
            shown += "\xE2\x80\xA6";
            cairo_text_extents(d.cr, shown.c_str(), &extents);
        }
    }
    cairo_move_to(d.cr, x - extents.x_advance / 2, y);
    cairo_show_text(d.cr, shown.c_str());
    cairo_new_path(d.cr);
}

int end_page(void* document) {
    auto& d = *static_cast<Document*>(document);
    if (!d.cr) return 0;
    stroke_pending(d);
    cairo_restore(d.cr);
    if (cairo_status(d.cr) != CAIRO_STATUS_SUCCESS) d.ok = false;
    switch (d.format) {
        case NAVORA_EXPORT_PNG:
            if (d.ok && !write_png(d)) d.ok = false;
            drop_page(d);
            break;
        case NAVORA_EXPORT_SVG:
            cairo_destroy(d.cr);
            d.cr = nullptr;
            cairo_surface_finish(d.surface);  // the SVG is written here
            if (cairo_surface_status(d.surface) != CAIRO_STATUS_SUCCESS) d.ok = false;
            drop_page(d);
            break;
        default:
            cairo_show_page(d.cr);
            if (cairo_status(d.cr) != CAIRO_STATUS_SUCCESS) d.ok = false;
            break;
    }
    return d.ok ? 1 : 0;
}

int finish(void* document) {
    auto* d = static_cast<Document*>(document);
    if (!d) return 0;
    bool ok = d->ok && d->pages > 0;
    if (d->format == NAVORA_EXPORT_PDF) {
        cairo_destroy(d->cr);
        d->cr = nullptr;
        cairo_surface_finish(d->surface);  // the page tree, outline and fonts are written here
        if (cairo_surface_status(d->surface) != CAIRO_STATUS_SUCCESS) ok = false;
        cairo_surface_destroy(d->surface);
        d->surface = nullptr;
    } else {
        drop_page(*d);
    }
    ok = ok && d->ok;
    delete d;
    return ok ? 1 : 0;
}

void abandon(void* document) {
    auto* d = static_cast<Document*>(document);
    if (!d) return;
    d->ok = false;  // nothing more reaches the writer
    if (d->cr) cairo_destroy(d->cr);
    if (d->surface) {
        cairo_surface_finish(d->surface);
        cairo_surface_destroy(d->surface);
    }
    delete d;
}

void release() {
    cairo_debug_reset_static_data();
    FcFini();
}

const NavoraExportFunctions functions = {open_document, begin_page, set_colour, line,    polygon,
                                         clip,          text,       end_page,   finish,  abandon,
                                         release};

}  // namespace

extern "C" __attribute__((visibility("default"))) const NavoraExportFunctions* navora_export_functions(int version) {
    return version == NAVORA_EXPORT_VERSION ? &functions : nullptr;
}
