// Running the converters on slides in a scratch directory, reading what they
// wrote, and the outside programs (ezdxf, hp2xx) that check their files.
#pragma once

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "slide_builder.h"
#include "support/test_support.h"

namespace navora::test {

struct Converted {
    RunResult run;
    std::optional<std::vector<std::uint8_t>> output;  // none: no output file
    std::vector<std::string> files;                  // what the directory holds afterwards
    std::string text() const { return output ? std::string(output->begin(), output->end()) : std::string(); }
};

inline std::vector<std::string> directory_names(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs in `dir`, with `input` as standard input when given.
inline RunOptions in_dir(const fs::path& dir, std::optional<std::string> input = {}) {
    RunOptions options;
    options.cwd = dir;
    options.input = std::move(input);
    return options;
}

// Writes the slide as SLIDE.SLD, runs `navora <option> SLIDE` there and reads
// SLIDE<extension>.
inline Converted convert_bytes(const std::string& option, const std::vector<std::uint8_t>& slide,
                               const std::string& extension, std::optional<std::string> input = {}) {
    ScratchDir dir;
    write_file(dir / "SLIDE.SLD", slide);
    Converted result;
    result.run = run_navora({option, "slide"}, in_dir(dir.path, input));
    fs::path output = dir / ("SLIDE" + extension);
    if (fs::exists(output)) result.output = read_file(output);
    result.files = directory_names(dir.path);
    return result;
}

inline Converted convert(const std::string& option, const tools::SlideBuilder& slide, const std::string& extension) {
    return convert_bytes(option, slide.bytes(), extension);
}

// The output of a shell command and its status.
struct Shell {
    int status = -1;
    std::string out;
};

inline Shell shell(const std::string& command) {
    Shell result;
    std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, got);
    int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A Python that has ezdxf (Debian's python3-ezdxf), or empty.
inline std::string python_with_ezdxf() {
    static std::optional<std::string> found;
    if (!found) {
        found = std::string();
        for (const char* candidate : {"/usr/bin/python3", "python3"}) {
            if (shell(std::string(candidate) + " -c 'import ezdxf'").status == 0) {
                found = candidate;
                break;
            }
        }
    }
    return *found;
}

inline bool have_hp2xx() { return shell("command -v hp2xx").status == 0; }

}  // namespace navora::test
