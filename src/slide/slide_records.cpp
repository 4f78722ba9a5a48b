#include "slide/slide_records.h"

#include "slide/slide_file.h"

namespace navora {

RecordLayout record_layout(std::uint8_t kind) {
    switch (kind) {
        case KIND_OFFSET_VECTOR: return {5, 1};    // head word (dx0 in its low byte), dy0, dx1, dy1
        case KIND_END: return {2, 1};
        case KIND_FILL: return {6, 3};             // head word, x, y
        case KIND_COMMON_ENDPOINT: return {3, 1};  // head word (dx in its low byte), dy
        case KIND_COLOUR: return {2, 1};
        default: return {8, 4};                    // vector: from x (the head word), from y, to x, to y
    }
}

RecordCopy copy_records_to_little_endian(std::FILE* in, std::FILE* out) {
    for (;;) {
        std::uint8_t record[8];
        if (std::fread(record, 1, 2, in) != 2) return RecordCopy::Truncated;
        std::uint8_t kind = record[0];  // most significant byte first
        RecordLayout layout = record_layout(kind);
        std::size_t rest = layout.length - 2u;
        if (rest > 0 && std::fread(record + 2, 1, rest, in) != rest) return RecordCopy::Truncated;
        for (int i = 0; i < layout.words; ++i) {
            std::uint8_t high = record[2 * i];
            record[2 * i] = record[2 * i + 1];
            record[2 * i + 1] = high;
        }
        if (std::fwrite(record, 1, layout.length, out) != layout.length) return RecordCopy::WriteFailed;
        if (kind == KIND_END) return RecordCopy::Done;
    }
}

}  // namespace navora
