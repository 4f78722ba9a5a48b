/*
 * Sorts the arguments that begin with "--" into the export command, --help, --version or an
 * invalid option before the one-letter command line sees them, and writes the --help and --version
 * texts. find_long_option checks in a fixed order: a --to before any bare "--", then an exact
 * --help, then an exact --version, then the first other "--" word. The help text joins the option
 * table's usage, modifier and long-option sections with fixed paragraphs, then adds one line for
 * each data file saying where it is looked for and whether it is there.
 */
#include "app/long_options.h"

#include <sys/stat.h>

#include <algorithm>

#include "core/banner.h"
#include "app/option_table.h"
#include "app/program.h"
#include "platform/console.h"
#include "platform/dos_files.h"
#include "core/printer_definition.h"
#include "print/printer_file.h"

namespace navora {

namespace {

constexpr char HELP_FILE_NAME[] = "NAVORA.HLP";

// The export command's options all begin with "--", and its inputs may too
// after a bare "--", so it is asked for by --to alone.
bool asks_for_export(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        // A bare "--" ends the search, so a "--to" after it is an input name and not the option:
        // "x -- --to" asks for no export.
        if (argument == "--") return false;
        // rfind at position 0 is a prefix test: "--to=png" matches, but "--top" matches neither
        // this nor the exact "--to".
        if (argument == "--to" || argument.rfind("--to=", 0) == 0) return true;
    }
    return false;
}

// "NAME  where it is", with the number of records of `record_size` bytes it
// holds (when that is not 0), or that it is missing.
std::string data_file_line(const std::string& name, const std::string& path, std::size_t record_size) {
    std::string line = "\n    " + name + "          " + path;
    struct stat status;
    // A path that cannot be stat-ed, or that names a directory or device rather than a regular
    // file, is reported as not found.
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return line + " (not found)";
    if (record_size == 0) return line;
    // Integer division: 1000 bytes with 300-byte records reports 3, so a partial record at the end
    // is not counted.
    return line + " (" + std::to_string(static_cast<std::size_t>(status.st_size) / record_size) + " printer records)";
}

}  // namespace

bool is_long_word(const std::string& argument) { return argument.rfind("--", 0) == 0; }

LongOptionRequest find_long_option(const std::vector<std::string>& arguments) {
    if (asks_for_export(arguments)) return {LongOption::Export, "--to"};
    // Only an exact match counts, so "--help=x" is not --help and falls through to the
    // invalid-word loop below.
    auto given = [&](const char* word) { return std::find(arguments.begin(), arguments.end(), word) != arguments.end(); };
    if (given("--help")) return {LongOption::Help, "--help"};
    if (given("--version")) return {LongOption::Version, "--version"};
    for (const std::string& argument : arguments) {
        // A bare "--" also begins with "--", so on its own it is reported as the invalid word.
        if (is_long_word(argument)) return {LongOption::Invalid, argument};
    }
    // The default request: kind None and an empty word.
    return {};
}

void write_help() {
    console_write(banner_text());
    write_usage();
    console_write("\n" + modifier_help_text());
    console_write(
        "\n"
        "\nZoom letters (s, v, o): 1 to 4 the whole slide in a quarter of the screen;"
        "\n    A to E a quarter of the slide at twice the size (A upper left, B upper right,"
        "\n    C centre, D lower left, E lower right); F to Z a sixteenth at four times;"
        "\n    5 the view left by the previous drawing; none or - the whole screen."
        "\n");
    console_write(long_option_help_text());
    console_write(
        "\n"
        "\nEnvironment:"
        "\n    NAVORA_DISPLAY      window, terminal or headless: where screens are shown"
        "\n    NAVORA_ADAPTER      vga (default), ega, cga, hercules, 8514 or none"
        "\n    NAVORA_KEYS         a key script that types for the keyboard and the mouse,"
        "\n                        e.g. \"Down Down * Enter\" or \"MouseL@100,80 Esc\""
        "\n    NAVORA_SNAPSHOT     a directory: headless screens are written there as"
        "\n                        0001.png, 0002.png... each time the program waits"
        "\n    NAVORA_LPT1..3      a file or device that stands for that printer port"
        "\n"
        "\nExit status: 0 done, or stopped with Ctrl-C; 1 an error, the usage text or an"
        "\n    invalid option; 2 an existing output that you chose not to overwrite."
        "\n"
        "\nFiles (beside the program, else in its ../share/navora/):");
    console_write(data_file_line(PRINTER_FILE_NAME, printer_file_path(), PRINTER_DEFINITION_SIZE));
    // A record size of 0 reports only whether the help file is there, with no count.
    console_write(data_file_line(HELP_FILE_NAME, program_data_file(HELP_FILE_NAME), 0));
    console_write("\n");
}

void write_version() { console_write("Navora " NAVORA_VERSION "\n"); }

}  // namespace navora
