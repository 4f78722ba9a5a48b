/*
 * Turns DOS-shaped paths into host paths by looking up, ignoring case, each component that is
 * missing as written, and then opens, tests, removes, locks and replaces files through those host
 * paths. A new file is written to a temporary file beside its target and renamed over it, so the
 * target is never half-written. The temporary name sits in a fixed table that the break and
 * termination handlers can read with async-signal-safe calls only. That is why it is entered
 * before the file is created and taken out once the file is renamed or removed.
 */
#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace navora {
namespace {

// Folds only the ASCII letters a to z, subtracting 32 to make them upper case; all other bytes
// must match exactly, so "house.dxf" equals "HOUSE.DXF" but accented letters in different cases do
// not.
bool same_ignoring_case(const std::string& a, const char* b) {
    std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// lstat does not follow links, so a link to nothing still counts as existing and is kept as
// written rather than matched.
bool exists_as_written(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// The entry of directory `dir` that equals `name` ignoring case, first in byte order.
std::optional<std::string> match_ignoring_case(const std::string& dir, const std::string& name) {
    // An empty directory is the current one; it occurs for the first component of a relative path,
    // where the result built so far is "".
    DIR* listing = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!listing) return std::nullopt;
    std::optional<std::string> best;
    while (dirent* entry = ::readdir(listing)) {
        // Keeps the smallest matching name, so the choice does not depend on readdir's order: with
        // "HOUSE" and "house" both present, "HOUSE" wins.
        if (same_ignoring_case(name, entry->d_name) && (!best || *best > entry->d_name)) best = entry->d_name;
    }
    ::closedir(listing);
    return best;
}

}  // namespace

std::string host_path(const std::string& dos_path) {
    std::string path = dos_path;
    std::replace(path.begin(), path.end(), '\\', '/');
    // Only a letter followed by ":" is a drive: "C:\A\B" becomes "/A/B" and "C:B" becomes "B".
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
        path.erase(0, 2);  // "C:/x" is the root, "C:x" the current directory
    }
    // An empty path or a bare "C:" gives an empty result, which every caller here treats as a
    // failure.
    if (path.empty()) return path;
    bool absolute = path[0] == '/';
    bool trailing = path.back() == '/';

    std::string result = absolute ? "/" : "";
    bool matching = true;  // once a component is missing, nothing below it can be matched
    std::size_t start = 0;
    // The "<=" lets the loop read the component after the last separator; empty components from
    // doubled or trailing separators are skipped below.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string component = path.substr(start, end - start);
        start = end + 1;
        if (component.empty()) continue;
        if (!result.empty() && result.back() != '/') result += '/';
        // Trace: "C:\DATA\house.dxf" with a directory "data" and no such file: "/DATA" is missing
        // and matches "data", then "/data/house.dxf" matches nothing and keeps its spelling.
        if (matching && !exists_as_written(result + component) && component != "." && component != "..") {
            if (auto found = match_ignoring_case(result, component)) {
                component = *found;
            } else {
                matching = false;
            }
        }
        result += component;
    }
    // Gives back the trailing separator, so replacement_target can still see that a directory was
    // named.
    if (trailing && !result.empty() && result.back() != '/') result += '/';
    return result;
}

std::string why_not_opened(const std::string& dos_path) {
    // Saved first because dos_exists calls stat and opendir, which may change errno.
    const int error = errno;
    // A name that stat cannot find, or a directory, gets the ENOENT text; any errno other than
    // EACCES is reported as not a regular file.
    if (!dos_exists(dos_path)) return std::strerror(ENOENT);
    if (error == EACCES) return std::strerror(EACCES);
    return "not a regular file";
}

FilePtr dos_open_read(const std::string& dos_path) {
    std::string path = host_path(dos_path);
    if (path.empty()) return nullptr;
    // Without O_NONBLOCK a FIFO would wait here for a writer; the check below
    // refuses it (and devices, which never end) before a byte is read.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info;
    int flags = ::fcntl(fd, F_GETFL);
    // O_NONBLOCK is cleared once the file is known to be regular, so later reads through the FILE
    // block as usual.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    // On success the FILE owns the descriptor; if fdopen fails the descriptor is closed here and
    // an empty FilePtr is returned.
    std::FILE* file = ::fdopen(fd, "rb");
    if (!file) ::close(fd);
    return FilePtr(file);
}

