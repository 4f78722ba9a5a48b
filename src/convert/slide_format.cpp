// Between the old (level 1) and the new (level 2) slide header. The records are
// copied as they are, except from a new-form slide written most significant
// byte first: the old form has no byte-order mark and is always least
// significant byte first, so its 2-byte values are turned round.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "convert/converters.h"
#include "core/byte_order.h"
#include "core/errors.h"
#include "platform/files.h"
#include "slide/slide_file.h"
#include "slide/slide_records.h"

namespace navora {

namespace {

constexpr double ASPECT_UNITS = 10000000.0;  // the new form stores the ratio × 10,000,000

// The old form's real aspect as the new form's integer: truncated toward zero,
// except that a real lying within a millionth below a whole number is taken as
// that number, so that a ratio which came from the new form goes back to the
// integer it came from (13,333,333 ÷ 10,000,000 × 10,000,000 is not always
// exactly 13,333,333 in binary arithmetic).
std::uint32_t stored_aspect(double ratio) {
    double product = ratio * ASPECT_UNITS;
    if (!(product > 0)) return 0;
    if (product >= 4294967295.0) return 4294967295u;
    double whole = std::floor(product);
    if (product - whole > 1.0 - 1e-6) whole += 1.0;
    return static_cast<std::uint32_t>(whole);
}

bool put(std::FILE* out, const std::uint8_t* bytes, std::size_t count) {
    return std::fwrite(bytes, 1, count, out) == count;
}

}  // namespace

Result<Outcome> convert_slide_format(const FormatRequest& request, Interaction& ui) {
    const bool to_new = request.form == SlideForm::New;
    const std::string slide_path = force_extension(request.slide, ".SLD");
    FilePtr input = dos_open_read(slide_path);
    if (!input) return fail(CANT_OPEN_SLIDE, slide_path);
    // The converted slide is written beside the slide and takes its place only when whole.
    NewFile temporary;
    if (!create_new_file(temporary, slide_path)) return fail(CANT_OPEN_TEMPORARY);

    std::uint8_t header[SLIDE_HEADER_OLD_LENGTH] = {};
    std::FILE* in = input.get();
    if (std::fread(header, 1, 19, in) != 19) return fail(DAMAGED_SLIDE, slide_path + " (it ends inside its header)");
    std::uint8_t level = header[18];
    if ((to_new && level == 2) || (!to_new && level == 1)) return fail(ALREADY_IN_FORMAT);
    if (level != 1 && level != 2) {
        return fail(DAMAGED_SLIDE, slide_path + " (unknown slide format level " + std::to_string(level) + ")");
    }
    std::size_t header_length = level == 1 ? SLIDE_HEADER_OLD_LENGTH : SLIDE_HEADER_NEW_LENGTH;
    if (std::fread(header + 19, 1, header_length - 19, in) != header_length - 19) {
        return fail(DAMAGED_SLIDE, slide_path + " (it ends inside its header)");
    }
    SlideHeader decoded;
    decode_slide_header(header, header_length, decoded);
    if (decoded.high_x <= 0 || decoded.high_y <= 0) {
        return fail(DAMAGED_SLIDE, slide_path + " (its screen size is not positive)");
    }

    ui.status("Converting Slide...");
    std::FILE* out = temporary.file.get();
    std::uint8_t converted[SLIDE_HEADER_OLD_LENGTH] = {};
    std::memcpy(converted, header, 18);
    converted[18] = to_new ? 2 : 1;
    // Screen sizes and the hardware-fill flag, least significant byte first.
    write_le16(converted + 19, static_cast<std::uint16_t>(decoded.high_x));
    write_le16(converted + 21, static_cast<std::uint16_t>(decoded.high_y));
    std::size_t converted_length;
    if (to_new) {
        write_le32(converted + 23, stored_aspect(decoded.aspect_ratio));
        write_le16(converted + 27, decoded.hardware_fill);
        converted[29] = 0x34;  // the test number 0x1234, least significant byte first
        converted[30] = 0x12;
        converted_length = SLIDE_HEADER_NEW_LENGTH;
    } else {
        double ratio = decoded.aspect_stored / ASPECT_UNITS;
        std::uint64_t bits;
        std::memcpy(&bits, &ratio, sizeof bits);
        for (int i = 0; i < 8; ++i) converted[23 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
        write_le16(converted + 31, decoded.hardware_fill);
        converted[33] = 0;
        converted_length = SLIDE_HEADER_OLD_LENGTH;
    }
    if (!put(out, converted, converted_length)) return fail(CANT_WRITE_FILE, slide_path);

    if (decoded.big_endian) {
        RecordCopy copied = copy_records_to_little_endian(in, out);
        if (copied == RecordCopy::Truncated) {
            return fail(DAMAGED_SLIDE, slide_path + " (it ends before its end-of-slide record)");
        }
        if (copied == RecordCopy::WriteFailed) return fail(CANT_WRITE_FILE, slide_path);
    }
    // The records (or, after the end record, whatever follows it) as they are.
    long position = std::ftell(in);
    auto length = stream_length(in);
    if (!length || position < 0 || static_cast<std::uint64_t>(position) > *length ||
        copy_bytes(in, static_cast<std::uint64_t>(position), *length - static_cast<std::uint64_t>(position), out) !=
            Copied::Done) {
        return fail(CANT_WRITE_FILE, slide_path);
    }
    input.reset();
    if (!finish_new_file(temporary)) return fail(CANT_REPLACE_FILE, slide_path);
    return Outcome::Done;
}

}  // namespace navora
