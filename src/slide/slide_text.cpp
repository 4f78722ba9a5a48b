/*
 * Turns slide bytes into the line-by-line text form and back again. For slide to text, the header
 * is decoded first and written out through TextWriter. The records are then replayed with
 * read_slide_record on an in-memory stream, and the stream position marks off each record's own
 * bytes for write_record. Anything the text form cannot rebuild, and anything left over, goes out
 * as hex bytes lines. For text to slide, TextReader splits each line into words and gathers header
 * lines into Header until the first record keyword. finish_header then writes the header bytes and
 * fixes the byte order, and record_line appends each record in text order while tracking the open
 * fill across lines.
 */
#include "slide/slide_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <type_traits>

#include "core/byte_order.h"
#include "slide/slide_file.h"

namespace navora {

namespace {

// Compared against the slide's first 17 bytes, trailing 0 included: when they match, no
// identification line is written, and finish_header writes these bytes when the text gives none.
constexpr std::uint8_t USUAL_IDENTIFICATION[17] = {'A', 'u', 't', 'o', 'C', 'A', 'D', ' ', 'S',
                                                   'l', 'i', 'd', 'e', '\r', '\n', 0x1A, 0};
constexpr std::uint8_t USUAL_TYPE = 0x56;
// Used both ways: write_header uses it to tell a usual test number from an unusual one, and
// finish_header checks a given test-number's first byte against byte-order with it.
constexpr std::uint8_t BIG_ENDIAN_MARK = 0x12;  // the first byte of a big-endian test number
// Every fill record (start, vertex and end) is this long, so fills are walked in steps of it.
constexpr std::size_t FILL_RECORD = 6;
// raw splits a dump into lines of at most this many bytes: 40 bytes become lines of 16, 16 and 8.
constexpr std::size_t BYTES_PER_LINE = 16;

// ---- slide to text --------------------------------------------------------

struct TextWriter {
    // The text built so far; every helper appends to its end and none rewrites it.
    std::string text;
    // Set from the decoded header before any record is written, since value and low read words in
    // this order.
    bool big_endian = false;

    // A word of the line, after a space unless it begins the line or its indent.
    TextWriter& word(std::string_view word) {
        if (!text.empty() && text.back() != '\n' && text.back() != ' ') text += ' ';
        text += word;
        return *this;
    }
    TextWriter& number(long long value) {
        char digits[24];
        // 24 characters hold any long long with its sign (at most 20), so the conversion always
        // fits and ptr marks the end of the digits.
        return word(std::string_view(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits)));
    }
    TextWriter& hex(const std::uint8_t* bytes, std::size_t count) {
        static constexpr char HEX[] = "0123456789ABCDEF";
        for (std::size_t i = 0; i < count; ++i) {
            // Each byte becomes its own word of two uppercase digits, 0x1A giving "1A", which is
            // exactly the shape hex_bytes accepts back.
            const char pair[2] = {HEX[bytes[i] >> 4], HEX[bytes[i] & 15]};
            word(std::string_view(pair, 2));
        }
        return *this;
    }
    void end_line(std::string_view comment = {}) {
        // The comment follows "  # ", and next_line cuts every line at '#' when reading, so
        // comments never reach the parser.
        if (!comment.empty()) text.append("  # ").append(comment);
        text += '\n';
    }
    void raw(const std::uint8_t* bytes, std::size_t count, std::string_view comment) {
        // Only the first line carries the comment; with a count of 0 the loop never runs and
        // nothing at all is written.
        for (std::size_t at = 0; at < count; at += BYTES_PER_LINE) {
            word("bytes").hex(bytes + at, std::min(BYTES_PER_LINE, count - at)).end_line(at == 0 ? comment : "");
        }
    }

