/*
 * Handles DOS path strings (splitting, changing extensions, cutting names at UTF-8 character
 * boundaries), copies and moves files, writes new files, opens files under a lock, asks yes-or-no
 * questions and shortens paths to fit a width. A new file goes through a NewFile in order:
 * create_new_file makes a temporary file beside the target, the caller writes to out.file, and
 * finish_new_file renames it over the target. A NewFile that is destroyed or discarded before
 * finishing removes its temporary file. open_locked reopens a file until the lock it holds is on
 * the file the name still names.
 */
#include "platform/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/console.h"

namespace navora {


namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

struct PathParts {
    std::string_view drive;      // "C:" or empty
    std::string_view directory;  // up to and including the last separator
    std::string_view name;
    std::string_view extension;  // from the last dot of the file name, dot included
};

// Any character before ":" counts as a drive here. "C:\A\B.TXT" gives "C:", "\A\", "B" and ".TXT";
// "A.B.C" has name "A.B"; ".profile" has an empty name. The parts are views into `path`, which
// must outlive them.
PathParts split_path(std::string_view path) {
    PathParts parts;
    if (path.size() >= 2 && path[1] == ':') {
        parts.drive = path.substr(0, 2);
        path.remove_prefix(2);
    }
    std::size_t last_separator = path.find_last_of("\\/");
    std::size_t name_start = last_separator == std::string_view::npos ? 0 : last_separator + 1;
    parts.directory = path.substr(0, name_start);
    std::string_view file = path.substr(name_start);
    std::size_t dot = file.rfind('.');
    if (file == "." || file == "..") dot = std::string_view::npos;
    parts.name = file.substr(0, dot);
    if (dot != std::string_view::npos) parts.extension = file.substr(dot);
    return parts;
}

}  // namespace

// Replaces or adds the extension: "X\A.TXT" with ".DXF" gives "X\A.DXF".
std::string force_extension(std::string_view path, std::string_view extension) {
    PathParts parts = split_path(path);
    std::string result(parts.drive);
    result += parts.directory;
    result += parts.name;
    result += extension;
    return result;
}

std::string cut_name(std::string_view name, std::size_t limit) {
    if (name.size() <= limit) return std::string(name);
    auto continuation = [&](std::size_t i) { return (static_cast<unsigned char>(name[i]) & 0xC0) == 0x80; };
    // Back over at most three continuation bytes to the lead byte of the
    // character that the cut splits; bytes that are no UTF-8 are cut as they lie.
    std::size_t cut = limit;
    // Example: bytes 'a','b',0xC3,0xA9 cut at 3 land on the continuation byte 0xA9; stepping back
    // to the lead byte 0xC3 gives "ab".
    for (int back = 0; back < 3 && cut > 0 && continuation(cut); ++back) --cut;
    // If the byte reached is not a lead byte, the bytes are not UTF-8 and the cut stays at
    // `limit`.
    if (continuation(cut) || (static_cast<unsigned char>(name[cut]) & 0xC0) != 0xC0) cut = limit;
    return std::string(name.substr(0, cut));
}

std::string base_name(std::string_view path) { return cut_name(split_path(path).name, ENTRY_NAME_LIMIT); }

std::string whole_base_name(std::string_view path) { return std::string(split_path(path).name); }

std::string directory_part(std::string_view path) {
    PathParts parts = split_path(path);
    return std::string(parts.drive) + std::string(parts.directory);
}

// "C:\A\B.TXT" gives "C:\A\B"; the name is not cut to a limit here.
std::string strip_extension(std::string_view path) { return directory_part(path) + whole_base_name(path); }

