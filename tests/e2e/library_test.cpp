// The library operations run as a user runs them: the built program on files in
// a scratch directory. Layouts are checked byte for byte against the offsets a
// library must hold; failures must leave the library as it was and no
// temporary file behind.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/byte_order.h"
#include "slide_builder.h"
#include "support/test_support.h"

namespace navora::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Drives each library command letter through the built program in a fresh ScratchDir per test. The
// letters are i create, a add, d delete, u update, e extract, x explode, r remove, m merge, and l
// and w list. Slides come from data_of, and libraries are made by the program through make or
// assembled here byte by byte. directory_of reads the 36-byte entries back (32 name bytes, then a
// little-endian 32-bit offset) so each test can check exact offsets. Those offsets come from a
// 32-byte header, one entry per slide plus a zeroed end entry, then the slides in entry order.
// Failures must exit with status 1, show the exact error, leave the library bytes unchanged and
// let expect_no_temporaries find nothing.
const std::string COMPLETED = "\n\nNavora has completed.\n";

// Distinct slides of the sizes the examples use: a header and an end record,
// then bytes that differ by seed (a slide may carry bytes after its end
// record). Below 33 bytes no slide fits: those are plain bytes, which only
// extraction refuses.
Bytes data_of(std::size_t size, std::uint8_t seed) {
    Bytes b(size);
    // The pattern wraps modulo 256. Shifting the seed changes every byte, so two slides of one
    // size still differ after the shared header.
    for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
    Bytes slide = tools::SlideBuilder().end().bytes();
    if (size >= slide.size()) std::copy(slide.begin(), slide.end(), b.begin());
    return b;
}

// Defaulted equality lets whole directories be compared with EXPECT_EQ, and operator<< prints
// entries as name@offset in failure messages.
struct Entry {
    std::string name;
    std::uint32_t offset;
    bool operator==(const Entry&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Entry& e) { return os << e.name << "@" << e.offset; }

// The directory of library bytes, up to the end entry.
std::vector<Entry> directory_of(const Bytes& lib) {
    std::vector<Entry> entries;
    // Reading starts after the 32-byte header and steps 36 bytes at a time. It stops at an entry
    // whose first byte is zero (the end entry) or where a whole entry no longer fits, so a library
    // with no end entry still reads up to its size. strnlen caps a name that fills all 32 bytes.
    for (std::size_t at = 32; at + 36 <= lib.size() && lib[at] != 0; at += 36) {
        const char* name = reinterpret_cast<const char*>(lib.data() + at);
        entries.push_back({std::string(name, strnlen(name, 32)), read_le32(lib.data() + at + 32)});
    }
    return entries;
}

// The range is half-open, [from, to), and the caller keeps both bounds within b.
Bytes slice(const Bytes& b, std::size_t from, std::size_t to) { return Bytes(b.begin() + from, b.begin() + to); }

class LibraryTest : public ::testing::Test {
   protected:
    ScratchDir dir;

    // Started through the search path, so that extracted slides land in the
    // current directory.
    RunResult navora(const std::vector<std::string>& args, std::optional<std::string> input = std::nullopt) {
        // When input is given, it is fed to the program as its answers to the overwrite questions.
        RunOptions options;
        options.cwd = dir.path;
        options.program = "navora";
        options.input = std::move(input);
        return run_navora(args, options);
    }
    void put(const std::string& name, const Bytes& bytes) { write_file(dir / name, bytes); }
    Bytes get(const std::string& name) { return read_file(dir / name); }
    bool exists(const std::string& name) { return fs::exists(dir / name); }

    // A library made by the program from slides of these names and sizes.
    Bytes make(const std::string& library, const std::vector<std::pair<std::string, std::size_t>>& slides) {
        std::vector<std::string> args = {"i", library};
        std::uint8_t seed = 1;
        for (const auto& [name, size] : slides) {
            put(name + ".SLD", data_of(size, seed++));
            args.push_back(name);
        }
        RunResult r = navora(args);
        EXPECT_EQ(r.status, 0) << r.err;
        return get(library + ".SLB");
    }

