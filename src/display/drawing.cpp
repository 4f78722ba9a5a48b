/*
 * Draws one slide for a display operation, with its title, help boxes and screen printing.
 * open_slide_source positions a stream on a slide file or on a library entry. draw_slide renders
 * from that position into `state.view`, polling the keyboard between records so that Esc can stop
 * it. It then writes the title bar when names are shown. show_help_overlay saves the screen area
 * and drawing settings it overwrites and puts them back after a key, so the drawing survives the
 * help box.
 */
#include "display/drawing.h"

#include <new>

#include "platform/files.h"
#include "core/settings.h"
#include "library/catalog.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "print/print_screen.h"
#include "screen/graphics.h"

namespace navora {

namespace {

// Colours above the mode's highest are drawn as 15, so menu colours stay visible on screens with
// few colours.
int capped(int colour) { return colour > get_max_color() ? 15 : colour; }

// The title in its bar at the top left of the screen, or of the quarter that
// zoom mode 2, 3 or 4 draws in.
void write_title(std::string_view zoom, const std::string& text) {
    int max_x = get_max_x(), max_y = get_max_y();
    char mode = zoom.empty() ? '\0' : zoom[0];
    int x = 10, y = 2;
    // Mode 2 is the top-right quarter, 3 the bottom-left and 4 the bottom-right. On a 640 × 480
    // screen (max 639, 479), mode 4 puts the title at (329, 241).
    if (mode == '2') {
        x = max_x / 2 + 10;
    } else if (mode == '3') {
        y = max_y / 2 + 2;
    } else if (mode == '4') {
        x = max_x / 2 + 10;
        y = max_y / 2 + 2;
    }
    set_color(program_settings.normal_color);
    set_fill_style(SOLID_FILL, 0);
    set_bk_color(0);
    // The bar is the text's width plus 2 and 10 dots high, painted in background 0 so the text
    // stands on a clear patch.
    bar(x, y, x + text_width(text) + 2, y + 10);
    out_text_xy(x, y, text);
}

// Takes the waiting key during a drawing: Esc stops it, F1 shows the help.
[[gnu::noinline]] bool waiting_key_stops(const DisplayState& state) {
    int key = bios_read_key();
    // Any key but Esc is used up, and after F1's help box the drawing goes on.
    if (key == KEY_F1) show_help_overlay(Help::Drawing, state.mouse_present);
    return key == KEY_ESC;
}

}  // namespace

Result<OpenedSlide> open_slide_source(const SlideSource& source) {
    OpenedSlide opened;
    // A slide file is named by its base name; a library entry by the entry's own name and its
    // position.
    if (!source.entry) {
        std::string path = force_extension(source.file, ".SLD");
        opened.file = dos_open_read(path);
        if (!opened.file) return fail(CANT_OPEN_SLIDE, path);
        opened.name = base_name(source.file);
        return opened;
    }
    opened.library = force_extension(source.file, ".SLB");
    Result<FilePtr> library = open_library(opened.library);
    if (!library) return library.error();
    opened.file = std::move(*library);
    EntryLookup lookup = catalog_find(opened.file.get(), *source.entry);
    switch (lookup.result) {
        case CatalogResult::Found: break;
        case CatalogResult::NotFound: return fail(ENTRY_TO_VIEW_MISSING, *source.entry);
        case CatalogResult::Damaged: return fail(DAMAGED_LIBRARY, opened.library);
    }
    opened.position = lookup.position;
    opened.start = static_cast<long>(lookup.entry.offset);
    // The stream is left at the entry's first byte, where render_slide starts reading.
    if (std::fseek(opened.file.get(), opened.start, SEEK_SET) != 0) return fail(DAMAGED_LIBRARY, opened.library);
    opened.name = entry_name(lookup.entry);
    return opened;
}

SlideTitle slide_title(const std::string& name, TitleForm form) {
    std::string base = base_name(name);
    // Only the Shell form writes the full name; a damaged slide is quoted by its base name in
    // either form.
    return {form == TitleForm::Shell ? name : base, base};
}

Result<Outcome> draw_slide(std::FILE* stream, std::string_view zoom, const SlideTitle& title, const Options& options,
                           DisplayState& state) {
    // Asked before every record, so kept to the check; taking the key is a
    // call of its own.
    auto stop = [&state] { return bios_peek_key() != 0 && waiting_key_stops(state); };
    switch (render_slide(stream, zoom, state.view, StopCheck(stop))) {
        case Rendered::Drawn: break;
        // Both failures close the graphics screen here, so callers can return the failure at once.
        case Rendered::Damaged: close_graph(); return fail(DAMAGED_SLIDE, title.quoted);
        case Rendered::InvalidZoom: close_graph(); return fail(INVALID_ZOOM_MODE);
    }
    // A drawing stopped with Esc still counts as Drawn, so it gets its title too.
    if (options.show_names) write_title(zoom, title.written);
    return Outcome::Done;
}

Result<Outcome> print_screen(const Options& options) {
    return print_graphics_screen(
        {program_settings.printer, options.lpt_port, options.page_orientation != 0, program_settings.normal_color});
}

void show_help_overlay(Help kind, bool mouse_present) {
    int max_x = get_max_x(), max_y = get_max_y();
    int colour = get_color();
    LineSettings style = get_line_settings();
    FillSettings fill = get_fill_settings();
    int at_x = get_x(), at_y = get_y();
    // The colour, line style, fill and current position are saved above so the interrupted drawing
    // goes on with the same settings.
    auto restore = [&] {
        set_color(colour);
        set_line_style(style.style, style.pattern, style.thickness);
        set_fill_style(fill.pattern, fill.colour);
        move_to(at_x, at_y);
    };

    int left = max_x / 2 - 175, right = left + 350;
    // The box is 350 dots wide and centred. On a 480-line screen (max_y 479) top is 119 and bottom
    // 299; with a mouse they become 109 and 308, making room for two more rows.
    int top = max_y <= 200 ? 10 : max_y / 4;
    int bottom = top + 180;
    if (mouse_present) {
        bottom = top + 189;
        top -= 10;
    }

    SavedImage saved;
    const char* refusal = nullptr;
    // A full image size is taken as too big to save. Without a saved image the box is refused and
    // no key is awaited.
    if (image_size(left, top, right, bottom) == 0xFFFF) {
        refusal = "Image too big!";
    } else {
        try {
            get_image(left, top, right, bottom, saved);
        } catch (const std::bad_alloc&) {
            refusal = "Not enough memory!";
        }
    }
    if (refusal) {
        out_text_xy(0, 20, refusal);
        console_bell();
        restore();
        return;
    }

    set_fill_style(SOLID_FILL, 0);
    bar(left, top, right, bottom);
    set_line_style(SOLID_LINE, 0xFFFF, NORM_WIDTH);
    set_color(capped(program_settings.menu_graphics_color));
    rectangle(left + 1, top + 4, right - 1, bottom - 1);
    // The short bar breaks the frame's top edge behind the "Help" label.
    bar(max_x / 2 - 20, top + 4, max_x / 2 + 18, top + 6);
    set_color(capped(program_settings.bold_color));
    out_text_xy(max_x / 2 - 17, top, "Help");
    set_color(capped(program_settings.normal_color));

    int x = left + 20;
    const char* closing = "   >>> Hit any key to continue <<<";
    auto row = [&](int k) { return top + 10 + 9 * k; };
    if (kind == Help::Gyroview) {
        static const char* const LINES[] = {
            "Key          Function",
            "-----------  --------------------------",
            "Up Arrow     Pan up one half screen",
            "Down Arrow   Pan down one half scrren",
            "Left Arrow   Pan left one half screen",
            "Right Arrow  Pan right one half screen",
            "Keypad +     Zoom in",
            "Keypad -     Zoom out",
            "Home         Upper left corner",
            "End          Lower left corner",
            "PgUp         Upper right corner",
            "PgDn         Lower right corner",
            "Ins          Center",
            "Del          Restore initial view",
            "Return       Leave display mode",
            "*            Dump image to printer",
            "Left Button  Zoom Window",
            "Right Button Pan",
        };
        // The two mouse-button lines are listed only when a mouse was found.
        int count = mouse_present ? 18 : 16;
        // The first row is the heading and sits at top + 10. The rest start 4 dots lower, leaving
        // space for the underline row.
        auto kind1_row = [&](int k) { return k == 0 ? top + 10 : top + 14 + 9 * k; };
        for (int k = 0; k < count; ++k) out_text_xy(x, kind1_row(k), LINES[k]);
        // The closing line goes one row below the last listed line.
        out_text_xy(x, kind1_row(count - 1 + 2), closing);
    } else if (kind == Help::Drawing) {
        static const char* const LINES[] = {
            "Navora is generating a drawing on ", "on the screen.  You can abort this",
            "process by hitting the ESC key after", "exiting this screen.  Otherwise, when",
            "the drawing completes, you may hit the", "help key again for the available", "options.",
        };
        int last = 6;
        for (int k = 0; k <= 6; ++k) out_text_xy(x, row(k), LINES[k]);
        // Row 7 is left blank before the mouse note.
        if (mouse_present) {
            out_text_xy(x, row(8), "Your mouse will be active on the");
            out_text_xy(x, row(9), "graphics screen.");
            last = 9;
        }
        out_text_xy(x, row(last + 3), closing);
    } else if (kind == Help::Browsing) {
        static const char* const LINES[] = {
            "Navora is browsing a slide library",
            "You may use the following keys:",
            "",
            "Up Arrow     Ahead one slide",
            "Down Arrow   Back one slide",
            "PgUp         Ahead ten slides",
            "PgDn         Back ten slides",
            "Home         First slide",
            "End          Last slide",
            "Return       Return to menu",
            "*            Dump image to printer",
            "Any other    Ahead one slide",
        };
        for (int k = 0; k < 12; ++k) out_text_xy(x, row(k), LINES[k]);
        // Rows 12 and 13 are blank; the closing line goes on row 14.
        out_text_xy(x, row(11 + 3), closing);
    }

    bios_read_key();
    // The saved area is put back in copy mode, which erases the box exactly.
    put_image(left, top, saved, COPY_PUT);
    restore();
}

}  // namespace navora