    std::int16_t value(const std::uint8_t* p) const {
        // Read as signed: the bytes FF FE give -257 little-endian (0xFEFF) and -2 big-endian
        // (0xFFFE).
        return static_cast<std::int16_t>(big_endian ? read_be16(p) : read_le16(p));
    }
    // The low byte of a head word: the first data byte of the short records.
    std::uint8_t low(const std::uint8_t* head) const { return head[big_endian ? 1 : 0]; }
    // The byte taken as a signed offset: 0xFF gives -1 and 0x80 gives -128, the same range
    // record_line accepts for the short records.
    static long long offset(std::uint8_t byte) { return static_cast<std::int8_t>(byte); }
};

// The lines for type, identification, filler and test-number appear only when the bytes differ
// from what finish_header writes by default, so a usual slide gives a short header that still
// rebuilds byte for byte.
void write_header(TextWriter& out, const SlideHeader& header, const std::uint8_t* bytes) {
    // The form is judged by the level alone; finish_header enforces the same pairing of old form
    // and level 1 when reading.
    const bool old_form = header.level == 1;
    out.word("form").word(old_form ? "old" : "new").end_line();
    out.word("level").number(header.level).end_line();
    out.word("byte-order").word(header.big_endian ? "big" : "little").end_line();
    out.word("high-x").number(header.high_x).end_line();
    out.word("high-y").number(header.high_y).end_line();
    if (old_form) {
        // The shortest decimal that gives the same double back; the bits when none does.
        char digits[40];
        auto end = std::to_chars(digits, digits + sizeof digits, header.aspect_ratio).ptr;
        double back = 0;
        std::from_chars(digits, end, back);
        // The bits are compared rather than the values, so a NaN, which is never equal under ==,
        // still takes the decimal path when its bits come back, and falls back to aspect-bits when
        // they do not.
        if (std::memcmp(&back, &header.aspect_ratio, sizeof back) == 0) {
            out.word("aspect").word(std::string_view(digits, static_cast<std::size_t>(end - digits))).end_line();
        } else {
            std::uint64_t bits = 0;
            std::memcpy(&bits, &header.aspect_ratio, sizeof bits);
            // Exactly 16 uppercase digits, leading zeros kept, since header_line accepts
            // aspect-bits only in 16 digits.
            std::snprintf(digits, sizeof digits, "%016llX", static_cast<unsigned long long>(bits));
            out.word("aspect-bits").word(digits).end_line();
        }
    } else {
        char digits[24];
        // The stored integer split into whole part and seven decimals: 13333333 gives "1.3333333",
        // and 20000000 gives "2.0000000", which the trimming below shortens to "2".
        std::snprintf(digits, sizeof digits, "%u.%07u", header.aspect_stored / 10000000u,
                      header.aspect_stored % 10000000u);
        std::string_view shown = digits;
        while (shown.back() == '0') shown.remove_suffix(1);
        if (shown.back() == '.') shown.remove_suffix(1);
        out.word("aspect").word(shown).end_line();
    }
    out.word("hardware-fill").number(header.hardware_fill).end_line();
    if (header.type != USUAL_TYPE) out.word("type").number(header.type).end_line();
    if (std::memcmp(bytes, USUAL_IDENTIFICATION, sizeof USUAL_IDENTIFICATION) != 0) {
        out.word("identification").hex(bytes, sizeof USUAL_IDENTIFICATION).end_line();
    }
    if (old_form) {
        // The filler byte is shown only when it is not 0, which is the value finish_header writes
        // when the line is left out.
        if (bytes[33] != 0) out.word("filler").number(bytes[33]).end_line();
    } else {
        // The usual pair is what finish_header's put_word(0x1234) writes in the slide's own order,
        // 12 34 for big and 34 12 for little, so leaving the line out gives the same bytes back.
        const std::uint8_t usual[2] = {header.big_endian ? BIG_ENDIAN_MARK : std::uint8_t{0x34},
                                       header.big_endian ? std::uint8_t{0x34} : BIG_ENDIAN_MARK};
        if (std::memcmp(bytes + 29, usual, 2) != 0) out.word("test-number").hex(bytes + 29, 2).end_line();
    }
    // A blank line closes the header block; next_line skips blank lines, so reading is unaffected.
    out.end_line();
}

// A fill as the decoder took it: its start record, the vertices, and the end
// record when there was one. Unused bytes that are not 0 keep it in bytes.
void write_fill(TextWriter& out, const std::uint8_t* p, std::size_t length, const SlideRecord& fill) {
    // finish_header's counterpart, record_line, writes every fill head with a 0 low byte, so one
    // odd byte anywhere sends the whole fill, not only that record, to a single bytes dump.
    for (std::size_t at = 0; at < length; at += FILL_RECORD) {
        if (out.low(p + at) != 0) return out.raw(p, length, "a fill");
    }
    // The vertex count sits in the start record's first word after the head; its second word is
    // shown only when it is not 0, matching fill-start's optional second value.
    out.word("fill-start").number(out.value(p + 2));
    if (out.value(p + 4) != 0) out.number(out.value(p + 4));
    out.end_line();
    for (std::size_t at = FILL_RECORD; at < length; at += FILL_RECORD) {
        // Records after the start are counted from 1; those up to vertex_count are vertices and a
        // later one is the end record. With 3 vertices and 30 bytes, indices 1 to 3 are vertices
        // and index 4 is fill-end.
        bool vertex = at / FILL_RECORD <= static_cast<std::size_t>(fill.vertex_count);
        if (vertex) out.text += "  ";
        out.word(vertex ? "fill-vertex" : "fill-end").number(out.value(p + at + 2)).number(out.value(p + at + 4)).end_line();
    }
}

// The kind comes from the decoder, but every value is read again from the record's own bytes, so
// the text shows the file as it stands rather than as decoded.
void write_record(TextWriter& out, const std::uint8_t* p, std::size_t length, const SlideRecord& record) {
    switch (record.kind) {
        case RecordKind::Vector:
            // The from x is the head word itself, read signed like the other three words.
            out.word("vector").number(out.value(p)).number(out.value(p + 2)).number(out.value(p + 4)).number(out.value(p + 6));
            return out.end_line();
        case RecordKind::OffsetVector:
            // The first offset is the low byte of the head word and the other three are single
            // bytes, each taken as signed.
            out.word("offset-vector").number(TextWriter::offset(out.low(p))).number(TextWriter::offset(p[2]));
            out.number(TextWriter::offset(p[3])).number(TextWriter::offset(p[4]));
            return out.end_line();
        case RecordKind::CommonEndpoint:
            out.word("common-endpoint").number(TextWriter::offset(out.low(p))).number(TextWriter::offset(p[2]));
            return out.end_line();
        case RecordKind::Colour: return out.word("colour").number(out.low(p)).end_line();
        case RecordKind::SolidFill: return write_fill(out, p, length, record);
        case RecordKind::End:
            // `end` is rebuilt with a 0 low byte, so any other value keeps the record in bytes.
            if (out.low(p) != 0) return out.raw(p, length, "the end record");
            return out.word("end").end_line();
    }
}

}  // namespace

