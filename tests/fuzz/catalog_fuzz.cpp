// Fuzz entry point: any bytes as a slide library. The directory is walked the
// ways the operations walk it (check, count, lookups, extents), and every
// entry's slide is checked within its extent as extraction checks it.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "library/catalog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A real file: the catalog asks the file for its length and reads by position.
    int fd = ::memfd_create("library", 0);
    if (fd < 0) return 0;
    if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size)) {
        ::close(fd);
        return 0;
    }
    std::FILE* library = ::fdopen(fd, "rb");
    if (!library) {
        ::close(fd);
        return 0;
    }
    using namespace navora;
    if (catalog_check(library)) {
        auto count = catalog_count(library);
        if (!count) __builtin_trap();  // a checked directory must count
        CatalogEntry entry;
        for (long k = 1; k <= *count; ++k) {
            if (!catalog_read_entry_at(library, k, entry)) __builtin_trap();
            auto extent = catalog_entry_extent(library, entry);
            if (extent) catalog_slide_complete(library, *extent);
        }
    }
    catalog_find(library, "DOOR");
    catalog_find(library, "c:\\sub\\longname12.sld");
    catalog_contains(library, "A");
    std::fclose(library);
    return 0;
}
