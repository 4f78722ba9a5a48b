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

// Opens a regular file "rb" (a link to one is followed); null when it cannot be
// opened or is anything else: a FIFO, a device or a directory is refused at
// once, without waiting for a writer or reading without end.
FilePtr dos_open_read(const std::string& dos_path);
// Why dos_open_read could not open a file, in words: it does not exist, it
// may not be read, or it is no regular file. Call it right after the failure.
std::string why_not_opened(const std::string& dos_path);

bool dos_exists(const std::string& dos_path);         // a regular file or device of that name
bool dos_remove(const std::string& dos_path);

// Length of an open file; nullopt when it cannot be told.
std::optional<std::uint64_t> stream_length(std::FILE* file);

// Flushes a written file to the disk; false when any write or the flush failed.
bool flush_to_disk(std::FILE* file);

// The host file that a new file written for `dos_path` takes the place of: the
// name itself when nothing or a regular file holds it, the file a link leads to
// when the name is a link to a regular file (the link stays). Empty when the
// name holds anything else (a directory, a FIFO, a device, a link to nothing).
std::string replacement_target(const std::string& dos_path);

// Creates a temporary file for `host_target` in the same directory, so that it
// can be renamed over the target: a name that shows what it is and that no
// other run uses (".HOUSE.DXF.navora-<pid>-<n>"), created exclusively and
// never through a link. Registered for removal on a break or a termination
// signal. Null when it cannot be created; `temp_host` then is empty.
FilePtr create_temporary_beside(const std::string& host_target, std::string& temp_host);

// Puts the complete, flushed file `temp_host` in the place of `target_host`
// (both host paths, in one directory) in one rename, without ever deleting the
// old file first, then flushes the directory (with `sync_directory`). The new
// file takes the old one's permissions. On failure the target is as it was and
// the temporary file stays for the caller to remove.
bool replace_file(const std::string& temp_host, const std::string& target_host, bool sync_directory = true);

// Flushes the directory that holds `host_file` (a rename in it) to the disk.
void sync_directory_of(const std::string& host_file);

// Takes an exclusive advisory lock on an open file, waiting for it unless
// `wait` is false; the lock ends when the file is closed. False when the file
// cannot be locked (or, without waiting, when another run holds the lock).
bool lock_exclusive(std::FILE* file, bool wait = true);
// Whether `dos_path` still names the open file (a rename may have put another
// file at the name while this run waited for the lock).
bool still_names(const std::string& dos_path, std::FILE* file);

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
