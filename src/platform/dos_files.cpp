#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <vector>

namespace navora {
namespace {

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

bool exists_as_written(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

// The entry of directory `dir` that equals `name` ignoring case, first in byte order.
std::optional<std::string> match_ignoring_case(const std::string& dir, const std::string& name) {
    DIR* listing = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!listing) return std::nullopt;
    std::optional<std::string> best;
    while (dirent* entry = ::readdir(listing)) {
        if (same_ignoring_case(name, entry->d_name) && (!best || *best > entry->d_name)) best = entry->d_name;
    }
    ::closedir(listing);
    return best;
}

}  // namespace

std::string host_path(const std::string& dos_path) {
    std::string path = dos_path;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
        path.erase(0, 2);  // "C:/x" is the root, "C:x" the current directory
    }
    if (path.empty()) return path;
    bool absolute = path[0] == '/';
    bool trailing = path.back() == '/';

    std::string result = absolute ? "/" : "";
    bool matching = true;  // once a component is missing, nothing below it can be matched
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string component = path.substr(start, end - start);
        start = end + 1;
        if (component.empty()) continue;
        if (!result.empty() && result.back() != '/') result += '/';
        if (matching && !exists_as_written(result + component) && component != "." && component != "..") {
            if (auto found = match_ignoring_case(result, component)) {
                component = *found;
            } else {
                matching = false;
            }
        }
        result += component;
    }
    if (trailing && !result.empty() && result.back() != '/') result += '/';
    return result;
}

FilePtr dos_open_read(const std::string& dos_path) {
    std::string path = host_path(dos_path);
    struct stat info;
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return nullptr;
    return FilePtr(std::fopen(path.c_str(), "rb"));
}

FilePtr dos_create(const std::string& dos_path) {
    std::string path = host_path(dos_path);
    if (path.empty()) return nullptr;
    return FilePtr(std::fopen(path.c_str(), "wb"));
}

bool dos_exists(const std::string& dos_path) {
    std::string path = host_path(dos_path);
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool dos_remove(const std::string& dos_path) {
    std::string path = host_path(dos_path);
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

std::optional<std::uint64_t> stream_length(std::FILE* file) {
    struct stat info;
    if (std::fflush(file) != 0 || ::fstat(::fileno(file), &info) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

bool flush_to_disk(std::FILE* file) {
    if (std::ferror(file) || std::fflush(file) != 0) return false;
    return ::fsync(::fileno(file)) == 0 || errno == EINVAL;  // devices and pipes cannot be synced
}

namespace {

bool copy_whole_file(const std::string& from, const std::string& to, mode_t mode) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (out < 0) { ::close(in); return false; }
    std::vector<char> block(1 << 20);
    bool ok = true;
    for (;;) {
        ssize_t got = ::read(in, block.data(), block.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) { ok = got == 0; break; }
        for (ssize_t done = 0; done < got;) {
            ssize_t put = ::write(out, block.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) { ok = false; break; }
            done += put;
        }
        if (!ok) break;
    }
    ok = ::fsync(out) == 0 && ok;
    ok = ::close(out) == 0 && ok;
    ::close(in);
    return ok;
}

}  // namespace

bool replace_file(const std::string& temp_path, const std::string& target_path) {
    std::string from = host_path(temp_path);
    std::string to = host_path(target_path);
    struct stat info;
    mode_t mode = 0644;
    if (::stat(to.c_str(), &info) == 0) {
        mode = info.st_mode & 07777;
        ::chmod(from.c_str(), mode);
    }
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    if (errno != EXDEV) return false;
    // Different filesystems: copy next to the target, then rename over it.
    std::string beside = to + ".navora-new";
    remove_on_break(beside);
    bool ok = copy_whole_file(from, beside, mode) && ::rename(beside.c_str(), to.c_str()) == 0;
    if (ok) {
        ::unlink(from.c_str());
    } else {
        ::unlink(beside.c_str());
    }
    keep_on_break(beside);
    return ok;
}

std::string program_file_path() {
    std::array<char, PATH_MAX + 1> buffer{};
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
    if (directory.empty() || ::access(beside.c_str(), F_OK) == 0) return beside;
    // directory ends in "/": its parent is up to the slash before its last name.
    const std::size_t parent_end = directory.size() > 1 ? directory.find_last_of('/', directory.size() - 2) : 0;
    const std::string shared = directory.substr(0, parent_end + 1) + "share/navora/" + file_name;
    return ::access(shared.c_str(), F_OK) == 0 ? shared : beside;
}

// ---- files removed by a Ctrl-Break --------------------------------------------

namespace {
constexpr int BREAK_FILE_SLOTS = 8;
char break_files[BREAK_FILE_SLOTS][PATH_MAX];
volatile std::sig_atomic_t break_file_used[BREAK_FILE_SLOTS];
}  // namespace

void remove_on_break(const std::string& host_file) {
    for (int i = 0; i < BREAK_FILE_SLOTS; ++i) {
        if (!break_file_used[i] && host_file.size() < PATH_MAX) {
            std::memcpy(break_files[i], host_file.c_str(), host_file.size() + 1);
            break_file_used[i] = 1;
            return;
        }
    }
}

void keep_on_break(const std::string& host_file) {
    for (int i = 0; i < BREAK_FILE_SLOTS; ++i) {
        if (break_file_used[i] && host_file == break_files[i]) {
            break_file_used[i] = 0;
            return;
        }
    }
}

void remove_break_files_now() {
    for (int i = 0; i < BREAK_FILE_SLOTS; ++i) {
        if (break_file_used[i]) ::unlink(break_files[i]);
    }
}

}  // namespace navora
