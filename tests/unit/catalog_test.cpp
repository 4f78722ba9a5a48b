// The catalog: looking entries up, counting and stepping, slide extents, and
// the walk that refuses directories the cutting operations cannot trust.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/byte_order.h"
#include "library/catalog.h"
#include "slide_builder.h"
#include "support/test_support.h"

namespace navora {
namespace {

using test::ScratchDir;

using Bytes = std::vector<std::uint8_t>;
using tools::library_of;

void set_offset(Bytes& library, int entry, std::uint32_t offset) { write_le32(library.data() + 32 + 36 * (entry - 1) + 32, offset); }

struct OpenLibrary {
    ScratchDir dir;
    FilePtr file;
    explicit OpenLibrary(const Bytes& bytes) {
        test::write_file(dir / "LIB.SLB", bytes);
        file.reset(std::fopen((dir / "LIB.SLB").c_str(), "rb"));
    }
    std::FILE* get() const { return file.get(); }
};

const Bytes A(100, 0xA1), B(250, 0xB2), C(60, 0xC3);

TEST(CatalogTest, NewLibraryHeaderBytes) {
    Bytes header(LIBRARY_SIGNATURE, LIBRARY_SIGNATURE + LIBRARY_HEADER_SIZE);
    EXPECT_EQ(std::string(header.begin(), header.begin() + 25), "AutoCAD Slide Library 1.0");
    EXPECT_EQ(Bytes(header.begin() + 25, header.end()), (Bytes{0x0D, 0x0A, 0x1A, 0, 0, 0, 0}));
}

TEST(CatalogTest, FindComparesBaseNamesExactlyThenIgnoringCase) {
    Bytes lib = library_of({{"DOOR", A}, {"LONGNAME", B}, {"LONGNAME12", C}, {"DOOR", C}, {"door2", A}});
    OpenLibrary open(lib);
    // Slides of 100, 250, 60, 60 and 100 bytes from 32 + 6 × 36 = 248 on.
    struct Case {
        const char* request;
        CatalogResult result;
        long position;
        std::uint32_t offset;
    } cases[] = {
        {"DOOR", CatalogResult::Found, 1, 248},           // the first of two entries of a name
        {"door", CatalogResult::Found, 1, 248},           // no exact match: case is ignored
        {"door2", CatalogResult::Found, 5, 718},          // an exact match first
        {"SUB\\DOOR.XYZ", CatalogResult::Found, 1, 248},  // directory and extension do not
        {"C:/X/DOOR", CatalogResult::Found, 1, 248},
        {"LONGNAME12.SLD", CatalogResult::Found, 3, 598},  // the whole name wins over its 8-character cut
        {"LONGNAME99", CatalogResult::Found, 2, 348},      // else the cut name, as stored from slide arguments
        {"DOOR2", CatalogResult::Found, 5, 718},
        {"DOOR3", CatalogResult::NotFound, 0, 0},
        {"", CatalogResult::NotFound, 0, 0},               // never the end entry
    };
    for (const Case& c : cases) {
        EntryLookup lookup = catalog_find(open.get(), c.request);
        EXPECT_EQ(lookup.result, c.result) << c.request;
        if (c.result == CatalogResult::Found) {
            EXPECT_EQ(lookup.position, c.position) << c.request;
            EXPECT_EQ(lookup.entry.offset, c.offset) << c.request;
        }
    }
}

TEST(CatalogTest, CountStepAndExtents) {
    OpenLibrary open(library_of({{"A", A}, {"B", B}}));
    EXPECT_EQ(catalog_count(open.get()), 2);
    CatalogEntry entry;
    ASSERT_TRUE(catalog_read_entry_at(open.get(), 2, entry));
    EXPECT_EQ(entry_name(entry), "B");
    EXPECT_EQ(entry.offset, 240u);
    ASSERT_TRUE(catalog_read_entry_at(open.get(), 1, entry));
    auto first = catalog_entry_extent(open.get(), entry);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->start, 140u);
    EXPECT_EQ(first->end, 240u);
    EXPECT_EQ(entry_name(entry), "B");  // the next entry has been read
    auto last = catalog_entry_extent(open.get(), entry);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->end, 490u);  // the last slide runs to the end of the file
    EXPECT_TRUE(is_end_entry(entry));
    EXPECT_FALSE(catalog_read_entry_at(open.get(), 14, entry));  // past the end of the file

    EXPECT_EQ(catalog_contains(open.get(), "B"), CatalogResult::Found);
    EXPECT_EQ(catalog_contains(open.get(), "C"), CatalogResult::NotFound);
}

TEST(CatalogTest, EmptyLibrary) {
    Bytes empty = library_of({});
    ASSERT_EQ(empty.size(), 68u);
    OpenLibrary open(empty);
    EXPECT_EQ(catalog_count(open.get()), 0);
    EXPECT_EQ(catalog_find(open.get(), "A").result, CatalogResult::NotFound);
    auto layout = catalog_check(open.get());
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->data_start, 68u);
    EXPECT_EQ(layout->data_size(), 0u);
}

TEST(CatalogTest, NameWithoutTerminatorKeepsAll32Bytes) {
    OpenLibrary open(library_of({{std::string(32, 'N'), A}}));
    CatalogEntry entry;
    ASSERT_TRUE(catalog_read_entry_at(open.get(), 1, entry));
    EXPECT_EQ(entry_name(entry), std::string(32, 'N'));
}

TEST(CatalogTest, CheckRefusesDirectoriesThatCannotBeTrusted) {
    const Bytes sound = library_of({{"A", A}, {"B", B}, {"C", C}});
    struct Case {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases;
    {
        Bytes b(sound.begin(), sound.begin() + 32 + 36 * 3);  // the end entry and data cut off
        cases.push_back({"no end entry before the end of the file", b});
    }
    {
        Bytes b = sound;
        set_offset(b, 3, static_cast<std::uint32_t>(sound.size() + 1));
        cases.push_back({"an offset beyond the end", b});
    }
    {
        Bytes b = sound;
        set_offset(b, 1, 240);
        set_offset(b, 2, 176);
        cases.push_back({"offsets out of directory order", b});
    }
    {
        Bytes b = sound;
        set_offset(b, 1, 100);
        cases.push_back({"a slide inside the directory", b});
    }
    cases.push_back({"shorter than a header", Bytes(20, 'x')});
    for (const Case& c : cases) {
        OpenLibrary open(c.bytes);
        EXPECT_FALSE(catalog_check(open.get())) << c.what;
    }
    // The three faults the lookups meet on their way are told apart from "not found".
    OpenLibrary cut(cases[0].bytes);
    EXPECT_EQ(catalog_find(cut.get(), "Z").result, CatalogResult::Damaged);
    EXPECT_EQ(catalog_count(cut.get()), std::nullopt);
    OpenLibrary beyond(cases[1].bytes);
    EXPECT_EQ(catalog_find(beyond.get(), "C").result, CatalogResult::Damaged);

    OpenLibrary open(sound);
    auto layout = catalog_check(open.get());
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->count, 3);
    EXPECT_EQ(layout->data_start, 176u);
    EXPECT_EQ(layout->directory_end, 176u);
    EXPECT_EQ(layout->file_length, sound.size());
}

}  // namespace
}  // namespace navora
