/*
 * Holds the constant tables of option letters, modifier letters and long options, and builds from
 * them the usage text, the --help sections, the export usage line and the options that modifier
 * letters set. The help texts format rows through append_row, which pads the shown column and
 * indents each continuation line under the first. options_of_modifiers applies each row's effects
 * through member pointers into Options. export_option_named and export_usage_text consider only
 * the rows marked as the export command's.
 */
#include "app/option_table.h"

namespace navora {

namespace {

// The usage text lists these rows in this order.
constexpr OptionLetterRow OPTION_LETTERS[] = {
    {"a", "Add slidefile(s) to slidelib"},
    {"c", "Convert slidefile to .DXF format"},
    {"d", "Delete slidefile from slidelib"},
    {"e", "Extract slidefile from slidelib"},
    {"f", "Flip through slidelib"},
    {"g", "Gyroview.  Display slidfile and enable pans and zooms"},
    {"h", "Create an HPGL plot file from slidefile"},
    {"i", "Initialize (create) library slidelib with slidefile"},
    {"l,w", "List or wide list of slides in slidelib"},
    {"m", "Merge slidelib2 into slidelib"},
    {"o", "Output slidefile to Epson printer"},
    {"p", "Present Slideshow held in .SHW file"},
    {"q", "Quadivew. Format: navora q [Time] [Slide1] {[Slide2]...}"},
    {"r", "Remove slidefile from slidelib"},
    {"s", "Show slidefile (for time, at zoom if present)"},
    {"u", "Update slidfile in slidelib"},
    {"v", "View slidefile from slidelib (for time, at zoom if present)"},
    {"x", "Xplode all slidefiles from slidelib"},
    {"+,-", "Convert to new or old format"},
};

// In the order --help lists them; "H" before "L" in one row, so that "L" wins.
constexpr ModifierRow MODIFIERS[] = {
    {"n", "write the slide name on the drawing", {{'N', &Options::show_names, 1}}},
    {"p", "print the screen when a display ends", {{'P', &Options::print_after_display, 1}}},
    {"2", "use the second printer port (LPT2)", {{'2', &Options::lpt_port, 1}}},
    {"r", "print landscape (sideways)", {{'R', &Options::page_orientation, 1}}},
    {"b", "binary DXF (with c)", {{'B', &Options::dxf_format, 1}}},
    {"t", "HPGL: plot one pen at a time (with h)", {{'T', &Options::pen_order, 1}}},
    {"e", "HPGL: join connected vectors, each from its nearer end (with h)", {{'E', &Options::end_point, 1}}},
    {"l,h",
     "use the 8514 adapter at low or high resolution",
     {{'H', &Options::display_type, 2}, {'L', &Options::display_type, 1}}},
};

using enum LongOptionId;
// --help and --version are the only rows not marked for export, so export_option_named refuses
// them. A text that begins with a line feed starts on the next line, because append_row turns
// every line feed into an indented new line.
constexpr LongOptionRow LONG_OPTIONS[] = {
    {Help, "--help", nullptr, "this text", false},
    {Version, "--version", nullptr, "the name and version", false},
    {To, "--to", "png|svg|pdf|sld|slb|txt",
     "\nexport slides, library entries (LIB(ENTRY)) and whole\nlibraries as pictures or documents, or make slides,\n"
     "one library or slide text from them and from drawings\n(.dxf) and slide text (.txt):\n"
     "navora --to FORMAT [options] INPUT...",
     true},
    {Output, "--output", "PATH",
     "export into the directory PATH, or into the file PATH\nwhen there is one output (default: the current directory)",
     true},
    {Size, "--size", "WxH",
     "picture size (default: the slide's own size); the screen\nof slides made from drawings (default 1024x768)", true},
    {Background, "--background", "black|white|none", "\nthe colour behind the drawing", true},
    {Stretch, "--stretch", nullptr, "fill the size in both directions, as the screen does", true},
    {Sheet, "--sheet", nullptr, "one contact sheet of all inputs", true},
    {View, "--view", "extents|active|NAME|X0,Y0,X1,Y1",
     "\nwhat of a drawing a slide shows (default: extents)", true},
    {Layers, "--layers", "PATTERN[,PATTERN]", "\ndraw only the drawing's layers that match", true},
    {LongNames, "--long-names", nullptr, "library entry names up to 31 characters, not 8", true},
    {Force, "--force", nullptr, "replace outputs that already exist", true},
    {Quiet, "--quiet", nullptr, "no progress line", true},
};

// How a long option is written: its name, and its value after a space.
std::string written(const LongOptionRow& row) {
    // For example "--size WxH" for a row with a value, or just "--force" for a flag.
    return row.value ? std::string(row.name) + " " + row.value : std::string(row.name);
}

// "\n    " + `shown` padded to `width` columns + `separator` + the text, whose
// continuation lines line up under its first.
void append_row(std::string& text, std::string_view shown, std::size_t width, std::string_view separator,
                std::string_view description) {
    text += "\n    ";
    text += shown;
    // A shown column wider than `width` is not cut and gets no padding, so its text would run
    // straight on. At width 20, "--view extents|active|NAME|X0,Y0,X1,Y1" is that wide, which is
    // why its description begins with a line feed.
    if (shown.size() < width) text.append(width - shown.size(), ' ');
    text += separator;
    // The indent is 4 + width + separator size: with width 4 and "- ", continuation lines start at
    // column 10, under the text's first character.
    const std::string indent = "\n" + std::string(4 + width + separator.size(), ' ');
    for (char c : description) {
        if (c == '\n') text += indent;
        else text += c;
    }
}

}  // namespace

// Each span covers a whole static array, so it stays valid for the life of the program.
std::span<const OptionLetterRow> option_letter_rows() { return OPTION_LETTERS; }
std::span<const ModifierRow> modifier_rows() { return MODIFIERS; }
std::span<const LongOptionRow> long_option_rows() { return LONG_OPTIONS; }

Options options_of_modifiers(std::string_view modifiers) {
    Options options;
    for (const ModifierRow& row : MODIFIERS) {
        for (const ModifierEffect& effect : row.effects) {
            // A one-letter row leaves its second effect value-initialized with a null member
            // pointer, and the null check skips it. Only upper-case characters can match, because
            // every effect's letter is upper case.
            if (effect.option && modifiers.find(effect.letter) != std::string_view::npos) {
                // Later effects overwrite earlier ones: in the "l,h" row H sets 2 and then L sets
                // 1, so "HL" gives display_type 1.
                options.*effect.option = effect.value;
            }
        }
    }
    return options;
}

std::string usage_text() {
    std::string text =
        "\nUsage: NAVORA option [slidlib/slidefile][slidefile/slidelib2][Time][Zoom]"
        "\nOption must be one of the following:";
    // Width 4 with the "- " separator puts each letter's text at column 10.
    for (const OptionLetterRow& row : OPTION_LETTERS) append_row(text, row.shown, 4, "- ", row.text);
    return text;
}

std::string modifier_help_text() {
    std::string text = "\nModifier letters follow the option letter (sn, vn2, hte, cb):";
    for (const ModifierRow& row : MODIFIERS) append_row(text, row.shown, 4, "- ", row.text);
    return text;
}

std::string long_option_help_text() {
    std::string text = "\nLong options (never taken for option letters):";
    // Width 20 and no separator, so descriptions start at column 24.
    for (const LongOptionRow& row : LONG_OPTIONS) append_row(text, written(row), 20, "", row.text);
    return text;
}

const LongOptionRow* export_option_named(std::string_view name) {
    for (const LongOptionRow& row : LONG_OPTIONS) {
        // Only export rows can be returned: "--help" is in the table but still gives null here.
        if (row.exports && name == row.name) return &row;
    }
    return nullptr;
}

std::string export_usage_text() {
    // Lines of at most 80 columns, the continuations under the first option.
    constexpr std::size_t WIDTH = 80;
    // A line feed plus 13 spaces, the length of "Usage: navora", so wrapped items line up under
    // the first option.
    const std::string indent = "\n             ";
    std::string text = "Usage: navora";
    std::string flags = indent;
    // The columns count the characters on the current line; for the flags the line feed is left
    // out, so both start at 13.
    std::size_t text_column = text.size(), flags_column = indent.size() - 1;
    for (const LongOptionRow& row : LONG_OPTIONS) {
        if (!row.exports) continue;
        // --to alone is shown without brackets because the command cannot run without it.
        const bool required = row.id == To;
        std::string item = required ? written(row) : "[" + written(row) + "]";
        // Rows with a value go onto `text` and flags go onto `flags`, which is appended
        // afterwards. Every valued option is therefore listed before any flag, and the flags
        // always begin on a new line.
        std::string& line = row.value ? text : flags;
        std::size_t& column = row.value ? text_column : flags_column;
        // At column 70, a 12-character item would reach 83, past 80, so the line wraps to column
        // 13 first.
        if (column + 1 + item.size() > WIDTH) {
            line += indent;
            column = indent.size() - 1;
        }
        line += " " + item;
        column += 1 + item.size();
    }
    // "INPUT..." follows the last flag on its line, and the explanation of INPUT follows on lines
    // of its own.
    return text + flags +
           " INPUT...\nINPUT is a slide file, a library (every entry) or LIBRARY(ENTRY);\n"
           "for sld, slb and txt also a drawing (.dxf) or slide text (.txt).\n";
}

}  // namespace navora