Result<std::string> slide_to_text(std::span<const std::uint8_t> slide, std::string_view name) {
    SlideHeader header;
    // The header must decode whole before anything is written; otherwise the call fails and no
    // partial text is returned.
    if (!decode_slide_header(slide.data(), slide.size(), header)) return fail(DAMAGED_SLIDE, std::string(name));
    TextWriter out;
    out.big_endian = header.big_endian;
    write_header(out, header, slide.data());

    // The records as the decoder reads them, each written from its own bytes.
    std::FILE* stream = fmemopen(const_cast<std::uint8_t*>(slide.data()), slide.size(), "rb");
    if (!stream) return fail(NOT_ENOUGH_MEMORY);
    SlideFile file;
    // Each record spans the bytes from `at` up to the stream position after it is read, starting
    // right after the header.
    std::size_t at = header.header_length;
    bool ended = false;
    // When open_slide fails, no record lines are written and everything after the header goes to
    // the final dump as "not a whole record".
    if (open_slide(file, stream)) {
        SlideRecord record;
        for (;;) {
            SlideRead got = read_slide_record(file, record);
            // Any other result (a cut-off or damaged record) stops the loop, leaving the bytes
            // from `at` onward for the dump below.
            if (got != SlideRead::Record && got != SlideRead::End) break;
            // A head word read ahead while ending a fill belongs to the next record.
            auto end = static_cast<std::size_t>(std::ftell(stream)) - (file.has_pending ? 2 : 0);
            // For a fill starting at 40 with three vertices and no end record, a read-ahead head
            // word leaves the stream at 66, so end is 64 and the fill gets its 24 bytes.
            write_record(out, slide.data() + at, end - at, record);
            at = end;
            if (got == SlideRead::End) {
                ended = true;
                break;
            }
        }
    }
    std::fclose(stream);
    // Whatever follows the last whole record; when the slide ends exactly there, raw writes
    // nothing.
    out.raw(slide.data() + at, slide.size() - at, ended ? "after the end record" : "not a whole record");
    return std::move(out.text);
}