    // Walks the scratch directory recursively and flags any file whose name holds either temporary
    // pattern.
    void expect_no_temporaries() {
        for (const auto& entry : fs::recursive_directory_iterator(dir.path)) {
            std::string name = entry.path().filename();
            EXPECT_EQ(name.find(".navora-"), std::string::npos) << name;
            EXPECT_EQ(name.find("NAVORA.$$"), std::string::npos) << name;
        }
    }
};

// ---- create and add ----------------------------------------------------------------------

TEST_F(LibraryTest, CreateWritesTheLayoutOfTheExample) {
    // Two entries and the end entry put the slides at 32 + 3 × 36 = 140. A's 100 bytes then place
    // B at 240, and B's 250 bytes end the file at 490.
    Bytes lib = make("LIB", {{"A", 100}, {"B", 250}});
    ASSERT_EQ(lib.size(), 490u);
    EXPECT_EQ(std::string(lib.begin(), lib.begin() + 25), "AutoCAD Slide Library 1.0");
    // The 25-character title is followed by seven fixed bytes that fill the header to 32.
    EXPECT_EQ(slice(lib, 25, 32), (Bytes{0x0D, 0x0A, 0x1A, 0, 0, 0, 0}));
    EXPECT_EQ(directory_of(lib), (std::vector<Entry>{{"A", 140}, {"B", 240}}));
    EXPECT_EQ(slice(lib, 32 + 1, 64), Bytes(31, 0));  // the name is zero-padded
    EXPECT_EQ(slice(lib, 104, 140), Bytes(36, 0));    // the end entry
    EXPECT_EQ(slice(lib, 140, 240), get("A.SLD"));
    EXPECT_EQ(slice(lib, 240, 490), get("B.SLD"));
    expect_no_temporaries();
}

TEST_F(LibraryTest, CreateStatusAndNames) {
    fs::create_directory(dir / "sub");
    put("sub/LONGERNAME.SLD", data_of(40, 3));
    put("sub/A.SLD", data_of(30, 4));
    // The arguments show upper-casing, '\' accepted as a separator, and each extension replaced:
    // "lib.xyz" becomes LIB.SLB and "sub\LongerName.abc" finds sub/LONGERNAME.SLD. The 30-byte A
    // lands at 140 + 40 = 180.
    RunResult r = navora({"i", "lib.xyz", "sub\\LongerName.abc", "SUB/A"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\nBuilding catalog...\nAdding Slide: SUB\\LONGERNAME.SLD\nAdding Slide: SUB/A.SLD" +
                         COMPLETED),
              std::string::npos)
        << r.out;
    Bytes lib = get("LIB.SLB");
    // Entry names keep 8 characters.
    EXPECT_EQ(directory_of(lib), (std::vector<Entry>{{"LONGERNA", 140}, {"A", 180}}));
    EXPECT_EQ(slice(lib, 180, 210), get("sub/A.SLD"));
}

TEST_F(LibraryTest, CreateOverAnExistingLibraryAsksFirst) {
    put("A.SLD", data_of(10, 1));
    put("LIB.SLB", Bytes{'o', 'l', 'd'});
    RunResult no = navora({"i", "lib", "a"}, "n");
    // Declining exits with status 2, unlike the errors, and the old file stays as it was.
    EXPECT_EQ(no.status, 2);
    EXPECT_NE(no.out.find("OK to overwrite file: LIB.SLB (Y/N)? N"), std::string::npos) << no.out;
    EXPECT_EQ(get("LIB.SLB"), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(navora({"i", "lib", "a"}).status, 2);  // no input at all answers no
    RunResult yes = navora({"i", "lib", "a"}, "y");
    EXPECT_EQ(yes.status, 0) << yes.err;
    // One entry and the end entry: 32 + 72, then the 10-byte slide.
    EXPECT_EQ(get("LIB.SLB").size(), 32u + 72 + 10);
}

TEST_F(LibraryTest, CreateWithAMissingSlideLeavesNothingBehind) {
    put("A.SLD", data_of(10, 1));
    put(".SLD", data_of(10, 2));  // a slide without a name cannot be an entry
    struct Case {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"i", "lib", "a", "missing"}, "Can't open slide file: MISSING.SLD."},
        {{"i", "lib", "a", ".sld"}, "Can't open slide file: .SLD."},
        {{"i", "nodir/lib", "a"}, "Can't open library file: NODIR/LIB.SLB."},
        {{"i", "lib"}, "Incorrect number of arguments."},
    };
    // Every case fails before anything is written, with status 1 and the message on the error
    // stream between a leading and a trailing newline.
    for (const Case& c : cases) {
        RunResult r = navora(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "\nError: " + c.error + "\n");
    }
    EXPECT_FALSE(exists("LIB.SLB"));
    // An existing library of that name survives the failed create it agreed to.
    put("LIB.SLB", Bytes{'o', 'l', 'd'});
    EXPECT_EQ(navora({"i", "lib", "a", "missing"}, "y").status, 1);
    EXPECT_EQ(get("LIB.SLB"), (Bytes{'o', 'l', 'd'}));
    expect_no_temporaries();
}

