// Saving the defaults block into the program file, at the place of its marker,
// so that every later start of that file begins with the saved defaults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings.h"

namespace navora {

// Results of write_settings_block.
constexpr int SETTINGS_WRITTEN = 0;
constexpr int SETTINGS_CANT_OPEN = 1;      // missing, read-only, or in a directory we cannot write
constexpr int SETTINGS_CANT_WRITE = 2;     // the changed copy could not be written or put in place
constexpr int SETTINGS_NO_MARKER = 3;      // the marker (with a whole block after it) is not in the file

// The position of the first occurrence of `marker` from the file's position on
// (its start), or nothing. The marker's zero byte is not part of `marker`.
std::optional<std::uint64_t> find_marker(std::FILE* file, std::string_view marker);

// Writes bytes offset .. offset + length of the block into the program file at
// the marker's position. A stored `marker_position` is used only when the
// marker still stands there; otherwise the file is searched, and the position
// found is stored in the block before it is written, so the file carries it.
//
// A running program file cannot be written on Linux: a copy is made in the
// same directory with only those bytes changed, with the same permissions,
// flushed, and renamed over it. On every failure the program file stays as it
// was and no copy is left behind.
int write_settings_block(const std::string& program_path, std::string_view marker, std::size_t offset,
                         ProgramSettings& block, std::size_t length);

// The save itself: the options into the block, the block into the running
// program's file; `changes_made` is cleared when it worked.
bool save_program_settings(const Options& options);

}  // namespace navora
