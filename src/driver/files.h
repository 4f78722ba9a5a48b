// Paths formed from operands, byte and file copies, new files that replace old
// ones safely, and the overwrite question.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/dos_files.h"

namespace navora {

constexpr std::size_t ENTRY_NAME_LIMIT = 8;  // library entry names keep the DOS name length

// The temporary files, in the current directory: a file being rebuilt goes to
// the first and replaces the old one only when complete; merging also uses the second.
inline constexpr const char* TEMPORARY_FILE = "NAVORA.$$1";
inline constexpr const char* SECOND_TEMPORARY_FILE = "NAVORA.$$2";
// Where the menu shell extracts a library entry to convert it; removed afterwards.
inline constexpr const char* ENTRY_SLIDE_FILE = "TMPSLD$$.SLD";

// The path with its extension replaced by `extension` (given with its dot).
// Host names are never cut: DOOR.XYZ with ".SLD" is DOOR.SLD, and a long name
// stays long.
std::string force_extension(std::string_view path, std::string_view extension);

// The name part alone (no drive, directory or extension), cut to the 8
// characters of a library entry name.
std::string base_name(std::string_view path);

// The name part alone, whole: what outputs named after a slide are called.
std::string whole_base_name(std::string_view path);

// Drive and directory of the path ("C:\ACAD\" for C:\ACAD\DOOR.SLD); empty when
// it has neither.
std::string directory_part(std::string_view path);

// The path without its extension (directory and whole name).
std::string strip_extension(std::string_view path);

// Copies exactly `count` bytes from the source's position to the destination's.
// A source that ends first, or a failed write, gives false; nothing is written
// that was not read.
bool copy_bytes(std::FILE* source, std::FILE* destination, std::uint64_t count);

// Copies a whole file; false when either side cannot be opened or a transfer fails.
bool copy_file(const std::string& source, const std::string& destination);

// Moves a file over another: a rename, or a copy beside the destination and a
// rename when the two lie on different filesystems. The old destination is
// never deleted first.
bool move_file(const std::string& source, const std::string& destination);

// A file being written that is removed again unless it is finished: temporary
// files ("NAVORA.$$1") and outputs alike. A Ctrl-Break removes it too.
struct NewFile {
    std::string dos_path;
    std::string host_path;
    FilePtr file;
    NewFile() = default;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile();
};
// Creates the file for writing and reading ("w+b"); false when it cannot be.
bool create_new_file(NewFile& out, const std::string& dos_path);
// The same at a host path the caller has already resolved: for many outputs in
// one directory, which would otherwise be looked for in it one by one.
bool create_new_file_at(NewFile& out, const std::string& dos_path, const std::string& host_file);
// Flushes and closes it and leaves it where it is; false (and the file removed)
// when any write failed. Without `sync_to_disk` the data is left to the system
// to write out, as a plain copy would: for many small outputs that replace nothing.
bool finish_new_file(NewFile& out, bool sync_to_disk = true);
// Flushes and closes it and moves it over `target`; false (and the temporary
// file removed, the target as it was) when that fails.
bool finish_replacing(NewFile& out, const std::string& target);
// Removes it now.
void discard_new_file(NewFile& out);

// Asks before an existing file is overwritten; true when the file may be written
// (it does not exist, or the user said yes).
bool confirm_overwrite(const std::string& path);

// Y or N from the console keyboard, echoed; other keys ring the bell. The end of
// a non-terminal input answers no.
bool ask_yes_no();

// Paths and directories shortened for display in a window of `width` columns.
std::string shorten_path(std::string_view path, int width);
std::string shorten_directory(std::string_view directory, int width);

// The windowed overwrite question, installed by the menu shell.
extern bool (*confirm_overwrite_window)(const std::string& path);

}  // namespace navora