TEST_F(LibraryTest, AddAppendsAfterTheOldSlides) {
    Bytes old = make("LIB", {{"A", 100}, {"B", 250}});
    put("E.SLD", data_of(60, 9));
    RunResult r = navora({"a", "lib", "e"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The progress lines must appear in exactly this order, followed by the closing message.
    EXPECT_NE(r.out.find("\nUpdating Catalog...\nCopying original slides...\nAdding Slide: E.SLD" + COMPLETED),
              std::string::npos)
        << r.out;
    Bytes lib = get("LIB.SLB");
    // A third entry moves every slide down 36 bytes, so A is at 176, B at 276 and E at 526, and
    // the file holds 526 + 60 = 586 bytes.
    ASSERT_EQ(lib.size(), 586u);
    EXPECT_EQ(directory_of(lib), (std::vector<Entry>{{"A", 176}, {"B", 276}, {"E", 526}}));
    EXPECT_EQ(slice(lib, 0, 32), slice(old, 0, 32));
    // The new end entry sits where A's slide used to start.
    EXPECT_EQ(slice(lib, 140, 176), Bytes(36, 0));
    EXPECT_EQ(slice(lib, 176, 526), slice(old, 140, 490));
    EXPECT_EQ(slice(lib, 526, 586), get("E.SLD"));
    expect_no_temporaries();
}

TEST_F(LibraryTest, AddToAnEmptyLibrary) {
    make("LIB", {{"A", 100}});
    ASSERT_EQ(navora({"d", "lib", "a"}).status, 0);
    // A library with no entries is the 32-byte header plus its 36-byte end entry.
    ASSERT_EQ(get("LIB.SLB").size(), 68u);
    put("S.SLD", data_of(33, 2));
    ASSERT_EQ(navora({"a", "lib", "s"}).status, 0);
    Bytes lib = get("LIB.SLB");
    // The first slide follows one entry and the end entry, at 104.
    EXPECT_EQ(lib.size(), 104u + 33);
    EXPECT_EQ(directory_of(lib), (std::vector<Entry>{{"S", 104}}));
    EXPECT_EQ(slice(lib, 104, 137), get("S.SLD"));
}

// ---- delete, update --------------------------------------------------------------------

TEST_F(LibraryTest, DeleteShiftsWhatFollows) {
    struct Case {
        const char* entry;
        std::size_t size;
        std::vector<Entry> entries;
        std::size_t kept_from;  // where the kept slide lies in the old library
    } cases[] = {
        {"B", 204, {{"A", 104}}, 140},
        {"A", 354, {{"B", 104}}, 240},
    };
    for (const Case& c : cases) {
        Bytes old = make("LIB", {{"A", 100}, {"B", 250}});
        RunResult r = navora({"d", "lib", c.entry});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(std::string("\nSearching catalog...\nDeleting Slide: ") + c.entry +
                             "\nScrunching up slides..." + COMPLETED),
                  std::string::npos)
            << r.out;
        Bytes lib = get("LIB.SLB");
        ASSERT_EQ(lib.size(), c.size) << c.entry;
        EXPECT_EQ(directory_of(lib), c.entries);
        EXPECT_EQ(slice(lib, 68, 104), Bytes(36, 0));
        EXPECT_EQ(slice(lib, 104, lib.size()), slice(old, c.kept_from, c.kept_from + lib.size() - 104));
        expect_no_temporaries();
        // Without this, the next case's make would meet an existing LIB.SLB and be asked whether
        // to overwrite it with no answer given.
        fs::remove(dir / "LIB.SLB");
    }
}

TEST_F(LibraryTest, DeletingTheMiddleEntry) {
    // The slides of 10, 20 and 30 bytes start at 176. Once B is gone, two entries and the end
    // entry put A at 140 and C at 150, ending at 180.
    Bytes old = make("LIB", {{"A", 10}, {"B", 20}, {"C", 30}});
    ASSERT_EQ(navora({"d", "lib", "b"}).status, 0);
    Bytes lib = get("LIB.SLB");
    EXPECT_EQ(directory_of(lib), (std::vector<Entry>{{"A", 140}, {"C", 150}}));
    EXPECT_EQ(slice(lib, 140, 150), get("A.SLD"));
    EXPECT_EQ(slice(lib, 150, 180), get("C.SLD"));
    EXPECT_EQ(lib.size(), 180u);
}

TEST_F(LibraryTest, UpdateMovesTheEntryToTheEnd) {
    make("LIB", {{"A", 10}, {"DOOR", 20}, {"B", 30}});
    put("DOOR.SLD", data_of(25, 77));
    // Update deletes the entry and then adds the new DOOR.SLD, so DOOR becomes the last entry. A
    // 176 + 10 gives B 186, and B's 30 bytes give DOOR 216.
    RunResult r = navora({"u", "lib", "door"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\nSearching catalog...\nDeleting Slide: DOOR\nScrunching up slides...\nUpdating Catalog..."
                         "\nCopying original slides...\nAdding Slide: DOOR.SLD" + COMPLETED),
              std::string::npos)
        << r.out;
    Bytes lib = get("LIB.SLB");
    EXPECT_EQ(directory_of(lib), (std::vector<Entry>{{"A", 176}, {"B", 186}, {"DOOR", 216}}));
    EXPECT_EQ(slice(lib, 186, 216), get("B.SLD"));
    EXPECT_EQ(slice(lib, 216, lib.size()), get("DOOR.SLD"));
}

// ---- extract, explode, remove ---------------------------------------------------------

TEST_F(LibraryTest, ExtractAndExplodeGiveTheStoredBytes) {
    make("LIB", {{"A", 100}, {"B", 250}});
    Bytes a = get("A.SLD"), b = get("B.SLD");
    fs::remove(dir / "A.SLD");
    fs::remove(dir / "B.SLD");
    // The directory and extension in the argument are dropped: entry B is written as B.SLD in the
    // current directory.
    RunResult one = navora({"e", "lib", "sub\\b.xyz"});
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_NE(one.out.find("\nSearching catalog...\nExtracting Slide: B" + COMPLETED), std::string::npos) << one.out;
    EXPECT_EQ(get("B.SLD"), b);  // the last entry runs to the end of the library
    EXPECT_FALSE(exists("A.SLD"));

    fs::remove(dir / "B.SLD");
    RunResult all = navora({"x", "lib"});
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(get("A.SLD"), a);
    EXPECT_EQ(get("B.SLD"), b);
}

TEST_F(LibraryTest, ExplodeAsksForEachFileThatExists) {
    make("LIB", {{"A", 100}, {"B", 250}});
    Bytes b = get("B.SLD");
    put("A.SLD", Bytes{'k', 'e', 'e', 'p'});
    fs::remove(dir / "B.SLD");
    // Only A.SLD exists, so "n" answers its one question, and B.SLD is written without asking.
    RunResult r = navora({"x", "lib"}, "n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("OK to overwrite file: A.SLD (Y/N)? N"), std::string::npos) << r.out;
    EXPECT_EQ(get("A.SLD"), (Bytes{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(get("B.SLD"), b);
}

TEST_F(LibraryTest, ExplodeAsksOnceForEachFile) {
    // Two entries of one name (in a library made elsewhere) land in one file:
    // the answer about it holds for both.
    put("LIB.SLB", tools::library_of({{"A", data_of(40, 2)}, {"A", data_of(50, 3)}}));
    const Bytes old = {'o', 'l', 'd'};
    struct Case {
        const char* answers;
        Bytes holds;  // what A.SLD holds afterwards
    } cases[] = {{"nn", old}, {"yy", data_of(50, 3)}};
    for (const Case& c : cases) {
        put("A.SLD", old);
        RunResult r = navora({"x", "lib"}, c.answers);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string question = "OK to overwrite file: A.SLD (Y/N)? ";
        std::size_t first = r.out.find(question);
        EXPECT_NE(first, std::string::npos) << r.out;
        // No second question may follow the first, so in both cases the second answer is never
        // read. With "yy", the file ends up holding the later entry's bytes.
        EXPECT_EQ(r.out.find(question, first + 1), std::string::npos) << r.out;
        EXPECT_EQ(get("A.SLD"), c.holds) << c.answers;
    }
}

TEST_F(LibraryTest, AFailedExtractionKeepsTheFileItWouldReplace) {
    make("LIB", {{"A", 20000}});
    const Bytes kept = {'k', 'e', 'e', 'p'};
    put("A.SLD", kept);
    // While the program runs no file may grow past 8 KiB, so the slide cannot be written.
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    small.rlim_cur = 8192;
    // SIGXFSZ is ignored so that writing past the limit fails instead of killing the program. The
    // ignored signal and the lowered limit both pass on to the child process, and the test process
    // is bound by them too until they are restored.
    auto handler = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The 20000-byte slide is larger than the 8192-byte limit, and "y" lets the program try to
    // replace A.SLD.
    RunResult r = navora({"e", "lib", "a"}, "y");
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, handler);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "\nError: Can't write file: A.SLD.\n");
    EXPECT_EQ(get("A.SLD"), kept);
    expect_no_temporaries();
}

TEST_F(LibraryTest, ExtractWritesBesideTheProgram) {
    make("LIB", {{"A", 40}});
    fs::create_directory(dir / "bin");
    RunOptions options;
    options.cwd = dir.path;
    options.program = "bin/navora";  // slot 0's directory is where extracted slides go
    RunResult r = run_navora({"e", "lib", "a"}, options);
    ASSERT_EQ(r.status, 0) << r.err;
    // The copy beside the program must match the A.SLD that make left in the working directory.
    EXPECT_EQ(read_file(dir / "bin" / "A.SLD"), get("A.SLD"));
}

TEST_F(LibraryTest, ForeignLongAndUnsafeNamesAreExtractedWhole) {
    Bytes lib(32, 0);
    // The header holds the same 28 bytes the program writes, zero-padded to 32. Two entries plus
    // the end entry put the first slide at 140 and the second at 140 + 40 = 180.
    std::memcpy(lib.data(), "AutoCAD Slide Library 1.0\r\n\x1a", 28);
    auto entry = [&](const std::string& name, std::uint32_t offset) {
        Bytes e(36, 0);
        std::memcpy(e.data(), name.data(), name.size());
        write_le32(e.data() + 32, offset);
        lib.insert(lib.end(), e.begin(), e.end());
    };
    entry("A_VERY_LONG_ENTRY_NAME", 140);
    entry("../ESCAPE", 180);
    lib.insert(lib.end(), 36, 0);
    Bytes one = data_of(40, 1), two = data_of(50, 2);
    lib.insert(lib.end(), one.begin(), one.end());
    lib.insert(lib.end(), two.begin(), two.end());
    fs::create_directory(dir / "work");
    write_file(dir / "work" / "F.SLB", lib);
    RunOptions options;
    options.cwd = dir / "work";
    options.program = "navora";
    RunResult r = run_navora({"x", "f"}, options);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir / "work" / "A_VERY_LONG_ENTRY_NAME.SLD"), one);
    // The '/' in the entry name becomes '_', so the file stays in work and nothing is written to
    // its parent, which is dir.
    EXPECT_EQ(read_file(dir / "work" / ".._ESCAPE.SLD"), two);
    EXPECT_FALSE(exists("ESCAPE.SLD"));
}

TEST_F(LibraryTest, RemoveExtractsThenDeletes) {
    Bytes old = make("LIB", {{"A", 100}, {"B", 250}});
    Bytes a = get("A.SLD");
    fs::remove(dir / "A.SLD");
    RunResult r = navora({"r", "lib", "a"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Remove leaves the extracted slide and a library holding only B at 104.
    EXPECT_EQ(get("A.SLD"), a);
    EXPECT_EQ(directory_of(get("LIB.SLB")), (std::vector<Entry>{{"B", 104}}));

    // Declining the overwrite still deletes the entry; a file is not written.
    put("LIB.SLB", old);
    put("A.SLD", Bytes{'x'});
    EXPECT_EQ(navora({"r", "lib", "a"}, "n").status, 0);
    EXPECT_EQ(get("A.SLD"), Bytes{'x'});
    EXPECT_EQ(directory_of(get("LIB.SLB")), (std::vector<Entry>{{"B", 104}}));

    // A second entry argument: the first is extracted, nothing is deleted.
    put("LIB.SLB", old);
    fs::remove(dir / "A.SLD");
    RunResult extra = navora({"r", "lib", "a", "b"});
    EXPECT_EQ(extra.status, 1);
    EXPECT_EQ(extra.err, "\nError: Incorrect number of arguments.\n");
    EXPECT_EQ(get("A.SLD"), a);
    // The argument error comes after the extraction, so A.SLD is written while the library stays
    // byte for byte as it was.
    EXPECT_EQ(get("LIB.SLB"), old);
}

// ---- merge --------------------------------------------------------------------------------

TEST_F(LibraryTest, MergeTakesOnlyNewNames) {
    Bytes first = make("ONE", {{"A", 100}, {"B", 250}});
    Bytes second = make("TWO", {{"E", 60}, {"A", 80}});
    RunResult r = navora({"m", "one", "two"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Only E is added, and A from TWO is reported as a duplicate and skipped.
    EXPECT_NE(r.out.find("\nUpdating catalog...\nAdding Slide: E\nDuplicate Slide not Added: A"
                         "\nCopying Original Slides...\nMerging Temporary Files..." + COMPLETED),
              std::string::npos)
        << r.out;
    Bytes lib = get("ONE.SLB");
    ASSERT_EQ(lib.size(), 586u);
    // ONE's slides shift down by one entry, and E's 60 bytes are taken from TWO, where they start
    // at 140.
    EXPECT_EQ(directory_of(lib), (std::vector<Entry>{{"A", 176}, {"B", 276}, {"E", 526}}));
    EXPECT_EQ(slice(lib, 176, 526), slice(first, 140, 490));
    EXPECT_EQ(slice(lib, 526, 586), slice(second, 140, 200));
    EXPECT_EQ(get("TWO.SLB"), second);
    expect_no_temporaries();
}

TEST_F(LibraryTest, MergeIntoAnEmptyLibrary) {
    make("ONE", {{"X", 5}});
    ASSERT_EQ(navora({"d", "one", "x"}).status, 0);
    Bytes second = make("TWO", {{"E", 60}, {"F", 80}});
    ASSERT_EQ(navora({"m", "one", "two"}).status, 0);
    // With no entries of its own, ONE ends up identical to TWO.
    EXPECT_EQ(get("ONE.SLB"), second);  // exactly the second library's entries and slides
}

TEST_F(LibraryTest, MergeOfManyEntriesPastTheOld16BitShift) {
    std::vector<std::pair<std::string, std::size_t>> many;
    for (int i = 0; i < 1000; ++i) many.push_back({"S" + std::to_string(i), 3});
    Bytes second = make("TWO", many);
    make("ONE", {{"A", 7}});
    // The 1000 three-byte slides are plain bytes, since none is big enough to be a slide, and
    // merge copies them as they are.
    ASSERT_EQ(navora({"m", "one", "two"}).status, 0);
    Bytes lib = get("ONE.SLB");
    auto entries = directory_of(lib);
    ASSERT_EQ(entries.size(), 1001u);
    // With 1001 entries and the end entry, the slides begin at 32 + 36 × 1002 = 36104. S999
    // follows A's 7 bytes and 999 slides of 3 bytes, at 39108.
    EXPECT_EQ(entries[0], (Entry{"A", 32 + 36 * 1002}));
    EXPECT_EQ(entries[1000], (Entry{"S999", 32 + 36 * 1002 + 7 + 999 * 3}));
    EXPECT_EQ(slice(lib, entries[1000].offset, lib.size()), slice(second, second.size() - 3, second.size()));
}

// ---- list ----------------------------------------------------------------------------------

TEST_F(LibraryTest, ListAndWideList) {
    make("E", {{"A", 1}});
    ASSERT_EQ(navora({"d", "e", "a"}).status, 0);
    make("LIB", {{"ONE", 1}, {"TWO", 1}, {"THREE", 1}, {"FOUR", 1}, {"FIVE", 1}, {"SIX", 1}, {"SEVEN", 1}});
    struct Case {
        std::vector<std::string> args;
        std::string listing;
    } cases[] = {
        {{"l", "e"}, "\nSlide files included:\n\n     "},
        {{"l", "lib"},
         "\nSlide files included:\n\n     ONE\n     TWO\n     THREE\n     FOUR\n     FIVE\n     SIX\n     SEVEN\n     "},
        {{"w", "lib"},
         "\nSlide files included:\n\n     ONE         TWO         THREE       FOUR        FIVE        SIX         "
         "\n     SEVEN       \n"},
    };
    // The l listing puts one name per line after five spaces and ends with a bare indent. The w
    // listing puts six names per row in 12-character columns and ends the last row with a newline.
    // An empty library prints only the heading and the indent.
    for (const Case& c : cases) {
        RunResult r = navora(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        // Checking the size first keeps the start position of the substr in range.
        ASSERT_GE(r.out.size(), c.listing.size() + COMPLETED.size());
        EXPECT_EQ(r.out.substr(r.out.size() - c.listing.size() - COMPLETED.size()), c.listing + COMPLETED);
    }
}

// ---- failures --------------------------------------------------------------------------

TEST_F(LibraryTest, FailuresLeaveTheLibraryAsItWas) {
    Bytes old = make("LIB", {{"A", 100}, {"DOOR", 250}});
    make("SAME", {{"A", 5}});
    struct Case {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"a", "lib", "door"}, "Slide to add already in library: DOOR."},
        {{"a", "lib", "a", "missing"}, "Slide to add already in library: A."},
        {{"a", "lib", "missing"}, "Can't open slide file: MISSING.SLD."},
        {{"a", "lib"}, "Incorrect number of arguments."},
        {{"d", "lib", "door", "a"}, "Incorrect number of arguments."},
        {{"d", "lib", "nothere"}, "Entry to update or delete isn't in library: NOTHERE."},
        {{"d", "nolib", "a"}, "Can't open library file: NOLIB.SLB."},
        {{"u", "lib", "nothere"}, "Entry to update or delete isn't in library: NOTHERE."},
        {{"u", "lib", "sub\\door"}, "Can't open slide file: SUB\\DOOR.SLD."},  // the entry is kept
        {{"e", "lib", "nothere"}, "Entry to extract isn't in library: NOTHERE."},
        {{"x", "lib", "a"}, "Incorrect number of arguments."},
        {{"r", "lib", "nothere"}, "Entry to extract isn't in library: NOTHERE."},
        {{"e", "lib", "a"}, "Can't open new slide file: A.SLD."},  // a directory holds that name
        {{"r", "lib", "a"}, "Can't open new slide file: A.SLD."},  // so nothing is deleted either
        {{"m", "lib", "lib"}, "Library to merge has no unique entries."},
        {{"m", "lib", "same"}, "Library to merge has no unique entries."},
        {{"m", "lib", "nolib"}, "Can't open library file: NOLIB.SLB."},
        {{"l", "nolib"}, "Can't open library file: NOLIB.SLB."},
    };
    // make left A.SLD and DOOR.SLD beside the library. A.SLD becomes a directory, so the e and r
    // cases cannot write it.
    fs::remove(dir / "DOOR.SLD");
    fs::remove(dir / "A.SLD");
    fs::create_directory(dir / "A.SLD");
    for (const Case& c : cases) {
        RunResult r = navora(c.args);
        EXPECT_EQ(r.status, 1) << c.args[0] << " " << c.args[2];
        EXPECT_EQ(r.err, "\nError: " + c.error + "\n");
        // Every case is checked against the same untouched library bytes, so a partial change by
        // any earlier case would fail all the cases after it.
        EXPECT_EQ(get("LIB.SLB"), old) << r.err;
        expect_no_temporaries();
    }
    // No failed extraction leaves a file for an entry that was not found.
    EXPECT_FALSE(exists("NOTHERE.SLD"));
}

TEST_F(LibraryTest, ExplodeOfAnEmptyLibrary) {
    make("E", {{"A", 1}});
    ASSERT_EQ(navora({"d", "e", "a"}).status, 0);
    RunResult r = navora({"x", "e"});
    EXPECT_EQ(r.status, 1);
    // The empty library has no first entry to extract, and the error shows an empty name.
    EXPECT_EQ(r.err, "\nError: Entry to extract isn't in library: .\n");
    EXPECT_EQ(navora({"e", "e", "a"}).status, 1);
}

TEST_F(LibraryTest, DamagedLibrariesAreRefused) {
    Bytes sound = make("GOOD", {{"A", 10}, {"B", 20}, {"C", 30}});
    // The made slides are removed, so C.SLD can only appear if an operation extracts from a
    // damaged library.
    for (const char* made : {"A.SLD", "B.SLD", "C.SLD"}) fs::remove(dir / made);
    put("S.SLD", data_of(4, 4));
    // The library is taken by value and a changed copy is returned. Entries are counted from 1,
    // and the offset field lies 32 bytes into the entry.
    auto offset_at = [](Bytes b, int entry, std::uint32_t offset) {
        write_le32(b.data() + 32 + 36 * (entry - 1) + 32, offset);
        return b;
    };
    struct Damage {
        const char* what;
        Bytes bytes;
    } damages[] = {
        {"no end entry", slice(sound, 0, 32 + 36 * 3)},
        {"an offset beyond the end", offset_at(sound, 3, static_cast<std::uint32_t>(sound.size() + 10))},
        {"offsets out of order", offset_at(offset_at(sound, 1, 186), 2, 176)},
    };
    const std::vector<std::vector<std::string>> operations = {
        {"a", "lib", "s"}, {"d", "lib", "c"}, {"u", "lib", "s"}, {"e", "lib", "c"},
        {"x", "lib"},      {"r", "lib", "c"}, {"m", "lib", "good"}, {"m", "good", "lib"},
    };
    for (const Damage& d : damages) {
        for (const auto& args : operations) {
            put("LIB.SLB", d.bytes);
            // GOOD.SLB is read again each time because both merge directions must leave it
            // unchanged.
            Bytes good = get("GOOD.SLB");
            RunResult r = navora(args);
            EXPECT_EQ(r.status, 1) << d.what << ": " << args[0];
            EXPECT_NE(r.err.find("Error: Damaged library file: "), std::string::npos) << d.what << ": " << r.err;
            EXPECT_EQ(get("LIB.SLB"), d.bytes) << d.what;
            EXPECT_EQ(get("GOOD.SLB"), good) << d.what;
            EXPECT_FALSE(exists("C.SLD")) << d.what;
            expect_no_temporaries();
        }
    }
    // Listing shows what it could read, then the fault.
    put("LIB.SLB", damages[0].bytes);
    RunResult r = navora({"l", "lib"});
    EXPECT_EQ(r.status, 1);
    // The cut library still holds all three entries, so the listing prints them before reporting
    // the missing end entry.
    EXPECT_NE(r.out.find("\n     A\n     B\n     C\n     "), std::string::npos) << r.out;
    EXPECT_EQ(r.err, "\nError: Damaged library file: LIB.SLB.\n");
}

// ---- real slides --------------------------------------------------------------------------

TEST_F(LibraryTest, RealSlidesRoundTrip) {
    tools::SlideBuilder house;
    house.colour(2).vector(0, 0, 100, 100).fill({{1, 1}, {50, 1}, {25, 40}}, tools::FillStyle::Current).end();
    house.write((dir / "HOUSE.SLD").string());
    tools::SlideBuilder old_form = tools::mixed_slide(500, 7);
    old_form.level = 1;
    old_form.write((dir / "OLD.SLD").string());
    std::vector<std::string> names = {"HOUSE", "OLD"};
    std::vector<fs::path> samples = sample_files(".sld");
    // At most 12 sample slides are added, named R0 to R11.
    for (std::size_t i = 0; i < samples.size() && i < 12; ++i) {
        names.push_back("R" + std::to_string(i));
        fs::copy_file(samples[i], dir / (names.back() + ".SLD"));
    }
    std::vector<std::string> args = {"i", "real"};
    args.insert(args.end(), names.begin(), names.end());
    ASSERT_EQ(navora(args).status, 0);
    Bytes lib = get("REAL.SLB");
    std::vector<Bytes> originals;
    for (const std::string& name : names) {
        originals.push_back(get(name + ".SLD"));
        fs::remove(dir / (name + ".SLD"));
    }
    ASSERT_EQ(navora({"x", "real"}).status, 0);
    ASSERT_EQ(directory_of(lib).size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(get(names[i] + ".SLD"), originals[i]) << names[i];
    // A library made again from its exploded slides is the same file.
    fs::remove(dir / "REAL.SLB");
    ASSERT_EQ(navora(args).status, 0);
    // The exploded files reproduce each slide exactly, so rebuilding from the same names in the
    // same order must give the same bytes.
    EXPECT_EQ(get("REAL.SLB"), lib);
}

TEST_F(LibraryTest, RealLibrariesExplodeAndRebuild) {
    NAVORA_NEED_SAMPLES();
    std::vector<fs::path> libraries = sample_files(".slb");
    ASSERT_FALSE(libraries.empty());
    for (const fs::path& source : libraries) {
        ScratchDir work;
        fs::copy_file(source, work / "ORIGINAL.SLB");
        RunOptions options;
        options.cwd = work.path;
        options.program = "navora";
        RunResult exploded = run_navora({"x", "original"}, options);
        ASSERT_EQ(exploded.status, 0) << source << exploded.err;
        Bytes original = read_file(work / "ORIGINAL.SLB");
        auto entries = directory_of(original);
        std::vector<std::string> args = {"i", "rebuilt"};
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // Each slide runs from its offset to the next entry's offset, and the last one runs to
            // the end of the library.
            std::size_t end = i + 1 < entries.size() ? entries[i + 1].offset : original.size();
            EXPECT_EQ(read_file(work / (entries[i].name + ".SLD")), slice(original, entries[i].offset, end))
                << source << " " << entries[i].name;
            args.push_back(entries[i].name);
        }
        ASSERT_EQ(run_navora(args, options).status, 0);
        EXPECT_EQ(read_file(work / "REBUILT.SLB"), original) << source;
        RunResult listed = run_navora({"l", "original"}, options);
        // The plain listing must show each entry name on its own indented line.
        for (const Entry& e : entries) EXPECT_NE(listed.out.find("\n     " + e.name + "\n"), std::string::npos);
    }
}

}  // namespace
}  // namespace navora::test