bool dos_exists(const std::string& dos_path) {
    std::string path = host_path(dos_path);
    struct stat info;
    // stat follows links, and only directories are excluded, so a FIFO or device also counts as
    // existing.
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool dos_remove(const std::string& dos_path) {
    std::string path = host_path(dos_path);
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

// The flush comes first so that bytes still in the stdio buffer are counted in st_size.
std::optional<std::uint64_t> stream_length(std::FILE* file) {
    struct stat info;
    if (std::fflush(file) != 0 || ::fstat(::fileno(file), &info) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

bool flush_to_disk(std::FILE* file) {
    // ferror catches an earlier failed write that a successful flush would not report.
    if (std::ferror(file) || std::fflush(file) != 0) return false;
    return ::fsync(::fileno(file)) == 0 || errno == EINVAL;  // devices and pipes cannot be synced
}

std::string replacement_target(const std::string& dos_path) {
    std::string path = host_path(dos_path);
    if (path.empty() || path.back() == '/') return {};
    struct stat info;
    // A missing name is a new file at that path; any other lstat failure gives no target.
    if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? path : std::string();
    if (S_ISREG(info.st_mode)) return path;
    if (!S_ISLNK(info.st_mode) || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    // realpath makes the rename replace the file the link leads to, leaving the link itself in
    // place.
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return {};
    std::string target = real;
    std::free(real);
    return target;
}

FilePtr create_temporary_beside(const std::string& host_target, std::string& temp_host) {
    temp_host.clear();
    std::size_t slash = host_target.rfind('/');
    std::string directory = slash == std::string::npos ? std::string() : host_target.substr(0, slash + 1);
    std::string name = host_target.substr(slash == std::string::npos ? 0 : slash + 1);
    // 200 bytes of name leave room for the dot, ".navora-", the pid and the counter within a
    // 255-byte name.
    if (name.size() > 200) name.resize(200);  // room for the rest within the 255 bytes of a name
    // Shared by every call in the run, so together with the pid no two temporaries collide: for
    // "/d/HOUSE.DXF" under pid 42 the first is "/d/.HOUSE.DXF.navora-42-1".
    static unsigned counter = 0;
    const std::string stem = directory + "." + name + ".navora-" + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = stem + std::to_string(++counter);
        // Registered first: a signal between the two steps must not leave it.
        remove_on_break(candidate);
        // O_EXCL with O_NOFOLLOW fails on any existing name, a link included, so another file is
        // never opened or overwritten.
        int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            int error = errno;
            // Taken out of the table on every failure, since a name that already existed belongs
            // to someone else and must not be removed by a break.
            keep_on_break(candidate);
            if (error == EEXIST) continue;  // left by an earlier run of the same number
            return nullptr;
        }
        std::FILE* file = ::fdopen(fd, "w+b");
        if (!file) {
            ::close(fd);
            ::unlink(candidate.c_str());
            keep_on_break(candidate);
            return nullptr;
        }
        // temp_host is set only here; on every failure it stays empty from the clear above.
        temp_host = candidate;
        return FilePtr(file);
    }
    return nullptr;
}

void sync_directory_of(const std::string& host_file) {
    std::size_t slash = host_file.rfind('/');
    // The prefix keeps its trailing slash; a bare name means the current directory. Failures to
    // open or fsync are ignored.
    std::string directory = slash == std::string::npos ? std::string(".") : host_file.substr(0, slash + 1);
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool replace_file(const std::string& temp_host, const std::string& target_host, bool sync_directory) {
    // rename replaces the target in one step, so readers see either the old file or the new one.
    if (temp_host.empty() || target_host.empty() || ::rename(temp_host.c_str(), target_host.c_str()) != 0) {
        return false;
    }
    if (sync_directory) sync_directory_of(target_host);
    return true;
}

bool lock_exclusive(std::FILE* file, bool wait) {
    int result;
    do {
        // Retries after a signal interrupts; without waiting, a held lock makes flock fail with
        // EWOULDBLOCK, which open_locked tests.
        result = ::flock(::fileno(file), wait ? LOCK_EX : LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

bool still_names(const std::string& dos_path, std::FILE* file) {
    struct stat named, open_file;
    std::string path = host_path(dos_path);
    // The same device and inode mean the same file, whatever the name went through.
    return !path.empty() && ::stat(path.c_str(), &named) == 0 && ::fstat(::fileno(file), &open_file) == 0 &&
           named.st_dev == open_file.st_dev && named.st_ino == open_file.st_ino;
}

std::string program_file_path() {
    std::array<char, PATH_MAX + 1> buffer{};
    // readlink does not add a terminator, so the string is built from the returned length.
    ssize_t length = ::readlink("/proc/self/exe", buffer.data(), PATH_MAX);
    if (length <= 0) return {};
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::string program_directory() {
    std::string path = program_file_path();
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string program_data_file(const std::string& file_name) {
    const std::string directory = program_directory();
    const std::string beside = directory + file_name;
    // With no known directory the bare file name is given back, relative to the current directory.
    if (directory.empty() || ::access(beside.c_str(), F_OK) == 0) return beside;
    // directory ends in "/": its parent is up to the slash before its last name.
    const std::size_t parent_end = directory.size() > 1 ? directory.find_last_of('/', directory.size() - 2) : 0;
    const std::string shared = directory.substr(0, parent_end + 1) + "share/navora/" + file_name;
    return ::access(shared.c_str(), F_OK) == 0 ? shared : beside;
}

// ---- files removed by a Ctrl-Break --------------------------------------------

namespace {
// Fixed arrays and sig_atomic_t flags let the handler read the table without allocating; a ninth
// file, or a path of PATH_MAX bytes or more, is not registered.
constexpr int BREAK_FILE_SLOTS = 8;
char break_files[BREAK_FILE_SLOTS][PATH_MAX];
volatile std::sig_atomic_t break_file_used[BREAK_FILE_SLOTS];
}  // namespace

void remove_on_break(const std::string& host_file) {
    for (int i = 0; i < BREAK_FILE_SLOTS; ++i) {
        if (!break_file_used[i] && host_file.size() < PATH_MAX) {
            // The name is copied before its flag is set, so the handler never sees a used slot
            // with a half-written name.
            std::memcpy(break_files[i], host_file.c_str(), host_file.size() + 1);
            break_file_used[i] = 1;
            return;
        }
    }
}

void keep_on_break(const std::string& host_file) {
    for (int i = 0; i < BREAK_FILE_SLOTS; ++i) {
        // Clears only the first slot holding that name; a name registered twice needs two calls.
        if (break_file_used[i] && host_file == break_files[i]) {
            break_file_used[i] = 0;
            return;
        }
    }
}

void remove_break_files_now() {
    for (int i = 0; i < BREAK_FILE_SLOTS; ++i) {
        // unlink alone is async-signal-safe here; its failures are ignored.
        if (break_file_used[i]) ::unlink(break_files[i]);
    }
}

}  // namespace navora