Copied copy_bytes(std::FILE* source, std::uint64_t from, std::uint64_t count, std::FILE* out) {
    constexpr std::size_t COPY_STEP = std::size_t{16} << 20;  // short steps keep Ctrl-C prompt
    // The stdio buffer is flushed first because the copy writes to the descriptor directly, behind
    // stdio's back.
    if (std::fflush(out) != 0 || std::ferror(out)) return Copied::WriteFailed;
    const int in_fd = ::fileno(source);
    const int out_fd = ::fileno(out);
    // The source offset is passed explicitly, so the source FILE's own position is never moved.
    auto in_offset = static_cast<off_t>(from);
    // Both are kept for the whole run: once the kernel copy fails with one of the errors below,
    // every later copy uses the 1 MiB buffer, allocated once.
    static bool kernel_copy = true;
    static std::vector<char> block;
    Copied result = Copied::Done;
    while (count > 0 && result == Copied::Done) {
        std::size_t want = count < COPY_STEP ? static_cast<std::size_t>(count) : COPY_STEP;
        if (kernel_copy) {
            // With a null output offset the output descriptor's own offset is used and advanced.
            ssize_t done = ::copy_file_range(in_fd, &in_offset, out_fd, nullptr, want, 0);
            if (done > 0) {
                count -= static_cast<std::uint64_t>(done);
            } else if (done == 0) {
                // The source ended before `count` bytes were copied.
                result = Copied::SourceEnded;
            } else if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                       errno == EBADF) {
                // The loop goes on with the same count, now through the buffer.
                kernel_copy = false;  // this system cannot: copy through a buffer from now on
            } else if (errno != EINTR) {
                result = Copied::WriteFailed;
            }
            continue;
        }
        if (block.empty()) block.resize(std::size_t{1} << 20);
        want = std::min(want, block.size());
        ssize_t got = ::pread(in_fd, block.data(), want, in_offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            result = Copied::SourceEnded;
            break;
        }
        if (write_all(out_fd, block.data(), static_cast<std::size_t>(got)) != static_cast<std::size_t>(got)) {
            result = Copied::WriteFailed;
        }
        in_offset += got;
        count -= static_cast<std::uint64_t>(got);
    }
    // Moves the stdio position to the end, after the bytes written to the descriptor; a failure
    // here counts only if nothing else failed.
    if (fseeko(out, 0, SEEK_END) != 0 && result == Copied::Done) result = Copied::WriteFailed;
    return result;
}

bool copy_file(const std::string& source, const std::string& destination) {
    FilePtr in = dos_open_read(source);
    if (!in) return false;
    NewFile out;
    if (!create_new_file(out, destination)) return false;
    // The length is read once at the start, so bytes added to the source later are not copied. On
    // any failure, the destructor of `out` removes the temporary file.
    auto length = stream_length(in.get());
    return length && copy_bytes(in.get(), 0, *length, out.file.get()) == Copied::Done && finish_new_file(out);
}

bool move_file(const std::string& source, const std::string& destination) {
    std::string from = host_path(source);
    // The destination resolves like a new file's target, so a link there keeps pointing at the
    // moved file.
    std::string to = replacement_target(destination);
    if (from.empty() || to.empty()) return false;
    if (::rename(from.c_str(), to.c_str()) == 0) {
        sync_directory_of(to);
        return true;
    }
    // Different filesystems: a copy beside the destination takes its place.
    return errno == EXDEV && copy_file(source, destination) && ::unlink(from.c_str()) == 0;
}

// ---- new files -------------------------------------------------------------------

NewFile::~NewFile() { discard_new_file(*this); }

bool create_new_file(NewFile& out, const std::string& dos_path) {
    return create_new_file_at(out, dos_path, replacement_target(dos_path));
}

bool create_new_file_at(NewFile& out, const std::string& dos_path, const std::string& host_file) {
    // Discards any earlier temporary first, so one NewFile can be used again.
    discard_new_file(out);
    out.dos_path = dos_path;
    out.target = host_file;
    // No target means nothing is created; `file` stays null.
    if (out.target.empty()) return false;
    out.file = create_temporary_beside(out.target, out.host_path);
    return out.file != nullptr;
}

void discard_new_file(NewFile& out) {
    // The file is closed before its name is removed.
    out.file.reset();
    if (out.host_path.empty()) return;
    ::unlink(out.host_path.c_str());
    keep_on_break(out.host_path);
    out.host_path.clear();
}

bool finish_new_file(NewFile& out, bool sync_to_disk) {
    std::FILE* file = out.file.get();
    // With sync_to_disk the file and its directory are fsynced; otherwise only the stdio buffer is
    // flushed.
    bool ok = file && (sync_to_disk ? flush_to_disk(file) : !std::ferror(file) && std::fflush(file) == 0);
    // A file that is replaced keeps its permissions.
    struct stat old;
    // A new target has nothing to copy and keeps the mode it was created with.
    if (ok && ::stat(out.target.c_str(), &old) == 0) ::fchmod(::fileno(file), old.st_mode & 07777);
    // Closed by hand because FilePtr's deleter drops fclose's result, which can report a failed
    // final write.
    std::FILE* raw = out.file.release();
    if (raw && std::fclose(raw) != 0) ok = false;
    if (!ok || !replace_file(out.host_path, out.target, sync_to_disk)) {
        discard_new_file(out);
        return false;
    }
    // The temporary name is now the target's, so it leaves the break table, and its cleared path
    // stops the destructor from removing anything.
    keep_on_break(out.host_path);
    out.host_path.clear();
    return true;
}