// ---- text to slide --------------------------------------------------------

namespace {

// Each field stays empty until its line is read, which lets once() reject a second line and lets
// finish_header tell a line that was left out from one that was given.
struct Header {
    std::optional<bool> old_form;
    std::optional<int> level, type, filler;
    std::optional<bool> big_endian;
    std::optional<std::int16_t> high_x, high_y;
    std::optional<double> aspect;                // as written
    std::optional<std::uint64_t> aspect_bits;    // old form, by its bits
    std::optional<std::uint16_t> hardware_fill;
    // Kept as the exact bytes read, 17 for identification and 2 for test-number, since hex_bytes
    // enforces those counts.
    std::optional<std::vector<std::uint8_t>> identification, test_number;
};

class TextReader {
   public:
    // Only views are kept, and words_ points into the same text, so the text must outlive the
    // reader; slide_from_text builds and uses it within one expression.
    TextReader(std::string_view text, std::string_view name) : rest_(text), name_(name) {}

    Result<std::vector<std::uint8_t>> read();

   private:
    // The words of the current line, its comment cut off.
    bool next_line();
    // An index past the end gives an empty view, so callers may look at word(1) before checking
    // the word count.
    std::string_view word(std::size_t index) const { return index < words_.size() ? words_[index] : std::string_view{}; }
    Failure error(std::string_view what) const {
        // line_ counts every line read so far, blank and comment lines included, so the number
        // matches the line in an editor.
        return fail(CANT_READ_SLIDE_TEXT, std::string(name_) + ": line " + std::to_string(line_) + ": " + std::string(what));
    }

    std::optional<Failure> header_line(std::string_view keyword);
    std::optional<Failure> finish_header();
    std::optional<Failure> record_line(std::string_view keyword);

    // The line's values after the keyword: exactly `count` of them, each in [low, high].
    std::optional<Failure> values(std::size_t count, long low, long high, long* out, std::size_t optional = 0);
    // Appends to `out`; an `exactly` of 0 allows any count from 1 up.
    std::optional<Failure> hex_bytes(std::vector<std::uint8_t>& out, std::size_t exactly = 0);
    void put_word(long value) {
        std::uint8_t bytes[2];
        // big_endian_ is set in finish_header before its first put_word, so header words and
        // record words alike follow byte-order.
        if (big_endian_) {
            write_be16(bytes, static_cast<std::uint16_t>(value));
        } else {
            // The cast keeps the low 16 bits: -1 becomes 0xFFFF and 65535 stays 0xFFFF.
            write_le16(bytes, static_cast<std::uint16_t>(value));
        }
        slide_.insert(slide_.end(), bytes, bytes + 2);
    }
    // A head word: its kind in the high byte, a data byte in the low one.
    void put_head(std::uint8_t kind, long low) { put_word((kind << 8) | (low & 0xFF)); }

