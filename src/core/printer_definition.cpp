/*
 * Converts a printer definition record between its fixed byte layout and the PrinterDefinition
 * struct. Decoding and encoding use the same offsets in the same order. The layout holds two
 * 25-byte text fields, then single-byte settings at 50 to 59, and four 16-bit little-endian values
 * at 60 to 67. Two reserved bytes follow, then a table of 16-bit string offsets from 70 and the
 * raw string area from 92. A change to one function must be mirrored in the other.
 */
#include "core/printer_definition.h"

#include <cstring>

#include "core/byte_order.h"

namespace navora {

// The caller must supply at least 92 + STRING_AREA_SIZE readable bytes, and the length is not
// checked. The text fields are copied raw, so they end with whatever bytes the record holds.
PrinterDefinition decode_printer_definition(const std::uint8_t* bytes) {
    PrinterDefinition record{};
    std::memcpy(record.name, bytes, 25);
    std::memcpy(record.second_text, bytes + 25, 25);
    record.name_check = bytes[50];
    record.reverse_bits = bytes[51];
    record.shift_bits = bytes[52];
    record.or_mask = bytes[53];
    record.add_value = bytes[54];
    record.double_byte = bytes[55];
    record.raster_mode = static_cast<char>(bytes[56]);
    record.bits_per_byte = bytes[57];
    record.band_height = bytes[58];
    record.head_height = bytes[59];
    // Each 16-bit field is read unsigned and then cast to int16_t, so 0xFFFF becomes -1.
    record.h_resolution = static_cast<std::int16_t>(read_le16(bytes + 60));
    record.v_resolution = static_cast<std::int16_t>(read_le16(bytes + 62));
    record.h_units = static_cast<std::int16_t>(read_le16(bytes + 64));
    record.v_units = static_cast<std::int16_t>(read_le16(bytes + 66));
    record.reserved[0] = bytes[68];
    record.reserved[1] = bytes[69];
    for (int i = 0; i < CONTROL_STRING_COUNT; ++i) record.string_offsets[i] = read_le16(bytes + 70 + 2 * i);
    std::memcpy(record.strings, bytes + 92, STRING_AREA_SIZE);
    return record;
}

// Because of bytes{}, any bytes past the string area up to PRINTER_DEFINITION_SIZE come out as
// zero.
std::array<std::uint8_t, PRINTER_DEFINITION_SIZE> encode_printer_definition(const PrinterDefinition& record) {
    std::array<std::uint8_t, PRINTER_DEFINITION_SIZE> bytes{};
    std::uint8_t* out = bytes.data();
    std::memcpy(out, record.name, 25);
    std::memcpy(out + 25, record.second_text, 25);
    out[50] = record.name_check;
    out[51] = record.reverse_bits;
    out[52] = record.shift_bits;
    out[53] = record.or_mask;
    out[54] = record.add_value;
    out[55] = record.double_byte;
    out[56] = static_cast<std::uint8_t>(record.raster_mode);
    out[57] = record.bits_per_byte;
    out[58] = record.band_height;
    out[59] = record.head_height;
    write_le16(out + 60, static_cast<std::uint16_t>(record.h_resolution));
    write_le16(out + 62, static_cast<std::uint16_t>(record.v_resolution));
    write_le16(out + 64, static_cast<std::uint16_t>(record.h_units));
    write_le16(out + 66, static_cast<std::uint16_t>(record.v_units));
    out[68] = record.reserved[0];
    out[69] = record.reserved[1];
    for (int i = 0; i < CONTROL_STRING_COUNT; ++i) write_le16(out + 70 + 2 * i, record.string_offsets[i]);
    std::memcpy(out + 92, record.strings, STRING_AREA_SIZE);
    return bytes;
}

}  // namespace navora
