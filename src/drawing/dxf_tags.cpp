/*
 * Splits a DXF stream into tags, one per call to next, reading into a single 1 MB block that fill
 * refills by sliding the unread bytes to its front. The first call to next checks for the binary
 * sentinel and then sends every later call to next_ascii or next_binary. Each tag's text points
 * into the block, so the next read can move it. Values are only converted when real or integer is
 * called. Faults go through fault_at, which keeps just the first one, and every later call to next
 * then returns false.
 */
#include "drawing/dxf_tags.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace navora {

namespace {

// A line or string that fills the whole block without an end is refused, so memory never grows
// past this one block.
constexpr std::size_t BLOCK_SIZE = std::size_t{1} << 20;  // also the longest line or value
// The length is given explicitly because the literal ends in a NUL, which a length taken from the
// pointer would stop at; it counts 18 + 2 + 1 + 1 = 22 bytes.
constexpr std::string_view BINARY_SENTINEL{"AutoCAD Binary DXF\r\n\x1a\0", 22};
// A UTF-8 byte order mark at the start of an ASCII file is skipped.
constexpr std::string_view UTF8_MARK = "\xEF\xBB\xBF";

enum class BinaryForm : std::uint8_t { Text, Real, Int16, Int32, Int64, Bool, Chunk };

// The stored form of a binary value, by the range of its group code.
BinaryForm binary_form(int code) {
    // The ranges are checked in this order, for example 10 → Real (8 bytes), 70 → Int16, 1071 →
    // Int32, and any code in none of them → a zero-ended string.
    auto in = [code](int low, int high) { return code >= low && code <= high; };
    if (in(10, 59) || in(110, 149) || in(210, 239) || in(460, 469) || in(1010, 1059)) return BinaryForm::Real;
    if (in(60, 79) || in(170, 179) || in(270, 289) || in(370, 389) || in(400, 409) || in(1060, 1070)) return BinaryForm::Int16;
    if (in(90, 99) || in(420, 429) || in(440, 459) || code == 1071) return BinaryForm::Int32;
    if (in(160, 169)) return BinaryForm::Int64;
    if (in(290, 299)) return BinaryForm::Bool;
    if (in(310, 319) || code == 1004) return BinaryForm::Chunk;
    return BinaryForm::Text;
}

// Strips only spaces and tabs; ascii_line has already removed a trailing carriage return.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Builds the value from the last byte down, so the bytes 34 12 give 0x1234; count is at most 8.
std::uint64_t little_endian(const char* bytes, int count) {
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[i]);
    return value;
}

}  // namespace

DxfTagReader::DxfTagReader(std::FILE* stream, std::string name) : stream_(stream), name_(std::move(name)) {
    // The block is not zeroed; only bytes between at_ and end_ are ever read.
    block_.reset(new char[BLOCK_SIZE]);
}

// `wanted` must not exceed BLOCK_SIZE. Sliding keeps block_offset_ at the file offset of
// block_[0]: with at_ = 900000 and end_ = 1048576, 148576 bytes move down and the offset grows by
// 900000. A read that returns 0, whether at end of file or on an error, sets eof_.
bool DxfTagReader::fill(std::size_t wanted) {
    if (end_ - at_ >= wanted) return true;
    if (at_ > 0) {
        std::memmove(block_.get(), block_.get() + at_, end_ - at_);
        block_offset_ += at_;
        end_ -= at_;
        at_ = 0;
    }
    while (end_ < wanted && !eof_) {
        std::size_t got = std::fread(block_.get() + end_, 1, BLOCK_SIZE - end_, stream_);
        if (got == 0) eof_ = true;
        end_ += got;
    }
    return end_ >= wanted;
}

void DxfTagReader::fault_at(std::uint64_t place, std::string_view what) {
    if (failure_) return;
    failure_ = fail(CANT_READ_DRAWING, name_ + (binary_ ? ": byte " : ": line ") + std::to_string(place) + ": " + std::string(what));
}

// A value's fault: in an ASCII file the line after its group code.
void DxfTagReader::fault(std::string_view what) {
    // In an ASCII file this names the value's line, one after the code's line; in a binary file it
    // names the tag's first byte.
    fault_at(binary_ ? tag_offset_ : static_cast<std::uint64_t>(line_ + 1), what);
}

void DxfTagReader::fault_at_end(std::string_view what) {
    fault_at(binary_ ? block_offset_ + end_ : static_cast<std::uint64_t>(std::max(lines_, 1L)), what);
}