    std::string_view rest_, name_;
    int line_ = 0;
    std::vector<std::string_view> words_;
    Header header_;
    // in_records_ turns true once finish_header has written the header, and ended_ once the end
    // line has been read.
    bool in_records_ = false, big_endian_ = false;
    std::vector<std::uint8_t> slide_;
    // The fill being written: its vertex count (-1 when none) and the vertices so far.
    int fill_count_ = -1, fill_vertices_ = 0;
    bool fill_full_ = false;  // the last fill took all its vertices and had no end line
    bool ended_ = false;
};

bool TextReader::next_line() {
    // False only when the text is used up; a last line without '\n' is still read, and a text
    // ending in '\n' yields no extra empty line.
    if (rest_.empty()) return false;
    std::size_t cut = rest_.find('\n');
    std::string_view line = rest_.substr(0, cut);
    rest_ = cut == std::string_view::npos ? std::string_view{} : rest_.substr(cut + 1);
    ++line_;
    // Everything from the first '#' on is dropped, so no word can contain '#'.
    line = line.substr(0, line.find('#'));
    words_.clear();
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
        std::size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r') ++at;
        if (at > start) words_.push_back(line.substr(start, at - start));
    }
    return true;
}

std::optional<Failure> TextReader::values(std::size_t count, long low, long high, long* out, std::size_t optional) {
    // read skips empty lines, so words_ always holds the keyword and this count of values cannot
    // wrap.
    std::size_t given = words_.size() - 1;
    // Between count - optional and count values: "fill-start 3" passes with count 2 and optional
    // 1, and "end" must have none.
    if (given < count - optional || given > count) {
        std::string what = std::string(word(0)) + " takes " + std::to_string(count - optional);
        if (optional) what += " or " + std::to_string(count);
        return error(what + (count == 1 && !optional ? " value" : " values"));
    }
    for (std::size_t i = 0; i < given; ++i) {
        std::string_view text = words_[i + 1];
        long value = 0;
        // from_chars for a long rejects a leading '+', a "0x" prefix and any value too large for a
        // long, each reported as not a whole number.
        auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (problem != std::errc{} || end != text.data() + text.size()) {
            return error("'" + std::string(text) + "' is not a whole number");
        }
        if (value < low || value > high) {
            return error(std::string(word(0)) + " values lie from " + std::to_string(low) + " to " + std::to_string(high) +
                         ", not " + std::string(text));
        }
        out[i] = value;
    }
    // Values left out become 0, so "fill-start 3" yields {3, 0}.
    for (std::size_t i = given; i < count; ++i) out[i] = 0;
    return std::nullopt;
}

std::optional<Failure> TextReader::hex_bytes(std::vector<std::uint8_t>& out, std::size_t exactly) {
    std::size_t given = words_.size() - 1;
    if (given == 0 || (exactly && given != exactly)) {
        return error(std::string(word(0)) + " takes " + (exactly ? std::to_string(exactly) : "some") + " bytes in hex");
    }
    for (std::size_t i = 1; i < words_.size(); ++i) {
        std::string_view text = words_[i];
        unsigned value = 0;
        auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
        // Exactly two digits each: "7" and "007" are refused, while lowercase "1a" is accepted.
        if (text.size() != 2 || problem != std::errc{} || end != text.data() + 2) {
            return error("'" + std::string(text) + "' is not a byte in two hex digits");
        }
        out.push_back(static_cast<std::uint8_t>(value));
    }
    return std::nullopt;
}

