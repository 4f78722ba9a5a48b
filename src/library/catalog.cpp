/*
 * Reads and writes the slide library's directory one 36-byte entry at a time. It finds entries by
 * name, works out a slide's byte range from its entry and the next one, checks the library's
 * layout, and tests that a slide decodes completely within its range. Entries are numbered from 1
 * after the 32-byte header, and scans rewind to entry 1 and read forward to the empty-named end
 * entry; a read that runs off the file counts as damage. catalog_signature_ok and catalog_contains
 * restore the stream position, while catalog_find, catalog_count and catalog_check leave it where
 * their walk stopped.
 */
#include "library/catalog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/byte_order.h"
#include "platform/files.h"
#include "slide/slide_file.h"
#include "platform/text_case.h"

namespace navora {

const char LIBRARY_SIGNATURE[LIBRARY_HEADER_SIZE] = "AutoCAD Slide Library 1.0\r\n\x1a\0\0\0";

std::string entry_name(const CatalogEntry& entry) {
    // A name that fills all 32 bytes has no zero byte, so memchr finds none and the whole field
    // becomes the name.
    const void* zero = std::memchr(entry.name, 0, CATALOG_NAME_SIZE);
    std::size_t length = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - entry.name)
                              : static_cast<std::size_t>(CATALOG_NAME_SIZE);
    return std::string(entry.name, length);
}

// Only the first byte decides, so a name that starts with a zero byte ends the directory whatever
// its other bytes hold.
bool is_end_entry(const CatalogEntry& entry) { return entry.name[0] == '\0'; }

CatalogEntry make_entry(std::string_view name, std::uint32_t offset) {
    // Value-initialised, so the bytes after a short name are zero; this ends the name and keeps
    // the written field fully defined.
    CatalogEntry entry{};
    std::memcpy(entry.name, name.data(), std::min<std::size_t>(name.size(), CATALOG_NAME_SIZE));
    entry.offset = offset;
    return entry;
}

bool catalog_rewind(std::FILE* library) { return std::fseek(library, LIBRARY_HEADER_SIZE, SEEK_SET) == 0; }

bool catalog_seek_entry(std::FILE* library, long k) {
    if (k < 1) return false;
    // Computed in long long so a large k cannot overflow long: entry 1 is at byte 32, entry 3 at
    // 32 + 72 = 104.
    long long position = LIBRARY_HEADER_SIZE + static_cast<long long>(CATALOG_ENTRY_SIZE) * (k - 1);
    return fseeko(library, static_cast<off_t>(position), SEEK_SET) == 0;
}

bool catalog_read_entry(std::FILE* library, CatalogEntry& entry) {
    std::uint8_t bytes[CATALOG_ENTRY_SIZE];
    if (std::fread(bytes, 1, sizeof bytes, library) != sizeof bytes) {
        // A short directory must not leave the previous entry behind, which a
        // caller would take for the next one.
        entry = CatalogEntry{};
        return false;
    }
    // The name and the little-endian offset are taken from the file bytes field by field, so the
    // struct's padding and the host byte order never matter.
    std::memcpy(entry.name, bytes, CATALOG_NAME_SIZE);
    entry.offset = read_le32(bytes + CATALOG_NAME_SIZE);
    return true;
}

bool catalog_write_entry(std::FILE* out, const CatalogEntry& entry) {
    std::uint8_t bytes[CATALOG_ENTRY_SIZE];
    // The bytes are built field by field, matching catalog_read_entry.
    std::memcpy(bytes, entry.name, CATALOG_NAME_SIZE);
    write_le32(bytes + CATALOG_NAME_SIZE, entry.offset);
    return std::fwrite(bytes, 1, sizeof bytes, out) == sizeof bytes;
}

bool catalog_write_end(std::FILE* out) {
    static const std::uint8_t zeros[CATALOG_ENTRY_SIZE] = {};
    return std::fwrite(zeros, 1, sizeof zeros, out) == sizeof zeros;
}

