// The command-line driver: option letters and modifiers, the error lines, path
// forming and shortening, copies and safe replacement, and the defaults block.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <cstring>

#include "core/errors.h"
#include "platform/files.h"
#include "app/export_command.h"
#include "app/option_table.h"
#include "app/program.h"
#include "core/settings.h"
#include "support/test_support.h"

namespace navora {
namespace {

using test::ScratchDir;

// Expected values of the eight options, in the order the checks below read them.
struct FlagCase {
    const char* argument;
    int display, print, names, port, pens, ends, dxf, orientation;
};

// Each argument is given as the option word. Its first letter names the command, and any further
// letters are modifiers that set option fields.
TEST(ParseOptionTest, ModifierLettersSetTheirFlags) {
    const FlagCase cases[] = {
        {"S", 0, 0, 0, 0, 0, 0, 0, 0},
        {"SLN", 1, 0, 1, 0, 0, 0, 0, 0},   // "L" is tested after "H" ...
        {"SHL", 1, 0, 0, 0, 0, 0, 0, 0},   // ... so it wins whatever the order typed
        {"SH", 2, 0, 0, 0, 0, 0, 0, 0},
        {"VN2", 0, 0, 1, 1, 0, 0, 0, 0},
        {"HTE", 0, 0, 0, 0, 1, 1, 0, 0},
        {"CB", 0, 0, 0, 0, 0, 0, 1, 0},
        {"ORP", 0, 1, 0, 0, 0, 0, 0, 1},
        {"SNX", 0, 0, 1, 0, 0, 0, 0, 0},   // X is no modifier
        {"SNNN", 0, 0, 1, 0, 0, 0, 0, 0},  // repeats do nothing more
        {"", 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        Command command = parse_command({"NAVORA", c.argument, "DOOR"});
        // Only the first letter of the option word stays in words, and the modifier letters are
        // removed.
        EXPECT_EQ(command.words, (std::vector<std::string>{"NAVORA", std::string(c.argument).substr(0, 1), "DOOR"}));
        const Options& o = command.options;
        EXPECT_EQ(o.display_type, c.display);
        EXPECT_EQ(o.print_after_display, c.print);
        EXPECT_EQ(o.show_names, c.names);
        EXPECT_EQ(o.lpt_port, c.port);
        EXPECT_EQ(o.pen_order, c.pens);
        EXPECT_EQ(o.end_point, c.ends);
        EXPECT_EQ(o.dxf_format, c.dxf);
        EXPECT_EQ(o.page_orientation, c.orientation);
    }
}

// The command line upper-cases every word, modifiers included; a "--" word in
// the option's place stays whole and sets nothing.
TEST(ParseOptionTest, WordsAreUpperCasedAndLongWordsKeptWhole) {
    // word() past the end returns an empty string rather than failing.
    Command lower = parse_command({"navora", "sn", "door", "5"});
    EXPECT_EQ(lower.words, (std::vector<std::string>{"NAVORA", "S", "DOOR", "5"}));
    EXPECT_EQ(lower.letter(), 'S');
    EXPECT_EQ(lower.options.show_names, 1);
    EXPECT_EQ(lower.word(7), "");
    Command long_word = parse_command({"navora", "--hn", "door"});
    EXPECT_EQ(long_word.words[1], "--HN");
    // Options{} compares the whole struct, so not one field may be set by a word starting with
    // "--".
    EXPECT_EQ(long_word.options, Options{});
    // With no option word, letter() gives '\0'.
    EXPECT_EQ(parse_command({"navora"}).letter(), '\0');
}

// The value follows a colon and one full stop closes the line. A value that already ends in a dot
// gets none added, as "ODD." shows, and codes 0 and 22 both fall to the generic program error.
TEST(ErrorLineTest, MessagesValuesAndOneFullStop) {
    struct Case {
        ErrorCode code;
        const char* value;
        const char* line;
    };
    const Case cases[] = {
        {CANT_OPEN_SLIDE, "DEMO.SLD", "Error: Can't open slide file: DEMO.SLD."},
        {CANT_OPEN_PRINTER_PORT, "", "Error: Can't open printer port."},
        {NOT_ENOUGH_MEMORY, "", "Error: Not enough memory available."},
        {WRONG_ARGUMENT_COUNT, "", "Error: Incorrect number of arguments."},
        {CANT_OPEN_PRINTER_FILE, "", "Error: Can't open printer definition file: NAVORA.PDL."},
        {ENTRY_TO_CHANGE_MISSING, "DOOR", "Error: Entry to update or delete isn't in library: DOOR."},
        {0, "", "Error: Program error."},
        {22, "", "Error: Program error."},
        {INVALID_OPTION, "K", "Error: Invalid option: K."},
        {CANT_OPEN_LIBRARY, "ODD.", "Error: Can't open library file: ODD."},
    };
    for (const auto& c : cases) EXPECT_EQ(error_line(c.code, c.value), c.line);
}

TEST(PathTest, ForceExtensionReplacesWhateverWasTyped) {
    const std::pair<const char*, const char*> cases[] = {
        {"LIB", "LIB.SLB"},
        {"C:\\X\\LIB.OLD", "C:\\X\\LIB.SLB"},
        {"DOOR.XYZ", "DOOR.SLB"},
        {"sub/door.sld", "sub/door.SLB"},
        {"VERYLONGNAME", "VERYLONGNAME.SLB"},  // host names are never cut
        {"DIR.D\\NAME", "DIR.D\\NAME.SLB"},    // a dot in a directory is no extension
        {"A.B.C", "A.B.SLB"},
        {"C:NAME.X", "C:NAME.SLB"},
    };
    // Only an extension in the last path part is replaced, and only the last dot counts: "A.B.C"
    // keeps "A.B".
    for (auto [path, expected] : cases) EXPECT_EQ(force_extension(path, ".SLB"), expected) << path;
}

TEST(PathTest, NamesAndDirectories) {
    // base_name cuts to eight characters, while whole_base_name keeps the full name. Both drop
    // directory and extension.
    EXPECT_EQ(base_name("C:\\A\\B\\VERYLONGNAME.SLD"), "VERYLONG");
    EXPECT_EQ(whole_base_name("C:\\A\\B\\VERYLONGNAME.SLD"), "VERYLONGNAME");
    EXPECT_EQ(base_name("SUB\\DOOR.XYZ"), "DOOR");
    EXPECT_EQ(base_name("door"), "door");
    // directory_part keeps the trailing separator, accepts either slash and keeps a bare drive
    // prefix such as "C:".
    EXPECT_EQ(directory_part("C:\\ACAD\\DOOR.SLD"), "C:\\ACAD\\");
    EXPECT_EQ(directory_part("build/navora"), "build/");
    EXPECT_EQ(directory_part("NAVORA"), "");
    EXPECT_EQ(directory_part("C:DOOR"), "C:");
    EXPECT_EQ(strip_extension("C:\\ACAD\\DOOR.SLD"), "C:\\ACAD\\DOOR");
}

TEST(PathTest, ShortenedForWindows) {
    // At width 15 the 15-character "C:\ACAD\SLIDES\" is still shortened, to 14 characters, while
    // the 8-character "C:\ACAD\" stays whole.
    EXPECT_EQ(shorten_directory("C:\\ACAD\\SLIDES\\", 15), "C:\\...\\SLIDES\\");
    EXPECT_EQ(shorten_directory("C:\\ACAD\\", 15), "C:\\ACAD\\");
    EXPECT_EQ(shorten_directory("<None>", 3), "<None>");
    EXPECT_EQ(shorten_directory("", 15), "");
    // The 29-character path keeps as many trailing parts as fit: at width 20 the 16-character
    // "C:\...\DOORS.SLB", at width 25 the 21-character form with LIBS, and at 60 the whole path.
    EXPECT_EQ(shorten_path("C:\\ACAD\\SLIDES\\LIBS\\DOORS.SLB", 20), "C:\\...\\DOORS.SLB");
    EXPECT_EQ(shorten_path("C:\\ACAD\\SLIDES\\LIBS\\DOORS.SLB", 25), "C:\\...\\LIBS\\DOORS.SLB");
    EXPECT_EQ(shorten_path("C:\\ACAD\\SLIDES\\LIBS\\DOORS.SLB", 60), "C:\\ACAD\\SLIDES\\LIBS\\DOORS.SLB");
    EXPECT_EQ(shorten_path("", 20), "<None>");
    // Not even the file name fits beside the drive.
    EXPECT_EQ(shorten_path("C:\\ACAD\\SLIDES\\DOORS.SLB", 14), "...DOORS.SLB");
    // Width 14 gives the 12-character "...DOORS.SLB", width 10 the bare 9-character name, width 5
    // only the dots, and width 3 nothing.
    EXPECT_EQ(shorten_path("C:\\ACAD\\SLIDES\\DOORS.SLB", 10), "DOORS.SLB");
    EXPECT_EQ(shorten_path("C:\\ACAD\\SLIDES\\DOORS.SLB", 5), "...");
    EXPECT_EQ(shorten_path("C:\\ACAD\\SLIDES\\DOORS.SLB", 3), "");
}

// Each test runs with the scratch directory as its current directory, so the relative names below
// land there. TearDown restores the previous directory before the members, the scratch directory
// among them, are destroyed.
class FileTest : public ::testing::Test {
   protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir.path);
    }
    void TearDown() override { std::filesystem::current_path(previous); }
    ScratchDir dir;
    std::filesystem::path previous;
};

TEST_F(FileTest, NamesMatchIgnoringCase) {
    std::filesystem::create_directory("Slides");
    test::write_text("Slides/House.sld", "x");
    test::write_text("Slides/house.SLD", "y");
    // Both files match regardless of case, and byte order picks "House.sld" because 'H' sorts
    // before 'h'.
    EXPECT_EQ(host_path("SLIDES\\HOUSE.SLD"), "Slides/House.sld");  // first in byte order
    EXPECT_EQ(host_path("slides/house.SLD"), "Slides/house.SLD");   // as written when it exists
    EXPECT_EQ(host_path("SLIDES/NEW.SLD"), "Slides/NEW.SLD");       // a new file keeps its name
    // A drive prefix is dropped: "C:/tmp" becomes absolute, and "C:SLIDES" is taken relative to
    // the current directory.
    EXPECT_EQ(host_path("C:/tmp"), "/tmp");
    EXPECT_EQ(host_path("C:SLIDES"), "Slides");
    EXPECT_TRUE(dos_exists("slides\\HOUSE.SLD"));
    // dos_exists reports files only, so a matching directory gives false.
    EXPECT_FALSE(dos_exists("SLIDES"));  // a directory is no file
}

TEST_F(FileTest, CopyBytesNeverInventsBytes) {
    test::write_text("src", "abcdef");
    FilePtr in = dos_open_read("src");
    NewFile out;
    ASSERT_TRUE(create_new_file(out, "dst"));
    // copy_bytes takes a source offset and a count. Done means all of the count was copied.
    EXPECT_EQ(copy_bytes(in.get(), 0, 4, out.file.get()), Copied::Done);
    // From offset 4 only two of the ten bytes exist. Those two are copied and SourceEnded is
    // reported, so the result holds exactly six bytes.
    EXPECT_EQ(copy_bytes(in.get(), 4, 10, out.file.get()), Copied::SourceEnded);  // only two are left
    ASSERT_TRUE(finish_new_file(out));
    EXPECT_EQ(test::read_file("dst"), (std::vector<std::uint8_t>{'a', 'b', 'c', 'd', 'e', 'f'}));
}

// The names in the current directory, sorted.
std::vector<std::string> names_here() {
    // directory_iterator also lists hidden names, which the temporary files use. Sorting makes the
    // comparisons independent of directory order.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Until finish_new_file, the data lie in a hidden temporary file beside the target, named after
// the target and the process id.
TEST_F(FileTest, ANewFileStandsUnderItsNameOnlyWhenFinished) {
    {
        NewFile scratch;
        ASSERT_TRUE(create_new_file(scratch, "out.dxf"));
        std::fputs("half", scratch.file.get());
        // Beside its name, under a name that says what it is and whose it is.
        auto names = names_here();
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names[0].rfind(".out.dxf.navora-" + std::to_string(::getpid()) + "-", 0), 0u) << names[0];
    }
    // A NewFile destroyed without being finished removes its temporary file and never creates the
    // target.
    EXPECT_TRUE(names_here().empty());
    NewFile done;
    ASSERT_TRUE(create_new_file(done, "out.dxf"));
    std::fputs("whole", done.file.get());
    ASSERT_TRUE(finish_new_file(done));
    EXPECT_EQ(names_here(), std::vector<std::string>{"out.dxf"});
}

TEST_F(FileTest, ReplacingKeepsTheOldFileUntilTheNewOneIsComplete) {
    test::write_text("LIB.SLB", "old");
    std::filesystem::permissions("LIB.SLB", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    NewFile scratch;
    // The lower-case name finds "LIB.SLB", and the existing file's spelling and permission bits
    // are kept after replacement.
    ASSERT_TRUE(create_new_file(scratch, "lib.slb"));  // found ignoring case
    std::fputs("new", scratch.file.get());
    EXPECT_EQ(test::read_file("LIB.SLB"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    ASSERT_TRUE(finish_new_file(scratch));
    EXPECT_EQ(test::read_file("LIB.SLB"), (std::vector<std::uint8_t>{'n', 'e', 'w'}));
    EXPECT_EQ(names_here(), std::vector<std::string>{"LIB.SLB"});
    // Only the owner's read and write bits are expected, the same ones set on the old file before
    // it was replaced.
    EXPECT_EQ(std::filesystem::status("LIB.SLB").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(FileTest, AFailedReplacementLeavesTheTargetAndRemovesTheTemporaryFile) {
    NewFile scratch;
    ASSERT_TRUE(create_new_file(scratch, "OUT"));
    std::fputs("new", scratch.file.get());
    // A directory that took the name meanwhile cannot be replaced by a file.
    std::filesystem::create_directory("OUT");
    test::write_text("OUT/KEEP", "old");
    EXPECT_FALSE(finish_new_file(scratch));
    // After the failure only the directory remains, so the temporary file was removed and the
    // directory's contents are untouched.
    EXPECT_EQ(names_here(), std::vector<std::string>{"OUT"});
    EXPECT_EQ(test::read_file("OUT/KEEP"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
}

TEST_F(FileTest, LinksAndOtherFilesAtTheName) {
    std::filesystem::create_directory("real");
    test::write_text("real/LIB.SLB", "old");
    std::filesystem::create_symlink("real/LIB.SLB", "LINK.SLB");
    std::filesystem::create_symlink("real/NOTHING", "DANGLING.SLB");
    std::filesystem::create_directory("DIR.SLB");
    ASSERT_EQ(::mkfifo("FIFO.SLB", 0644), 0);
    // A link to a file: the file is replaced where it lies, the link stays.
    NewFile through;
    ASSERT_TRUE(create_new_file(through, "LINK.SLB"));
    std::fputs("new", through.file.get());
    ASSERT_TRUE(finish_new_file(through));
    EXPECT_TRUE(std::filesystem::is_symlink("LINK.SLB"));
    EXPECT_EQ(test::read_file("real/LIB.SLB"), (std::vector<std::uint8_t>{'n', 'e', 'w'}));
    // The target's directory still holds one entry, so no temporary file was left beside the
    // target.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("real"), {}), 1);
    // Nothing else at a name is replaced.
    for (const char* name : {"DANGLING.SLB", "DIR.SLB", "FIFO.SLB", "DIR.SLB/"}) {
        NewFile refused;
        EXPECT_FALSE(create_new_file(refused, name)) << name;
    }
    // The dangling link was not followed to create its target.
    EXPECT_FALSE(std::filesystem::exists("real/NOTHING"));
}

TEST_F(FileTest, TemporaryNamesNeverFollowALink) {
    // Links at every name this run could choose next lead to a file that must
    // stay as it is, whether a temporary name is found or not.
    test::write_text("VICTIM", "keep");
    // The stem copies the temporary-name pattern for "OUT" in this process, so links sit at
    // candidate names 1 to 400.
    const std::string stem = ".OUT.navora-" + std::to_string(::getpid()) + "-";
    for (int n = 1; n <= 400; ++n) std::filesystem::create_symlink("VICTIM", stem + std::to_string(n));
    // Three attempts, each allowed to succeed or fail, but none may write through a link.
    for (int i = 0; i < 3; ++i) {
        NewFile out;
        if (create_new_file(out, "OUT")) {
            std::fputs("new", out.file.get());
            EXPECT_TRUE(finish_new_file(out));
        }
    }
    EXPECT_EQ(test::read_file("VICTIM"), (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
    for (int n = 1; n <= 400; ++n) EXPECT_TRUE(std::filesystem::is_symlink(stem + std::to_string(n)));
}

TEST_F(FileTest, OnlyRegularFilesAreRead) {
    test::write_text("FILE", "x");
    std::filesystem::create_symlink("FILE", "LINK");
    std::filesystem::create_directory("DIR");
    ASSERT_EQ(::mkfifo("FIFO", 0644), 0);
    EXPECT_TRUE(dos_open_read("FILE"));
    EXPECT_TRUE(dos_open_read("LINK"));
    for (const char* name : {"DIR", "FIFO", "/dev/zero", "/dev/null", "MISSING"}) {
        // Only regular files, reached directly or through a link, are opened. Devices,
        // directories, FIFOs and missing names are refused.
        EXPECT_FALSE(dos_open_read(name)) << name;  // at once: a FIFO without a writer does not wait
    }
}

TEST_F(FileTest, EntryNamesAreCutAtACharacterBoundary) {
    // base_name cuts at eight bytes and backs off to a UTF-8 boundary. "ABCDEFG" plus the 2-byte é
    // makes 9, so é goes, while "ABCDEF" plus é makes exactly 8 and stays. The 3-byte € fits after
    // five letters but not after six. Bytes that are not UTF-8 are cut at eight bytes.
    EXPECT_EQ(base_name("ABCDEFG\xC3\xA9X.SLD"), "ABCDEFG");                  // é would be split
    EXPECT_EQ(base_name("ABCDEF\xC3\xA9X.SLD"), "ABCDEF\xC3\xA9");            // é fits
    EXPECT_EQ(base_name("ABCDE\xE2\x82\xACXY.SLD"), "ABCDE\xE2\x82\xAC");     // € fits
    EXPECT_EQ(base_name("ABCDEF\xE2\x82\xACX.SLD"), "ABCDEF");                // € would be split
    EXPECT_EQ(base_name("\x80\x81\x82\x83\x84\x85\x86\x87\x88.SLD"), "\x80\x81\x82\x83\x84\x85\x86\x87");  // no UTF-8
}

TEST_F(FileTest, CopyFileAndMoveFile) {
    test::write_text("a", std::string(100000, 'q'));
    // "A" finds the file "a" regardless of case. The 100,000-byte size checks that every byte is
    // copied.
    EXPECT_TRUE(copy_file("A", "b"));
    EXPECT_EQ(test::read_file("b").size(), 100000u);
    EXPECT_FALSE(copy_file("missing", "c"));
    // move_file leaves no source behind.
    EXPECT_TRUE(move_file("b", "moved"));
    EXPECT_FALSE(std::filesystem::exists("b"));
    EXPECT_EQ(test::read_file("moved").size(), 100000u);
}

TEST(SettingsTest, TheFreshBlockIsLaidOutByteForByte) {
    // The block is 484 bytes. The checks compare fixed regions: an 8-byte tag, bytes 8 to 27 zero
    // in a fresh block (the option words at 12 included), 12 bytes at 28, and the printer record
    // from offset 40.
    auto bytes = encode_settings(program_settings);
    ASSERT_EQ(bytes.size(), 484u);
    EXPECT_EQ(std::memcmp(bytes.data(), "SelfMod\0", 8), 0);
    for (int i = 8; i < 28; ++i) EXPECT_EQ(bytes[i], 0) << i;
    const std::uint8_t colours[12] = {3, 0, 11, 0, 1, 0, 48, 0, 4, 0, 1, 0};
    EXPECT_EQ(std::memcmp(bytes.data() + 28, colours, 12), 0);
    // The built-in printer record follows.
    EXPECT_EQ(std::memcmp(bytes.data() + 40, "Epson FX-85\0", 12), 0);
    EXPECT_EQ(bytes[40 + 50], 0x59);
    EXPECT_EQ(bytes[40 + 56], 'V');
    EXPECT_EQ(bytes[40 + 60], 120);
    EXPECT_EQ(bytes[40 + 62], 72);
    EXPECT_EQ(bytes[40 + 68], 0xFF);
    EXPECT_EQ(bytes[40 + 69], 0x0B);
    const std::uint8_t band_start[] = {0x1B, 0x4C, '<', 'C', 'L', '>', 0xFF};
    // The 11 read here is the same offset used after 40 + 92 where the band-start bytes are
    // compared.
    EXPECT_EQ(bytes[40 + 70 + 2 * 4], 11);
    EXPECT_EQ(std::memcmp(bytes.data() + 40 + 92 + 11, band_start, sizeof band_start), 0);
    EXPECT_EQ(bytes[483], 0xFF);
    // In memory the block is the same bytes.
    EXPECT_EQ(std::memcmp(&program_settings, bytes.data(), bytes.size()), 0);
}

TEST(SettingsTest, PrinterRecordsRoundTrip) {
    // Encoding, decoding and encoding again must give identical bytes.
    auto bytes = encode_printer_definition(program_settings.printer);
    PrinterDefinition back = decode_printer_definition(bytes.data());
    EXPECT_EQ(encode_printer_definition(back), bytes);
}

// The eight options lie in the saved block in their order, from offset 12.
TEST(SettingsTest, OptionsLieInTheBlockInTheirOrder) {
    ProgramSettings settings = program_settings;
    // Each option is stored as a 16-bit value, low byte first. Option 3, at i = 2, gives byte 16 =
    // 3 and byte 17 = 0.
    settings.options = Options{1, 2, 3, 4, 5, 6, 7, 8};
    auto bytes = encode_settings(settings);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(bytes[static_cast<std::size_t>(12 + 2 * i)], i + 1);
        EXPECT_EQ(bytes[static_cast<std::size_t>(13 + 2 * i)], 0);
    }
}

}  // namespace
}  // namespace navora

namespace navora {
namespace {

// The usage text, --help and the export command's usage come from one table:
// every option letter, modifier and long option is in them, and each export
// option is taken by the export command's parser.
TEST(OptionTableTest, EveryRowReachesTheTextsAndTheParser) {
    // Each option-letter row's text must appear in the usage, and each modifier row's text in the
    // modifier help.
    const std::string usage = usage_text(), modifiers = modifier_help_text(), long_help = long_option_help_text();
    for (const OptionLetterRow& row : option_letter_rows()) EXPECT_NE(usage.find(row.text), std::string::npos);
    for (const ModifierRow& row : modifier_rows()) {
        EXPECT_NE(modifiers.find(row.text), std::string::npos);
        for (const ModifierEffect& effect : row.effects) {
            if (effect.option) {
                // For every effect that names an option member, the modifier letter alone must set
                // that member, reached through the member pointer, to the row's value.
                EXPECT_EQ(options_of_modifiers(std::string(1, effect.letter)).*effect.option, effect.value);
            }
        }
    }
    for (const LongOptionRow& row : long_option_rows()) {
        SCOPED_TRACE(row.name);
        // A long option appears in the help at the start of an indented line.
        EXPECT_NE(long_help.find(std::string("\n    ") + row.name), std::string::npos);
        if (!row.exports) continue;
        EXPECT_NE(export_usage_text().find(row.name), std::string::npos);
        ExportCommand command;
        std::string error;
        // Every list starts with "--to png". For the To row itself, "--to svg" follows it, so the
        // parser must accept a repeated --to.
        std::vector<std::string> args = {"--to", "png", row.name};
        // A value is chosen per option: a format for To, a width-by-height size for Size, a colour
        // for Background and "out" for any other value option. "A" then comes last as the input.
        if (row.value) args.push_back(row.id == LongOptionId::To ? "svg" : row.id == LongOptionId::Size ? "8x8"
                                      : row.id == LongOptionId::Background ? "white" : "out");
        args.push_back("A");
        EXPECT_TRUE(parse_export_command(args, command, error)) << error;
    }
}

}  // namespace
}  // namespace navora