bool DxfTagReader::ascii_line(std::string_view& line) {
    std::size_t searched = 0;  // bytes already searched for the line's end
    for (;;) {
        const char* start = block_.get() + at_;
        // Search only the bytes not yet searched, so a long line is not scanned again after each
        // refill.
        const char* newline = static_cast<const char*>(std::memchr(start + searched, '\n', end_ - at_ - searched));
        std::size_t length = 0;
        if (newline) {
            length = static_cast<std::size_t>(newline - start);
            at_ += length + 1;
        } else if (eof_) {
            // Only when no bytes at all remain is there no line; a last line without a newline is
            // still returned.
            if (end_ == at_) return false;
            length = end_ - at_;
            at_ = end_;
        } else {
            if (end_ - at_ == BLOCK_SIZE) {
                fault_at(static_cast<std::uint64_t>(lines_ + 1), "a line longer than " + std::to_string(BLOCK_SIZE) + " bytes");
                return false;
            }
            searched = end_ - at_;
            // Asks for one more byte; the result is ignored because the next pass checks eof_. The
            // pointer to start is worked out again there because fill may have moved the data.
            fill(searched + 1);
            continue;
        }
        ++lines_;
        line = std::string_view(start, length);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return true;
    }
}

bool DxfTagReader::next_ascii(DxfTag& tag) {
    std::string_view code_line;
    if (!ascii_line(code_line)) return false;
    line_ = lines_;
    std::string_view code_text = trimmed(code_line);
    // A trailing blank line after the last tag ends the data and is not a fault.
    if (code_text.empty() && at_ == end_ && eof_) return false;  // a blank line at the very end
    int code = 0;
    // The whole trimmed text must be the code: "  0" gives 0, while "0x" or an empty line is a
    // fault.
    auto [end, problem] = std::from_chars(code_text.data(), code_text.data() + code_text.size(), code);
    if (problem != std::errc{} || end != code_text.data() + code_text.size() || code_text.empty()) {
        fault_at(static_cast<std::uint64_t>(line_), "a group code was expected, not '" + std::string(code_line.substr(0, 40)) + "'");
        return false;
    }
    std::string_view value;
    if (!ascii_line(value)) {
        fault_at(static_cast<std::uint64_t>(line_), "the data end after a group code, without its value");
        return false;
    }
    tag.code = code;
    tag.type = DxfValue::Text;
    tag.text = value;
    return true;
}

bool DxfTagReader::next_binary(DxfTag& tag) {
    // Taken before the code is read, so faults name the tag's first byte.
    tag_offset_ = block_offset_ + at_;
    if (!fill(1)) return false;
    int code = static_cast<std::uint8_t>(block_[at_]);
    // With one-byte codes, 255 means a two-byte code follows: FF E8 03 gives code 1000.
    if (one_byte_codes_ && code != 255) {
        at_ += 1;
    } else {
        std::size_t skip = one_byte_codes_ ? 1 : 0;
        if (!fill(skip + 2)) {
            fault("the data end inside a group code");
            return false;
        }
        code = static_cast<int>(little_endian(block_.get() + at_ + skip, 2));
        at_ += skip + 2;
    }
    tag.code = code;
    tag.text = {};
    BinaryForm form = binary_form(code);
    // Text uses 0 here because it is measured by its zero byte instead.
    static constexpr int SIZES[] = {0, 8, 2, 4, 8, 1, 1};  // by BinaryForm; a chunk's length byte
    auto size = static_cast<std::size_t>(SIZES[static_cast<int>(form)]);
    if (form == BinaryForm::Text) {
        std::size_t searched = 0;
        for (;;) {
            const char* start = block_.get() + at_;
            auto* zero = static_cast<const char*>(std::memchr(start + searched, 0, end_ - at_ - searched));
            if (zero) {
                tag.type = DxfValue::Text;
                tag.text = std::string_view(start, static_cast<std::size_t>(zero - start));
                at_ += tag.text.size() + 1;
                return true;
            }
            if (end_ - at_ == BLOCK_SIZE) {
                fault("a string longer than " + std::to_string(BLOCK_SIZE) + " bytes");
                return false;
            }
            searched = end_ - at_;
            if (!fill(searched + 1)) {
                fault("the data end inside a string");
                return false;
            }
        }
    }
    // The checks are ordered so that the length byte is read only after fill(size) has made it
    // available; the second fill then covers that byte and the data behind it.
    if (!fill(size) || (form == BinaryForm::Chunk && !fill(1 + static_cast<std::uint8_t>(block_[at_])))) {
        fault("the data end inside a value");
        return false;
    }
    const char* value = block_.get() + at_;
    at_ += size;
    switch (form) {
        case BinaryForm::Real: {
            // The value is reassembled from its little-endian bytes and copied bit for bit into
            // the double; a NaN or infinity is refused.
            std::uint64_t bits = little_endian(value, 8);
            tag.type = DxfValue::Real;
            std::memcpy(&tag.real, &bits, sizeof bits);
            if (!std::isfinite(tag.real)) {
                fault("a number that is not finite");
                return false;
            }
            return true;
        }
        // Casting to the signed width restores the sign, so FF FF gives -1.
        case BinaryForm::Int16: tag.integer = static_cast<std::int16_t>(little_endian(value, 2)); break;
        case BinaryForm::Int32: tag.integer = static_cast<std::int32_t>(little_endian(value, 4)); break;
        case BinaryForm::Int64: tag.integer = static_cast<std::int64_t>(little_endian(value, 8)); break;
        case BinaryForm::Bool: tag.integer = static_cast<std::uint8_t>(value[0]); break;
        default: {  // a chunk: its length byte, then the data
            auto length = static_cast<std::uint8_t>(value[0]);
            tag.type = DxfValue::Chunk;
            tag.text = std::string_view(value + 1, length);
            // at_ has already passed the length byte, because size is 1 for a chunk.
            at_ += length;
            return true;
        }
    }
    tag.type = DxfValue::Integer;
    return true;
}