std::optional<Failure> TextReader::header_line(std::string_view keyword) {
    // Reports a second line of the same keyword; it is called only after the shape of the line is
    // known to match the keyword.
    auto once = [&](bool seen) -> std::optional<Failure> {
        if (seen) return error("a second " + std::string(keyword) + " line");
        return std::nullopt;
    };
    long value[1];
    if (keyword == "form") {
        if (auto problem = once(header_.old_form.has_value())) return problem;
        if (words_.size() != 2 || (word(1) != "new" && word(1) != "old")) return error("form is new or old");
        header_.old_form = word(1) == "old";
        return std::nullopt;
    }
    // Every header line other than form is refused until form has been seen.
    if (!header_.old_form) return error("the text must begin with the form line (form new, or form old)");
    if (keyword == "byte-order") {
        if (auto problem = once(header_.big_endian.has_value())) return problem;
        if (words_.size() != 2 || (word(1) != "little" && word(1) != "big")) return error("byte-order is little or big");
        header_.big_endian = word(1) == "big";
        return std::nullopt;
    }
    if (keyword == "aspect" || keyword == "aspect-bits") {
        // aspect and aspect-bits share one slot, so a header may hold only one of the two.
        if (auto problem = once(header_.aspect || header_.aspect_bits)) return problem;
        std::string_view text = word(1);
        if (words_.size() != 2) return error(std::string(keyword) + " takes one value");
        if (keyword == "aspect-bits") {
            std::uint64_t bits = 0;
            auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), bits, 16);
            if (problem != std::errc{} || end != text.data() + text.size() || text.size() != 16) {
                return error("aspect-bits takes the 8 bytes of a double in 16 hex digits");
            }
            header_.aspect_bits = bits;
            return std::nullopt;
        }
        double aspect = 0;
        auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), aspect);
        if (problem != std::errc{} || end != text.data() + text.size()) return error("'" + std::string(text) + "' is not a number");
        header_.aspect = aspect;
        return std::nullopt;
    }
    if (keyword == "identification" || keyword == "test-number") {
        auto& bytes = keyword == "identification" ? header_.identification : header_.test_number;
        if (auto problem = once(bytes.has_value())) return problem;
        // The optional is filled before parsing, so a second line of the same keyword is refused
        // even when the first one was rejected.
        bytes.emplace();
        return hex_bytes(*bytes, keyword == "identification" ? sizeof USUAL_IDENTIFICATION : 2);
    }
    struct Field {
        std::string_view keyword;
        long low, high;
    };
    // level, type and filler must fit one byte, high-x and high-y a signed word, and hardware-fill
    // an unsigned word.
    static constexpr Field NUMBERS[] = {{"level", 0, 255},      {"type", 0, 255},          {"filler", 0, 255},
                                        {"high-x", -32768, 32767}, {"high-y", -32768, 32767}, {"hardware-fill", 0, 65535}};
    for (const Field& field : NUMBERS) {
        if (keyword != field.keyword) continue;
        // The value is checked before the duplicate test, so a bad value on a repeated line
        // reports the value.
        if (auto problem = values(1, field.low, field.high, value)) return problem;
        auto store = [&](auto& slot) -> std::optional<Failure> {
            if (auto problem = once(slot.has_value())) return problem;
            // The cast takes the value to the field's own type; the range checked above keeps it
            // unchanged.
            slot = static_cast<std::remove_reference_t<decltype(*slot)>>(value[0]);
            return std::nullopt;
        };
        if (keyword == "level") return store(header_.level);
        if (keyword == "type") return store(header_.type);
        if (keyword == "filler") return store(header_.filler);
        if (keyword == "high-x") return store(header_.high_x);
        if (keyword == "high-y") return store(header_.high_y);
        return store(header_.hardware_fill);
    }
    return error("'" + std::string(keyword) + "' is neither a header line nor a record");
}