FilePtr open_locked(const std::string& dos_path, const std::function<void()>& waiting) {
    for (;;) {
        FilePtr file = dos_open_read(dos_path);
        if (!file) return nullptr;
        // Only EWOULDBLOCK means another run holds the lock: `waiting` runs, then the lock is
        // awaited. Any other failure goes on unlocked, and the result of the waiting lock is not
        // checked.
        if (!lock_exclusive(file.get(), false) && errno == EWOULDBLOCK) {
            waiting();
            lock_exclusive(file.get());
        }
        // Where the filesystem has no locks, the file is rewritten without one.
        if (still_names(dos_path, file.get())) return file;
    }
}

// ---- questions -------------------------------------------------------------------

bool ask_yes_no() {
    for (;;) {
        int key = console_read_key();
        if (key == 'Y' || key == 'y') {
            console_write("Y");
            return true;
        }
        // The end of the input counts as No; any other key rings the bell and is asked again.
        if (key == 'N' || key == 'n' || key < 0) {
            console_write("N");
            return false;
        }
        console_bell();
    }
}

// ---- shortened paths for windows -------------------------------------------------

namespace {

// Splits on either separator and drops empty pieces: "C:\A\\B" gives "C:", "A" and "B".
std::vector<std::string_view> components_of(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || is_separator(path[i])) {
            if (i > start) parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

bool has_drive(std::string_view path) { return path.size() > 1 && path[1] == ':'; }

// Whether one more component, making the result `with` characters long, is left
// out: it is when the result reaches width - 6, unless it is the first component
// of the path and the result stays below the width.
bool leave_out(std::size_t with, bool first_of_path, int width) {
    // Example: width 20 gives a limit of 14, so a result of 14 is left out, while a first
    // component of 18 is kept because it stays below 20.
    auto limit = static_cast<std::ptrdiff_t>(width) - 6;
    auto length = static_cast<std::ptrdiff_t>(with);
    return length >= limit && !(first_of_path && length < width);
}

}  // namespace

std::string shorten_directory(std::string_view directory, int width) {
    if (directory == "<None>") return std::string(directory);
    if (directory.empty()) return {};
    auto parts = components_of(directory);
    std::size_t length = 1;  // the closing backslash
    std::size_t kept = 0;
    // Components are taken from the end, keeping as many trailing ones as fit; a drive component
    // is counted without a separator.
    for (std::size_t i = parts.size(); i-- > 0;) {
        if (leave_out(length + parts[i].size() + 1, i == 0, width)) break;
        bool colon = parts[i].find(':') != std::string_view::npos;
        length += parts[i].size() + (colon ? 0 : 1);
        ++kept;
    }
    if (kept == parts.size()) return std::string(directory);
    std::string result = has_drive(directory) ? std::string(directory.substr(0, 2)) : std::string();
    // Trace: "C:\WORK\PROJECTS\HOUSE\" at width 20 keeps HOUSE (7), leaves out PROJECTS (16
    // reaches 14), and gives "C:\...\HOUSE\".
    result += "\\...";
    for (std::size_t i = parts.size() - kept; i < parts.size(); ++i) result.append("\\").append(parts[i]);
    return result + "\\";
}

std::string shorten_path(std::string_view path, int width) {
    if (path.empty()) return "<None>";
    auto parts = components_of(path);
    std::size_t length = 0;
    std::size_t kept = 0;
    // A negative width counts as 0.
    auto w = static_cast<std::size_t>(width < 0 ? 0 : width);
    for (std::size_t i = parts.size(); i-- > 0;) {
        if (leave_out(length + parts[i].size() + 1, i == 0, width)) break;
        // Unlike shorten_directory there is no closing separator, so only separators between kept
        // components count.
        length += parts[i].size() + (kept > 0 ? 1 : 0);  // a separator between components
        ++kept;
    }
    if (kept == parts.size()) return std::string(path);
    std::string_view file = parts.empty() ? std::string_view() : parts.back();
    // Nothing fits: "C:\DATA\PLANS\HOUSE.DXF" at width 16 leaves out HOUSE.DXF (10 reaches the
    // limit 10), and since 3 + 9 < 16 the result is "...HOUSE.DXF".
    if (kept == 0) {
        if (3 + file.size() < w) return "..." + std::string(file);
        if (file.size() <= w) return std::string(file);
        // A name too long for the width becomes just "..." when four or more columns are allowed,
        // and empty when fewer are.
        return width < 4 ? std::string() : std::string("...");
    }
    std::string result = has_drive(path) ? std::string(path.substr(0, 2)) + "\\...\\" : std::string("...\\");
    for (std::size_t i = parts.size() - kept; i < parts.size(); ++i) {
        // A separator is placed only between kept components; the prefix already ends in one.
        if (i > parts.size() - kept) result += '\\';
        result += parts[i];
    }
    return result;
}

}  // namespace navora
