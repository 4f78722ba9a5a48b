// What the build-time compilers share: a compiled file is written beside its
// name and renamed over it only when whole, so a failed build never leaves a
// half-written data file behind.
#pragma once

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace navora::tools {

// Writes `bytes` to `path` by way of `path`.new; 0, or 1 after saying why not.
inline int write_compiled_file(const std::string& path, const std::string& bytes) {
    std::string temporary = path + ".new";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        std::cerr << path << ": cannot be written\n";
        return 1;
    }
    return 0;
}

}  // namespace navora::tools
