// The slide library file and its directory. A library is a 32-byte header, a
// directory of 36-byte entries (32 name bytes, a 32-bit little-endian offset)
// ended by an entry whose name is empty, then the slides one after another in
// directory order; the last slide runs to the end of the file. Every library
// operation reads and writes the directory through this module, one entry at a
// time, so a library of any size is handled in constant memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "platform/dos_files.h"

namespace navora {

constexpr int LIBRARY_HEADER_SIZE = 32, CATALOG_ENTRY_SIZE = 36, CATALOG_NAME_SIZE = 32;

// The header every new library gets: the signature, CR LF, the end-of-file mark
// and four zero bytes.
extern const char LIBRARY_SIGNATURE[LIBRARY_HEADER_SIZE];

struct CatalogEntry {
    char name[CATALOG_NAME_SIZE];
    std::uint32_t offset;
};

// The entry's name as text: up to its zero byte, or all 32 bytes when it has none.
std::string entry_name(const CatalogEntry& entry);
// True for the end-of-directory entry (its name is empty).
bool is_end_entry(const CatalogEntry& entry);
// An entry of `name` and `offset`, the name's field zero-filled after it; a
// name of 32 bytes or more fills the field without a zero byte.
CatalogEntry make_entry(std::string_view name, std::uint32_t offset);

// What every library begins with; anything else is not a slide library.
inline constexpr std::string_view LIBRARY_SIGNATURE_TEXT = "AutoCAD Slide Library ";
// Added to the library's path in the damaged-library error for such a file.
inline constexpr const char* NOT_A_LIBRARY = " (not a slide library)";

// Whether the file begins with the library signature; the position is kept.
bool catalog_signature_ok(std::FILE* library);

// Opens the library file `path` (its ".SLB" already forced) for reading; fails
// when it cannot be opened, or as a damaged library when it is no slide library.
Result<FilePtr> open_library(const std::string& path);

// Positions the stream at the first directory entry; false when it cannot seek.
bool catalog_rewind(std::FILE* library);
// Positions the stream at entry k, counted from 1.
bool catalog_seek_entry(std::FILE* library, long k);
// Reads the next entry into `entry`; false when the file ends inside it
// (`entry` is then the end entry).
bool catalog_read_entry(std::FILE* library, CatalogEntry& entry);
// Writes `entry`; false when the write fails.
bool catalog_write_entry(std::FILE* out, const CatalogEntry& entry);
// Writes the end-of-directory entry (36 zero bytes).
bool catalog_write_end(std::FILE* out);

enum class CatalogResult { Found, NotFound, Damaged };

// What a lookup found: on Found, the entry and its number from 1.
struct EntryLookup {
    CatalogResult result = CatalogResult::NotFound;
    CatalogEntry entry{};
    long position = 0;
};

// Looks the base name of `request` up. An entry that carries the whole
// name of the request wins; otherwise the first entry with the name cut to 8
// characters, as entries are named when they are stored. Names are compared
// exactly, and only when no entry matches so, ignoring case. Damaged: the file
// is no slide library, the directory ends without its end entry, or the
// entry's slide lies beyond the end of the file.
EntryLookup catalog_find(std::FILE* library, const std::string& request);

// Whether an entry of that exact name is in the library; the stream keeps its
// position. Damaged when the directory ends without its end entry.
CatalogResult catalog_contains(std::FILE* library, std::string_view name);

// Number of entries before the end entry; nullopt when the file is no slide
// library or the directory is damaged.
std::optional<long> catalog_count(std::FILE* library);

// Reads entry k (from 1) into `entry`; false when it cannot be read.
bool catalog_read_entry_at(std::FILE* library, long k, CatalogEntry& entry);

// Where a slide lies in the library file: [start, end).
struct SlideExtent {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint64_t size() const { return end - start; }
};

// The extent of the slide of `entry`, read with the stream just after that
// entry: up to the next entry's offset, or to the file length when the next
// entry is the end entry. The next entry is read into `entry`, and the stream
// is left just after it. Nullopt when the next entry cannot be read or the
// offsets do not describe a slide inside the file.
std::optional<SlideExtent> catalog_entry_extent(std::FILE* library, CatalogEntry& entry);

// Whether the slide of an entry lies whole within its extent: a header and
// records that reach the end record before the extent ends (bytes after the end
// record are allowed). False for an empty extent.
bool catalog_slide_complete(std::FILE* library, const SlideExtent& extent);

// What a full walk of the directory finds out. A library is sound when it
// begins with the signature, its directory ends with an end entry and its offsets lie, in directory order, from
// the end of the directory up to the end of the file: the operations that cut
// slides out by their offsets rely on it.
struct LibraryLayout {
    long count = 0;                    // entries before the end entry
    std::uint64_t directory_end = 0;   // first byte after the end entry
    std::uint64_t data_start = 0;      // first slide's offset; directory_end when empty
    std::uint64_t file_length = 0;
    std::uint64_t data_size() const { return count == 0 ? 0 : file_length - data_start; }
};
std::optional<LibraryLayout> catalog_check(std::FILE* library);

}  // namespace navora
