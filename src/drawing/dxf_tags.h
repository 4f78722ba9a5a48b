// The tags of a DXF file, ASCII or binary: a group code and its value, read
// from the stream in large blocks. Values stay text (ASCII) or raw numbers
// (binary) until asked for, so a tag nobody uses costs only its scan.
//
// ASCII: two lines a tag, the group code and the value. Binary: the sentinel
// "AutoCAD Binary DXF\r\n\x1a\0", then each tag as a group code (two bytes,
// least significant first; one byte in files of R12 and before, where 255
// brings a two-byte code) and a value whose form the code's range gives:
// doubles of 8 bytes, integers of 2, 4 or 8, booleans of 1, zero-ended strings,
// and binary chunks of a length byte and the data.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace navora {

enum class DxfValue : std::uint8_t { Text, Real, Integer, Chunk };

struct DxfTag {
    int code = 0;
    DxfValue type = DxfValue::Text;  // binary files; ASCII values are all Text
    std::string_view text;           // valid until the next tag is read
    double real = 0;
    std::int64_t integer = 0;
};

class DxfTagReader {
   public:
    // Reads `stream` (not owned) from its position; `name` is quoted in failures.
    DxfTagReader(std::FILE* stream, std::string name);

    // The next tag; false at the end of the data or after a fault.
    bool next(DxfTag& tag);

    // A value in the form its use needs. A value that does not read as one (or
    // a number that is not finite) is a fault, and the call gives 0.
    double real(const DxfTag& tag);
    std::int64_t integer(const DxfTag& tag);
    // A string value; for binary numbers, empty.
    std::string_view text(const DxfTag& tag) const { return tag.text; }

    bool binary() const { return binary_; }
    // Records the first fault at the tag last read: "NAME: line N: what", or
    // "NAME: byte N: what" in a binary file.
    void fault(std::string_view what);
    // Records a fault at the end of the data.
    void fault_at_end(std::string_view what);
    const std::optional<Failure>& failure() const { return failure_; }

   private:
    bool fill(std::size_t wanted);
    bool ascii_line(std::string_view& line);
    bool next_ascii(DxfTag& tag);
    bool next_binary(DxfTag& tag);
    void fault_at(std::uint64_t place, std::string_view what);

    std::FILE* stream_;
    std::string name_;
    std::unique_ptr<char[]> block_;  // not cleared: only what was read is looked at
    std::size_t at_ = 0, end_ = 0;   // the unread bytes of the block
    std::uint64_t block_offset_ = 0;  // the file offset of block_[0]
    bool eof_ = false;
    bool binary_ = false, one_byte_codes_ = false;
    bool started_ = false;
    long lines_ = 0;                  // ASCII: the lines read
    long line_ = 0;                   // ASCII: the line of the last tag's code
    std::uint64_t tag_offset_ = 0;    // binary: the offset of the last tag
    std::optional<Failure> failure_;
};

}  // namespace navora