// Runs once, at the first record line, or at the end of the text when it has no records.
std::optional<Failure> TextReader::finish_header() {
    if (!header_.old_form) return error("the text must begin with the form line (form new, or form old)");
    const bool old_form = *header_.old_form;
    if (!header_.high_x || !header_.high_y) return error("the header needs high-x and high-y");
    // Left out, the level is 1 for the old form and 2 for the new.
    int level = header_.level.value_or(old_form ? 1 : 2);
    if (old_form != (level == 1)) return error(old_form ? "the old form has level 1" : "the new form cannot have level 1");
    big_endian_ = header_.big_endian.value_or(false);
    if (old_form && big_endian_) return error("the old form is always little-endian");
    if (old_form ? header_.test_number.has_value() : header_.filler.has_value()) {
        return error(old_form ? "the old form has no test-number" : "the new form has no filler");
    }
    // A given test-number always has two bytes, so [0] exists; "34 12" with byte-order big is
    // refused here.
    if (header_.test_number && (((*header_.test_number)[0] == BIG_ENDIAN_MARK) != big_endian_)) {
        return error("test-number does not agree with byte-order (a first byte of 12 means big)");
    }
    if (!old_form && header_.aspect_bits) return error("aspect-bits is for the old form");

    // Left out, the aspect is high-x ÷ high-y, 639 ÷ 479 giving about 1.334, or 1.0 when high-y is
    // 0 or below.
    double aspect = header_.aspect.value_or(*header_.high_y > 0 ? double(*header_.high_x) / *header_.high_y : 1.0);
    if (header_.identification) {
        slide_ = *header_.identification;
    } else {
        slide_.assign(std::begin(USUAL_IDENTIFICATION), std::end(USUAL_IDENTIFICATION));
    }
    slide_.push_back(static_cast<std::uint8_t>(header_.type.value_or(USUAL_TYPE)));
    slide_.push_back(static_cast<std::uint8_t>(level));
    put_word(*header_.high_x);
    put_word(*header_.high_y);
    std::uint16_t fill = header_.hardware_fill.value_or(0);
    if (old_form) {
        std::uint64_t bits = 0;
        if (header_.aspect_bits) {
            bits = *header_.aspect_bits;
        } else {
            std::memcpy(&bits, &aspect, sizeof bits);
        }
        // The double's bits go out least significant byte first, the old form being little-endian
        // only.
        for (int i = 0; i < 8; ++i) slide_.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        put_word(fill);
        slide_.push_back(static_cast<std::uint8_t>(header_.filler.value_or(0)));
    } else {
        // Stored as the ratio × 10,000,000: seven decimals are exact.
        double stored = std::round(aspect * 1e7);
        // The negated test also refuses a NaN; an aspect of 1.3333333 is stored as 13333333.
        if (!(stored >= 0 && stored <= 4294967295.0)) return error("the new form's aspect lies from 0 to 429.4967295");
        std::uint8_t bytes[4];
        write_le32(bytes, static_cast<std::uint32_t>(stored));
        slide_.insert(slide_.end(), bytes, bytes + 4);
        put_word(fill);
        if (header_.test_number) {
            slide_.insert(slide_.end(), header_.test_number->begin(), header_.test_number->end());
        } else {
            // The usual test number, written in the slide's byte order, which write_header leaves
            // out of the text.
            put_word(0x1234);
        }
    }
    in_records_ = true;
    return std::nullopt;
}

