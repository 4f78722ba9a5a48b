// The printer file: names and preselection from whole records, choosing a
// printer into the settings, its errors, and the records the build ships.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "core/interaction.h"
#include "platform/dos_files.h"
#include "print/printer_file.h"
#include "support/test_support.h"
#include "unit/printer_fixture.h"

namespace navora {
namespace {

using test::ScratchDir;

// Copies the built-in record so that every field except the name keeps the built-in value. The
// memset clears whatever the built-in name left behind, so a shorter name is followed by zero
// bytes; the memcpy copies no terminator and depends on that zeroed tail. The name must not be
// longer than the field.
PrinterDefinition named(const char* name) {
    PrinterDefinition record = builtin_printer_definition();
    std::memset(record.name, 0, sizeof record.name);
    std::memcpy(record.name, name, std::strlen(name));
    return record;
}

// Concatenates the encoded records in order, then appends `extra` bytes of 0x55 that do not make
// up a whole record.
std::vector<std::uint8_t> file_of(std::initializer_list<PrinterDefinition> records, std::size_t extra = 0) {
    std::vector<std::uint8_t> bytes;
    for (const PrinterDefinition& record : records) {
        auto one = encode_printer_definition(record);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    bytes.resize(bytes.size() + extra, 0x55);
    return bytes;
}

// The shell's pick list, played by the test.
std::vector<std::string> listed;
// -2 means the pick list was never called, which differs from -1 (nothing preselected).
int highlighted = -2;
// The pick list returns this value as the user's choice; -1 plays Esc.
int answer = -1;
// Records what choose_printer offered and which entry it highlighted, then gives back the scripted
// answer.
int fake_pick_list(const std::vector<std::string>& names, int preselected) {
    listed = names;
    highlighted = preselected;
    return answer;
}

// The shell's windows, played by the test: the error boxes it would show.
struct RecordingInteraction : QuietInteraction {
    std::vector<std::string> error_boxes;
    // Keeps each failure as the text line the shell would show, so tests can compare exact
    // messages.
    void report(const Failure& failure) override { error_boxes.push_back(error_line(failure)); }
};

// Runs choose_printer as the menu shell would.
struct ShellSelection {
    // Starts as the built-in printer, so its name decides the first preselection.
    PrinterDefinition printer = builtin_printer_definition();
    RecordingInteraction ui;
    // The pick-list globals are shared by every test, so each selection resets them first.
    ShellSelection() {
        listed.clear();
        highlighted = -2;
    }
    bool choose(const std::string& path) { return choose_printer(path, fake_pick_list, printer, ui); }
};

TEST(PrinterFileTest, WholeRecordsOnlyAndTheLastEqualNameIsPreselected) {
    ScratchDir dir;
    const char* long_name = "A name of 24 characters.";
    ASSERT_EQ(std::strlen(long_name), 24u);
    // 1000 bytes: two whole records and 112 bytes that are ignored.
    test::write_file(dir / "two.pdl", file_of({named("Epson FX-85"), named(long_name)}, 112));
    FilePtr file = dos_open_read((dir / "two.pdl").string());
    PrinterList list = read_printer_names(file.get(), "Epson FX-85");
    EXPECT_EQ(list.names, (std::vector<std::string>{"Epson FX-85", long_name}));
    EXPECT_EQ(list.preselected, 0);
    PrinterDefinition record{};
    EXPECT_TRUE(read_printer_record(file.get(), 1, record));
    EXPECT_EQ(printer_name(record), long_name);
    // Index 2 would start at byte 888, but only the 112 ignored bytes remain there.
    EXPECT_FALSE(read_printer_record(file.get(), 2, record));

    test::write_file(dir / "three.pdl", file_of({named("Same"), named("same"), named("Same")}));
    file = dos_open_read((dir / "three.pdl").string());
    EXPECT_EQ(read_printer_names(file.get(), "Same").preselected, 2);  // case counts; the later one wins
    // A name that matches no record gives -1.
    EXPECT_EQ(read_printer_names(file.get(), "Other").preselected, -1);
}

TEST(PrinterFileTest, ChoosingCopiesTheRecordAndMarksTheSettingsChanged) {
    ScratchDir dir;
    PrinterDefinition laser = named("Laser");
    // A raster mode that the built-in record lacks shows that the whole chosen record was copied,
    // not just its name.
    laser.raster_mode = 'P';
    test::write_file(dir / "p.pdl", file_of({named("Epson FX-85"), laser}));
    std::string path = (dir / "p.pdl").string();

    ShellSelection shell;
    answer = 1;
    EXPECT_TRUE(shell.choose(path));
    EXPECT_EQ(listed, (std::vector<std::string>{"Epson FX-85", "Laser"}));
    // Index 0 is preselected because the current printer still has the built-in name.
    EXPECT_EQ(highlighted, 0);
    EXPECT_EQ(printer_name(shell.printer), "Laser");
    EXPECT_EQ(shell.printer.raster_mode, 'P');

    // The current record chosen again is still read and marks a change; Esc keeps it.
    shell.printer.raster_mode = 'X';
    EXPECT_TRUE(shell.choose(path));
    // "Laser" is now the current name, so the highlight moves to index 1.
    EXPECT_EQ(highlighted, 1);
    EXPECT_EQ(shell.printer.raster_mode, 'P');
    answer = -1;
    shell.printer.raster_mode = 'X';
    EXPECT_FALSE(shell.choose(path));
    EXPECT_EQ(shell.printer.raster_mode, 'X');
    EXPECT_TRUE(shell.ui.error_boxes.empty());
}

TEST(PrinterFileTest, MissingOrEmptyFileKeepsThePrinter) {
    ScratchDir dir;
    ShellSelection shell;
    answer = 0;
    // The error names only the file, not its directory, and the pick list is never called.
    EXPECT_FALSE(shell.choose((dir / "NAVORA.PDL").string()));
    EXPECT_EQ(shell.ui.error_boxes, (std::vector<std::string>{"Error: Can't open printer definition file: NAVORA.PDL."}));
    EXPECT_TRUE(listed.empty());

    // One byte short of a 444-byte record, so the file holds no whole record.
    test::write_file(dir / "short.pdl", std::vector<std::uint8_t>(443, 0x41));
    EXPECT_FALSE(shell.choose((dir / "short.pdl").string()));
    EXPECT_TRUE(listed.empty());  // no pick list at all
    EXPECT_EQ(shell.ui.error_boxes.size(), 1u);
    // Both failures leave the built-in record in place.
    EXPECT_EQ(printer_name(shell.printer), "Epson FX-85");
}

TEST(PrinterFileTest, TheShippedFileHoldsWorkingRecordsOfEveryKind) {
    std::string path = std::string(NAVORA_BUILD_DIR) + "/" + PRINTER_FILE_NAME;
    FilePtr file = dos_open_read(path);
    ASSERT_TRUE(file) << path;
    PrinterList list = read_printer_names(file.get(), "Epson FX-85");
    ASSERT_GE(list.names.size(), 5u);
    EXPECT_EQ(list.preselected, 0);

    PrinterDefinition first{};
    ASSERT_TRUE(read_printer_record(file.get(), 0, first));
    PrinterDefinition builtin = builtin_printer_definition();
    // The two reserved bytes are copied from the built-in record, so the comparison ignores them.
    // Every other encoded byte of the first shipped record must match the built-in one.
    first.reserved[0] = builtin.reserved[0];
    first.reserved[1] = builtin.reserved[1];
    EXPECT_EQ(encode_printer_definition(first), encode_printer_definition(builtin));

    std::set<std::string> kinds;
    test::FakeScreen screen(64, 48);
    // A diagonal of palette numbers that cycles through 1..15 gives every driver non-blank pixels
    // to print.
    for (int i = 0; i < 48; ++i) screen.at(i, i) = 1 + i % 15;
    for (std::size_t i = 0; i < list.names.size(); ++i) {
        PrinterDefinition record{};
        ASSERT_TRUE(read_printer_record(file.get(), static_cast<int>(i), record));
        SCOPED_TRACE(list.names[i]);
        std::uint8_t check = 0;
        // The name check is the XOR of the name's characters; for "AB" it is 0x41 ^ 0x42 = 0x03.
        for (char c : list.names[i]) check ^= static_cast<std::uint8_t>(c);
        EXPECT_EQ(record.name_check, check);
        auto result = test::print_fake(record, screen, 2000, 2000);
        EXPECT_TRUE(result.printed);
        EXPECT_EQ(result.status, STATUS_OK);
        // The kind key is the raster mode followed by the band height; mode 'V' with band 24 gives
        // "V24".
        kinds.insert(std::string(1, record.raster_mode) + std::to_string(record.band_height));
    }
    for (const char* kind : {"V8", "V24", "P1", "D8", "S1"}) EXPECT_TRUE(kinds.count(kind)) << kind;
}

}  // namespace
}  // namespace navora