bool DxfTagReader::next(DxfTag& tag) {
    if (failure_) return false;
    if (!started_) {
        started_ = true;
        // The return value is ignored: a file shorter than the sentinel simply fails the
        // comparison and is read as ASCII.
        fill(BINARY_SENTINEL.size() + 2);
        std::string_view head(block_.get() + at_, end_ - at_);
        if (head.substr(0, BINARY_SENTINEL.size()) == BINARY_SENTINEL) {
            binary_ = true;
            at_ += BINARY_SENTINEL.size();
            // The first tag's code is 0 (or the 999 of a comment): its second
            // byte is 0 where codes take two bytes, the start of its value where
            // they take one.
            std::string_view first = head.substr(BINARY_SENTINEL.size());
            // With two-byte codes, a code 0 starts 00 00. With one-byte codes it is 00 followed by
            // the value's first byte, which is nonzero. The bytes E7 03 are code 999 written in
            // two bytes, whose second byte is nonzero too, so that case is excluded by hand.
            one_byte_codes_ = first.size() >= 2 && first[1] != 0 && !(first[0] == '\xE7' && first[1] == '\x03');
        } else if (head.substr(0, UTF8_MARK.size()) == UTF8_MARK) {
            at_ += UTF8_MARK.size();
        }
    }
    return binary_ ? next_binary(tag) : next_ascii(tag);
}

double DxfTagReader::real(const DxfTag& tag) {
    if (tag.type == DxfValue::Real) return tag.real;
    if (tag.type == DxfValue::Integer) return static_cast<double>(tag.integer);
    std::string_view text = trimmed(tag.text);
    // from_chars refuses a leading '+', so it is stripped here; an integer tag converts without
    // any parsing.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (problem == std::errc::result_out_of_range) {
        fault("'" + std::string(tag.text.substr(0, 40)) + "' is beyond the range of numbers");
        return 0;
    }
    if (problem != std::errc{} || end != text.data() + text.size() || text.empty()) {
        fault("'" + std::string(tag.text.substr(0, 40)) + "' is not a number");
        return 0;
    }
    // from_chars accepts "inf" and "nan", which are caught here.
    if (!std::isfinite(value)) {
        fault("a number that is not finite");
        return 0;
    }
    return value;
}

std::int64_t DxfTagReader::integer(const DxfTag& tag) {
    if (tag.type == DxfValue::Integer) return tag.integer;
    std::string_view text = trimmed(tag.text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int64_t value = 0;
    auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A text value such as "1.0" fails here because parsing stops at the point, and it goes on to
    // be read as a real number below.
    if (problem == std::errc{} && end == text.data() + text.size() && !text.empty()) return value;
    // Some writers give whole numbers with a point: "1.0".
    double number = tag.type == DxfValue::Real ? tag.real : 0;
    if (tag.type != DxfValue::Real) {
        auto [real_end, real_problem] = std::from_chars(text.data(), text.data() + text.size(), number);
        // Text that does not parse is set to 0.5, so it fails the whole-number test below with a
        // single message.
        if (real_problem != std::errc{} || real_end != text.data() + text.size() || text.empty()) number = 0.5;
    }
    // "2.5" is refused and "1e3" gives 1000. The 9e15 limit keeps the value below 2^53, where
    // every whole number is exact as a double.
    if (number != std::floor(number) || std::fabs(number) > 9e15) {
        fault("'" + std::string(tag.text.substr(0, 40)) + "' is not a whole number");
        return 0;
    }
    return static_cast<std::int64_t>(number);
}

}  // namespace navora