std::optional<Failure> TextReader::record_line(std::string_view keyword) {
    long v[4];
    const bool fill_record = keyword == "fill-vertex" || keyword == "fill-end";
    if (keyword == "bytes") {
        // A bytes line closes any open fill and is still allowed after end, since this branch
        // comes before the ended_ check.
        fill_count_ = -1;
        fill_full_ = false;
        return hex_bytes(slide_);
    }
    if (ended_) return error("records after the end line (what follows the end goes in bytes lines)");
    if (fill_record && fill_count_ < 0) return error(std::string(keyword) + " outside a fill (fill-start begins one)");
    // A fill-start that has no vertex yet may be followed only by a fill line.
    if (!fill_record && fill_count_ > 0 && fill_vertices_ == 0) return error("a fill needs a vertex");
    if (keyword == "fill-start" && fill_full_) {
        return error("the fill before this one took all its vertices: end it with fill-end first");
    }
    // Any record other than a fill line closes the open fill.
    if (!fill_record) {
        fill_count_ = -1;
        fill_full_ = false;
    }

    if (keyword == "vector") {
        if (auto problem = values(4, -32768, 32767, v)) return problem;
        // A from x of -1280 to -1 would give a head word of another record kind.
        if (v[0] >= -(256 * (256 - KIND_OFFSET_VECTOR)) && v[0] < 0) {
            return error("a vector's from x cannot be -1280 to -1 (its first word would name another record)");
        }
        for (long value : v) put_word(value);
        return std::nullopt;
    }
    if (keyword == "offset-vector") {
        if (auto problem = values(4, -128, 127, v)) return problem;
        put_head(KIND_OFFSET_VECTOR, v[0]);
        // The remaining offsets as single bytes, -1 becoming 0xFF.
        for (int i = 1; i < 4; ++i) slide_.push_back(static_cast<std::uint8_t>(v[i]));
        return std::nullopt;
    }
    if (keyword == "common-endpoint") {
        if (auto problem = values(2, -128, 127, v)) return problem;
        put_head(KIND_COMMON_ENDPOINT, v[0]);
        slide_.push_back(static_cast<std::uint8_t>(v[1]));
        return std::nullopt;
    }
    if (keyword == "colour") {
        if (auto problem = values(1, 0, 255, v)) return problem;
        put_head(KIND_COLOUR, v[0]);
        return std::nullopt;
    }
    if (keyword == "end") {
        if (auto problem = values(0, 0, 0, v)) return problem;
        put_head(KIND_END, 0);
        ended_ = true;
        return std::nullopt;
    }
    if (keyword == "fill-start") {
        if (auto problem = values(2, -32768, 32767, v, 1)) return problem;
        // The count goes into the start record's first word, and its y, 0 when left out, into the
        // second.
        if (v[0] < 1 || v[0] > MAX_FILL_VERTICES) return error("a fill has 1 to 10 vertices");
        fill_count_ = static_cast<int>(v[0]);
        fill_vertices_ = 0;
    } else if (keyword == "fill-vertex") {
        if (auto problem = values(2, -32768, 32767, v)) return problem;
        if (v[1] < 0) return error("a fill vertex lies at y 0 or above (a negative y ends the fill)");
        if (fill_vertices_ == fill_count_) {
            return error("more vertices than fill-start " + std::to_string(fill_count_) + " gives");
        }
        // Reaching the count marks the fill full, so a following fill-start is refused until a
        // fill-end closes it.
        fill_full_ = ++fill_vertices_ == fill_count_;
    } else if (keyword == "fill-end") {
        if (auto problem = values(2, -32768, 32767, v)) return problem;
        // A fill-end takes any y, negative ones included, as in the header's example.
        if (fill_vertices_ == 0) return error("a fill needs a vertex");
        fill_count_ = -1;
        fill_full_ = false;
    } else {
        return error("'" + std::string(keyword) + "' is not a record");
    }
    // All three fill kinds share one layout: a head word with a 0 low byte, then two words.
    put_head(KIND_FILL, 0);
    put_word(v[0]);
    put_word(v[1]);
    return std::nullopt;
}

Result<std::vector<std::uint8_t>> TextReader::read() {
    static constexpr std::string_view RECORDS[] = {"vector",   "offset-vector", "common-endpoint", "colour",  "fill-start",
                                                   "fill-vertex", "fill-end",   "end",             "bytes"};
    static constexpr std::string_view HEADER[] = {"form",          "level",       "byte-order", "high-x",
                                                  "high-y",        "aspect",      "aspect-bits", "hardware-fill",
                                                  "type",          "identification", "test-number", "filler"};
    while (next_line()) {
        if (words_.empty()) continue;
        std::string_view keyword = words_[0];
        bool record = std::find(std::begin(RECORDS), std::end(RECORDS), keyword) != std::end(RECORDS);
        std::optional<Failure> problem;
        // The first record keyword closes the header, so any header line after it is refused
        // below.
        if (record && !in_records_) problem = finish_header();
        if (!problem) {
            if (record) {
                problem = record_line(keyword);
            } else if (in_records_) {
                bool header = std::find(std::begin(HEADER), std::end(HEADER), keyword) != std::end(HEADER);
                problem = error(header ? "header lines come before the records" : "'" + std::string(keyword) + "' is not a record");
            } else {
                problem = header_line(keyword);
            }
        }
        if (problem) return *problem;
    }
    // A text without records yields a header-only slide; no end line is required.
    if (!in_records_) {
        if (auto problem = finish_header()) return *problem;
    }
    // Catches a fill-start on the last record line that never got a vertex.
    if (fill_count_ > 0 && fill_vertices_ == 0) return error("a fill needs a vertex");
    return std::move(slide_);
}

}  // namespace

Result<std::vector<std::uint8_t>> slide_from_text(std::string_view text, std::string_view name) {
    return TextReader(text, name).read();
}

}  // namespace navora