namespace {

// The length of a file opened for reading; unlike stream_length it leaves the
// stream's buffer alone, which a walk through the directory keeps using.
std::uint64_t file_length_of(std::FILE* library) {
    struct stat info;
    // A failed fstat reports length 0, so any nonzero offset then counts as beyond the end.
    return ::fstat(::fileno(library), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

}  // namespace

bool catalog_signature_ok(std::FILE* library) {
    char bytes[LIBRARY_SIGNATURE_TEXT.size()];
    off_t kept = ftello(library);
    // Only the leading LIBRARY_SIGNATURE_TEXT bytes are compared, not the whole 32-byte header.
    // The old position is restored whether the check passes or fails, provided ftello succeeded.
    bool ok = kept >= 0 && fseeko(library, 0, SEEK_SET) == 0 && std::fread(bytes, 1, sizeof bytes, library) == sizeof bytes &&
              std::string_view(bytes, sizeof bytes) == LIBRARY_SIGNATURE_TEXT;
    if (kept >= 0) fseeko(library, kept, SEEK_SET);
    return ok;
}

Result<FilePtr> open_library(const std::string& path) {
    FilePtr library = dos_open_read(path);
    if (!library) return fail(CANT_OPEN_LIBRARY, path);
    // A file that opens but lacks the signature gets the damaged-library error, with the note
    // added to the path.
    if (!catalog_signature_ok(library.get())) return fail(DAMAGED_LIBRARY, path + NOT_A_LIBRARY);
    return library;
}

EntryLookup catalog_find(std::FILE* library, const std::string& request) {
    const std::string whole = whole_base_name(request);
    const std::string cut = base_name(request);
    EntryLookup lookup;
    const EntryLookup damaged{CatalogResult::Damaged};
    if (!catalog_signature_ok(library)) return damaged;
    CatalogEntry entry;
    long match = 0;  // the first entry of the cut name, or the entry of the whole name
    // Exact names first; only when none matches, names that differ in case
    // (other programs store lower-case names, the command line upper-cases).
    for (bool fold : {false, true}) {
        // The folded pass runs only when the exact pass matched nothing, because match is not
        // reset and the break after the inner loop ends the search.
        auto same = [fold](std::string_view a, std::string_view b) { return fold ? same_ignoring_case(a, b) : a == b; };
        if (!catalog_rewind(library)) return damaged;
        for (long k = 1;; ++k) {
            // Running off the file before the end entry counts as damage in either pass.
            if (!catalog_read_entry(library, entry)) return damaged;
            if (is_end_entry(entry)) break;
            std::string name = entry_name(entry);
            // A whole-name match always takes over, even from an earlier cut-name match, but a
            // cut-name match counts only if none came before. With the request LONGNAME1 and
            // entries LONGNAME then LONGNAME1, match becomes 1, then 2, and the search stops.
            if (same(name, whole) || (same(name, cut) && match == 0)) {
                match = k;
                lookup.entry = entry;
                if (same(name, whole) || whole == cut) break;
            }
        }
        if (match != 0) break;
    }
    if (match == 0) return lookup;
    // Only the slide's start offset is checked against the file length.
    if (lookup.entry.offset > file_length_of(library)) return damaged;
    lookup.result = CatalogResult::Found;
    lookup.position = match;
    return lookup;
}

CatalogResult catalog_contains(std::FILE* library, std::string_view name) {
    // Only the first 32 bytes of a longer name are compared, since that is all an entry holds; the
    // comparison is exact, without case folding or cutting to 8 characters.
    const std::string wanted(name.substr(0, CATALOG_NAME_SIZE));
    off_t kept = ftello(library);
    // Starts as Damaged, so both a failed seek and a directory cut short report damage.
    CatalogResult result = CatalogResult::Damaged;
    CatalogEntry entry;
    if (kept >= 0 && catalog_rewind(library)) {
        for (;;) {
            if (!catalog_read_entry(library, entry)) break;
            if (is_end_entry(entry)) {
                result = CatalogResult::NotFound;
                break;
            }
            if (entry_name(entry) == wanted) {
                result = CatalogResult::Found;
                break;
            }
        }
    }
    if (kept >= 0) fseeko(library, kept, SEEK_SET);
    return result;
}

std::optional<long> catalog_count(std::FILE* library) {
    if (!catalog_signature_ok(library) || !catalog_rewind(library)) return std::nullopt;
    long count = 0;
    CatalogEntry entry;
    for (;;) {
        // Any failed read gives nullopt, while an empty library gives 0.
        if (!catalog_read_entry(library, entry)) return std::nullopt;
        if (is_end_entry(entry)) return count;
        ++count;
    }
}

bool catalog_read_entry_at(std::FILE* library, long k, CatalogEntry& entry) {
    return catalog_seek_entry(library, k) && catalog_read_entry(library, entry);
}

std::optional<SlideExtent> catalog_entry_extent(std::FILE* library, CatalogEntry& entry) {
    SlideExtent extent;
    // The offset is taken before the next entry overwrites `entry`. Repeated calls therefore walk
    // the directory, each one giving the extent of the entry the previous call read.
    extent.start = entry.offset;
    if (!catalog_read_entry(library, entry)) return std::nullopt;
    std::uint64_t length = file_length_of(library);
    // With offsets 104 and 900 in a 1500-byte file, the slides are [104, 900) and [900, 1500).
    extent.end = is_end_entry(entry) ? length : entry.offset;
    if (extent.start > extent.end || extent.end > length) return std::nullopt;
    return extent;
}

std::optional<LibraryLayout> catalog_check(std::FILE* library) {
    LibraryLayout layout;
    auto length = stream_length(library);
    if (!length || !catalog_signature_ok(library) || !catalog_rewind(library)) return std::nullopt;
    layout.file_length = *length;
    std::uint64_t previous = 0;
    CatalogEntry entry;
    for (;;) {
        if (!catalog_read_entry(library, entry)) return std::nullopt;  // no end entry before the end of the file
        if (is_end_entry(entry)) break;
        std::uint64_t offset = entry.offset;
        // Equal offsets pass, so an empty slide is allowed; an offset that falls below the
        // previous one or lies past the end fails.
        if (offset < previous || offset > layout.file_length) return std::nullopt;
        if (layout.count == 0) layout.data_start = offset;
        previous = offset;
        ++layout.count;
    }
    // The end entry takes a slot of its own, so 3 entries end the directory at 32 + 36 × 4 = 176.
    layout.directory_end =
        LIBRARY_HEADER_SIZE + static_cast<std::uint64_t>(CATALOG_ENTRY_SIZE) * static_cast<std::uint64_t>(layout.count + 1);
    if (layout.count == 0) layout.data_start = layout.directory_end;
    if (layout.data_start < layout.directory_end) return std::nullopt;  // a slide inside the directory
    return layout;
}

}  // namespace navora

namespace navora {
namespace {

// The bytes of one entry as a stream of their own: reads end at the extent's
// end, so a slide cannot run on into the next entry or the directory.
struct EntryBytes {
    int fd;
    // Reads go through pread on the library's descriptor at this offset, so the library FILE's own
    // position and buffer stay untouched.
    off_t position;
    off_t end;
};

// Gives 0 at the extent's end, which the stream takes as end of file. Requests are capped to the
// bytes left, interrupted reads are retried, and any other error is passed up as a read error.
ssize_t read_entry_bytes(void* cookie, char* buffer, std::size_t size) {
    auto* bytes = static_cast<EntryBytes*>(cookie);
    if (bytes->position >= bytes->end) return 0;
    size = std::min(size, static_cast<std::size_t>(bytes->end - bytes->position));
    ssize_t got;
    do {
        got = ::pread(bytes->fd, buffer, size, bytes->position);
    } while (got < 0 && errno == EINTR);
    if (got > 0) bytes->position += got;
    return got;
}

}  // namespace

bool catalog_slide_complete(std::FILE* library, const SlideExtent& extent) {
    if (extent.size() == 0) return false;
    // `bytes` lives on this frame and must outlive the cookie stream, which is closed before the
    // function returns.
    EntryBytes bytes{::fileno(library), static_cast<off_t>(extent.start), static_cast<off_t>(extent.end)};
    cookie_io_functions_t functions{};
    functions.read = read_entry_bytes;
    std::FILE* stream = ::fopencookie(&bytes, "rb", functions);
    if (!stream) return false;
    // A full 65536-byte buffer, so read_entry_bytes is asked for large pieces of the extent.
    std::setvbuf(stream, nullptr, _IOFBF, 1 << 16);
    SlideFile slide;
    SlideRecord record;
    // Starts as Truncated, so a slide whose header cannot be read counts as incomplete.
    SlideRead read = SlideRead::Truncated;
    if (open_slide(slide, stream)) {
        do {
            read = read_slide_record(slide, record);
        } while (read == SlideRead::Record);
    }
    std::fclose(stream);
    return read == SlideRead::End;
}

}  // namespace navora
