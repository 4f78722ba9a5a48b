// The picture module (navora_export.so): the only part of the program that links
// the drawing library (cairo and what it pulls in: fonts, PNG, compression). It
// is loaded when a picture is really exported, so the one-letter commands never
// map it.
//
// Its job is "draw these shapes onto pages": a document of one format written
// through a callback, pages of a given size, lines, filled polygons and short
// texts in device units (pixels for PNG, points for SVG and PDF). Nothing here
// knows about slides, libraries or files.
//
// A plain C interface, so that the module and the program need only agree on
// this header: the module exports one function, `navora_export_functions`,
// which hands out the table below when the version matches.
#pragma once

#include <stdint.h>

extern "C" {

#define NAVORA_EXPORT_VERSION 1
#define NAVORA_EXPORT_ENTRY "navora_export_functions"

enum NavoraExportFormat { NAVORA_EXPORT_PNG = 0, NAVORA_EXPORT_SVG = 1, NAVORA_EXPORT_PDF = 2 };

// Where the document's bytes go; gives 1 when all `length` bytes were written.
typedef int (*NavoraExportWrite)(void* context, const unsigned char* bytes, unsigned int length);

struct NavoraExportFunctions {
    // A new document written through `write`; null when none can be made. A PNG
    // or SVG document holds one page, a PDF document any number.
    void* (*open)(int format, NavoraExportWrite write, void* context);
    // Starts a page of width x height device units, painted with the colour
    // 0xAARRGGBB (alpha 0: transparent). `outline` names the page in a PDF's
    // outline (UTF-8; null or empty for none). Gives 0 on failure.
    int (*begin_page)(void* document, double width, double height, uint32_t background, const char* outline);
    // Colour of the lines, fills and texts that follow (0xRRGGBB).
    void (*set_colour)(void* document, uint32_t rgb);
    // A line one device pixel wide between the centres of two points.
    void (*line)(void* document, double x0, double y0, double x1, double y1);
    // A closed polygon filled in the colour, its edge included, so that fills
    // that share an edge leave no seam between them. `xy` holds x, y pairs.
    void (*polygon)(void* document, const double* xy, int points);
    // Keeps what follows inside the rectangle (a thumbnail's cell); a width
    // of 0 or less lifts the limit.
    void (*clip)(void* document, double x, double y, double width, double height);
    // A line of text centred on x with its baseline at y, `size` units high and
    // made smaller (down to a readable limit, then cut) to fit `max_width`.
    void (*text)(void* document, double x, double y, double size, double max_width, const char* utf8);
    // Ends the page (a PNG is encoded and written here). Gives 0 on failure.
    int (*end_page)(void* document);
    // Completes and frees the document; gives 1 when every byte was written.
    int (*finish)(void* document);
    // Frees the document without completing it.
    void (*abandon)(void* document);
    // Lets go of what the drawing library keeps between documents (font
    // caches); called once, after the last document.
    void (*release)(void);
};

typedef const struct NavoraExportFunctions* (*NavoraExportEntry)(int version);

}  // extern "C"
