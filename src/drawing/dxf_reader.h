// Reading a DXF drawing, ASCII or binary, R12 to R2018, into a Drawing. The
// memory taken grows with the file, never with a count the file states; a
// number that is not finite, a value that does not fit, a line over 1 MB and
// a file that ends before its EOF are refused.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "core/result.h"
#include "drawing/drawing.h"

namespace navora {

// The drawing in the file at `path` (a DOS-style name, matched without regard
// to case; only a regular file is read). Fails with CANT_READ_DRAWING quoting
// "PATH: line N: what is wrong" ("PATH: byte N: ..." in a binary file).
Result<Drawing> read_drawing(const std::string& path);

// The same from a stream's position to its end; `name` stands for it in failures.
Result<Drawing> read_drawing(std::FILE* stream, const std::string& name);

// The same from bytes in memory.
Result<Drawing> read_drawing(std::span<const std::uint8_t> bytes, const std::string& name);

}  // namespace navora
