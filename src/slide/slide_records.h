// The byte layout of slide records, for code that must move records as bytes
// (changing their byte order) rather than decode them.
#pragma once

#include <cstdint>
#include <cstdio>

namespace navora {

// Every record kind has a fixed length, and its 2-byte values all come first,
// starting with the head word. A fill is a run of 6-byte records of its kind.
struct RecordLayout {
    std::uint8_t length = 0;  // bytes, head word included
    std::uint8_t words = 0;   // leading 2-byte values
};

// The layout of the record whose head word has this high byte.
RecordLayout record_layout(std::uint8_t kind);

enum class RecordCopy : std::uint8_t {
    Done,         // records up to and including the end record were copied
    Truncated,    // the data ended before the end record
    WriteFailed,
};

// Copies the records of a slide whose 2-byte values are most significant byte
// first, from `in`'s position through the end record, to `out` with every
// 2-byte value least significant byte first. Single bytes stay as they are.
RecordCopy copy_records_to_little_endian(std::FILE* in, std::FILE* out);

}  // namespace navora
