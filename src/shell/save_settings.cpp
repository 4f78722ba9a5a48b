#include "shell/save_settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/dos_files.h"

namespace navora {
namespace {

// The read-only attribute of the DOS file: a file that nobody we are may
// write is not changed, even where the directory would let us replace it.
bool may_write(const struct stat& info) {
    if (::geteuid() == 0) return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    if (info.st_uid == ::geteuid()) return (info.st_mode & S_IWUSR) != 0;
    if (info.st_gid == ::getegid()) return (info.st_mode & S_IWGRP) != 0;
    return (info.st_mode & S_IWOTH) != 0;
}

bool marker_stands_at(std::FILE* file, std::uint64_t position, std::string_view marker) {
    std::string found(marker.size(), '\0');
    return std::fseek(file, static_cast<long>(position), SEEK_SET) == 0 &&
           std::fread(found.data(), 1, found.size(), file) == found.size() && found == marker;
}

}  // namespace

std::optional<std::uint64_t> find_marker(std::FILE* file, std::string_view marker) {
    if (marker.empty()) return std::nullopt;
    long start = std::ftell(file);
    std::uint64_t base = start < 0 ? 0 : static_cast<std::uint64_t>(start);  // file position of window[0]
    std::vector<char> window;
    std::vector<char> block(1 << 16);
    const std::boyer_moore_horspool_searcher searcher(marker.begin(), marker.end());
    for (;;) {
        std::size_t got = std::fread(block.data(), 1, block.size(), file);
        if (got == 0) return std::nullopt;
        window.insert(window.end(), block.begin(), block.begin() + static_cast<long>(got));
        auto hit = std::search(window.begin(), window.end(), searcher);
        if (hit != window.end()) return base + static_cast<std::uint64_t>(hit - window.begin());
        // Keep the tail that could be the start of a marker cut by the block's end.
        std::size_t keep = std::min(window.size(), marker.size() - 1);
        base += window.size() - keep;
        window.erase(window.begin(), window.end() - static_cast<long>(keep));
    }
}

int write_settings_block(const std::string& program_path, std::string_view marker, std::size_t offset,
                         ProgramSettings& block, std::size_t length) {
    if (offset > SETTINGS_BLOCK_SIZE || length > SETTINGS_BLOCK_SIZE - offset) return SETTINGS_CANT_WRITE;
    FilePtr program(std::fopen(program_path.c_str(), "rb"));
    struct stat info;
    if (!program || ::fstat(::fileno(program.get()), &info) != 0 || !S_ISREG(info.st_mode) || !may_write(info)) {
        return SETTINGS_CANT_OPEN;
    }
    const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);

    // A stored position is trusted only where the marker still stands: the
    // file may have been rebuilt since it was saved.
    std::optional<std::uint64_t> position;
    if (block.marker_position != 0 && marker_stands_at(program.get(), block.marker_position, marker)) {
        position = block.marker_position;
    } else {
        std::rewind(program.get());
        position = find_marker(program.get(), marker);
    }
    if (!position || *position > 0xFFFFFFFFu || *position + SETTINGS_BLOCK_SIZE > size) return SETTINGS_NO_MARKER;
    block.marker_position = static_cast<std::uint32_t>(*position);
    const auto bytes = encode_settings(block);

    // The copy: exclusively created beside the program file, renamed over it
    // only when complete and flushed, with the program file's permissions.
    NewFile copy;
    if (!create_new_file_at(copy, program_path, program_path)) return SETTINGS_CANT_OPEN;
    const std::uint64_t first = *position + offset;
    bool ok = copy_bytes(program.get(), 0, first, copy.file.get()) == Copied::Done &&
              std::fwrite(bytes.data() + offset, 1, length, copy.file.get()) == length &&
              copy_bytes(program.get(), first + length, size - first - length, copy.file.get()) == Copied::Done;
    program.reset();
    if (!ok) return SETTINGS_CANT_WRITE;  // the copy goes with `copy`
    // It belongs to whoever owned the program file, where we may say so;
    // otherwise it stays ours, as any rewrite would.
    [[maybe_unused]] bool owner_kept = ::fchown(::fileno(copy.file.get()), info.st_uid, info.st_gid) == 0;
    if (!finish_new_file(copy)) return SETTINGS_CANT_WRITE;
    return SETTINGS_WRITTEN;
}

bool save_program_settings(const Options& options) {
    program_settings.options = options;
    std::string marker(program_settings.marker, strnlen(program_settings.marker, sizeof program_settings.marker));
    int result = write_settings_block(program_file_path(), marker, 0, program_settings, SETTINGS_BLOCK_SIZE);
    if (result != SETTINGS_WRITTEN) return false;
    changes_made = false;
    return true;
}

}  // namespace navora
