// DOS file services on Linux: DOS-shaped paths resolved to host paths, opening,
// creating, replacing and removing files, and the program's own path.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace navora {

struct FileCloser {
    void operator()(std::FILE* file) const { if (file) std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Turns a DOS-shaped path into the host path that names it: "\" and "/" are both
// separators, "C:\" is the root and "C:NAME" the current directory, and every
// component that does not exist as written is matched ignoring case (the first
// such entry in byte order of the names, so the choice is repeatable). A final
// component that matches nothing keeps its spelling: that is the file to create.
std::string host_path(const std::string& dos_path);

FilePtr dos_open_read(const std::string& dos_path);   // "rb"; null when it cannot be opened
FilePtr dos_create(const std::string& dos_path);      // "wb"; null when it cannot be created
bool dos_exists(const std::string& dos_path);         // a regular file or device of that name
bool dos_remove(const std::string& dos_path);

// Length of an open file; nullopt when it cannot be told.
std::optional<std::uint64_t> stream_length(std::FILE* file);

// Flushes a written file to the disk; false when any write or the flush failed.
bool flush_to_disk(std::FILE* file);

// Puts the complete, flushed file at temp_path in the place of target_path
// without ever deleting the old file first: a rename, or a copy next to the
// target and a rename when the two lie on different filesystems. The target
// keeps its permissions. On failure the target is as it was and temp_path stays
// for the caller to remove.
bool replace_file(const std::string& temp_path, const std::string& target_path);

// The real path of the running executable, and the directory that holds it
// (with a trailing "/").
std::string program_file_path();
std::string program_directory();

// Where one of the program's data files (the printer file, the help file) is:
// beside the program, else in ../share/navora/ of its directory (an installed
// program); the place beside the program when neither holds it.
std::string program_data_file(const std::string& file_name);

// Files that a Ctrl-Break must not leave behind (temporary files, outputs being
// written). The break handler removes them with async-signal-safe calls only.
void remove_on_break(const std::string& host_file);
void keep_on_break(const std::string& host_file);
void remove_break_files_now();  // async-signal-safe

}  // namespace navora
