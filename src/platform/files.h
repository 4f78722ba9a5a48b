// Paths formed from operands, byte and file copies, new files that replace old
// ones safely, and the overwrite question.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "platform/dos_files.h"

namespace navora {


constexpr std::size_t ENTRY_NAME_LIMIT = 8;  // library entry names keep the DOS name length

// Where the menu shell extracts a library entry to convert it; removed afterwards.
inline constexpr const char* ENTRY_SLIDE_FILE = "TMPSLD$$.SLD";

// The path with its extension replaced by `extension` (given with its dot).
// Host names are never cut: DOOR.XYZ with ".SLD" is DOOR.SLD, and a long name
// stays long.
std::string force_extension(std::string_view path, std::string_view extension);

// The name part alone (no drive, directory or extension), cut to the 8 bytes
// of a library entry name; never inside a UTF-8 character.
std::string base_name(std::string_view path);

// `name` cut to at most `limit` bytes, back to the start of a UTF-8 character
// that the cut would split.
std::string cut_name(std::string_view name, std::size_t limit);

// The name part alone, whole: what outputs named after a slide are called.
std::string whole_base_name(std::string_view path);

// Drive and directory of the path ("C:\ACAD\" for C:\ACAD\DOOR.SLD); empty when
// it has neither.
std::string directory_part(std::string_view path);

// The path without its extension (directory and whole name).
std::string strip_extension(std::string_view path);

// Appends bytes [from, from + count) of `source` to `out`, in the kernel where
// it can and in large blocks otherwise. The source's stream position is left
// alone; `out` is positioned at its end afterwards. Nothing is written that
// was not read.
enum class Copied { Done, SourceEnded, WriteFailed };
Copied copy_bytes(std::FILE* source, std::uint64_t from, std::uint64_t count, std::FILE* out);

// Copies a whole file; false when either side cannot be opened or a transfer fails.
bool copy_file(const std::string& source, const std::string& destination);

// Moves a file over another: a rename, or a copy beside the destination and a
// rename when the two lie on different filesystems. The old destination is
// never deleted first; a link at the destination keeps leading to it.
bool move_file(const std::string& source, const std::string& destination);

// A new file: written under a temporary name beside the file it is for (the
// file a link leads to, when the name is a link) and renamed to that name only
// when it is complete, so that no half-written file ever stands under the
// name, and an old file there stays whole until then. Removed again unless it
// is finished; a break or a termination signal removes it too.
struct NewFile {
    std::string dos_path;   // the name it is written for, as messages show it
    std::string target;     // the host file it takes the place of
    std::string host_path;  // the temporary file, while it is written
    FilePtr file;
    NewFile() = default;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile();
};
// Creates the temporary file for `dos_path` ("w+b"); false when it cannot be,
// or when the name holds something no file may replace (a directory, a FIFO,
// a device, a link to nothing).
bool create_new_file(NewFile& out, const std::string& dos_path);
// The same for a host file the caller has already resolved and knows to hold
// nothing yet: for many outputs in one directory, which would otherwise be
// looked for in it one by one.
bool create_new_file_at(NewFile& out, const std::string& dos_path, const std::string& host_file);
// Flushes and closes it and renames it to its name, then flushes the directory;
// false (and the temporary file removed, any old file as it was) when a write
// or the rename failed. An old file's permissions pass to the new one. Without
// `sync_to_disk` nothing waits for the disk, as with a plain copy: for many
// small outputs that replace nothing.
bool finish_new_file(NewFile& out, bool sync_to_disk = true);
// Removes it now.
void discard_new_file(NewFile& out);

// Opens a file to be rewritten ("rb", a regular file only) and waits for its
// exclusive advisory lock, held until the file is closed: runs that rewrite one
// file take turns. A run that waited finds the file it locked replaced by the
// run before it; it then opens and locks the file now at the name. `waiting`
// runs once before a wait, to tell the user. Null when the file cannot be opened.
FilePtr open_locked(const std::string& dos_path, const std::function<void()>& waiting);

// Y or N from the console keyboard, echoed; other keys ring the bell. The end of
// a non-terminal input answers no.
bool ask_yes_no();

// Paths and directories shortened for display in a window of `width` columns.
std::string shorten_path(std::string_view path, int width);
std::string shorten_directory(std::string_view directory, int width);

}  // namespace navora
