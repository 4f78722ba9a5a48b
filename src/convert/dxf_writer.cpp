// Slides to DXF: every vector becomes a LINE, every solid fill the closed outline
// of its polygon, and the slide's colours become the layers 1 to 16. ASCII and
// binary files carry the same groups in the same order.
#include <bit>
#include <cstdint>
#include <cstring>

#include "convert/converters.h"
#include "convert/slide_writers.h"
#include "core/errors.h"
#include "slide/slide_file.h"

namespace navora {

namespace {

// Layer 0 plus the sixteen layers that colour_layer yields. The ASCII table text writes 17
// literally, so that text and this count must change together.
constexpr int LAYER_COUNT = 17;
// The 22 bytes, closing zero included, that open a binary file before any group.
constexpr char BINARY_SENTINEL[22] = {'A', 'u', 't', 'o', 'C', 'A', 'D', ' ', 'B', 'i', 'n',
                                      'a', 'r', 'y', ' ', 'D', 'X', 'F', '\r', '\n', 0x1A, 0};

// The DOS program wrote ASCII DXF in text mode: every line ends in CR LF.
void put_dos_lines(OutputBlock& out, std::string_view text) {
    // Each newline becomes CR LF. Text after the last newline is written as it is, so a text that
    // does not end in a newline gets no line end.
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') continue;
        put_text(out, text.substr(start, i - start));
        put_text(out, "\r\n");
        start = i + 1;
    }
    put_text(out, text.substr(start));
}

// ---- binary groups: a one-byte group code, then the value ----

void group_text(OutputBlock& out, int code, std::string_view text) {
    // The group code takes one byte, so a code above 255 would be cut. Every code used here fits.
    char head = static_cast<char>(code);
    put_bytes(out, &head, 1);
    put_text(out, text);
    put_bytes(out, "", 1);  // the terminating zero byte
}

// The value goes out in two bytes, low byte first, whatever the machine's order: 17 gives the code
// byte, then 0x11, then 0x00.
void group_integer(OutputBlock& out, int code, std::int16_t value) {
    auto v = static_cast<std::uint16_t>(value);
    char bytes[3] = {static_cast<char>(code), static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    put_bytes(out, bytes, 3);
}

// Writes the code byte and the double's eight bytes, low byte first, and returns the point past
// them. The caller must have room for nine bytes.
char* put_real(char* at, int code, double value) {
    *at++ = static_cast<char>(code);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(at, &value, 8);
        return at + 8;
    }
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) *at++ = static_cast<char>(bits >> (8 * i));
    return at;
}

void group_real(OutputBlock& out, int code, double value) {
    char bytes[9];
    put_real(bytes, code, value);
    put_bytes(out, bytes, 9);
}

// Layer 0 gets colour 7, layer 16 gets colour 0, and every other layer its own number, so layer 5
// gets colour 5.
int layer_colour(int layer) { return layer == 0 ? 7 : layer == 16 ? 0 : layer; }

// A colour number 0 to 255 reduced into the layers 1 to 16.
int colour_layer(int colour) {
    while (colour > 16) colour -= 16;
    // Colour 0 becomes layer 16, as do 16 and 32. Colour 37 goes to 21, then to 5.
    return colour == 0 ? 16 : colour;
}

// Counts 54 progress steps in all: 1 for the table head, 2 for each of the 17 layers, 15 for the
// STYLE table and 4 for the change to ENTITIES.
void write_tables(OutputBlock& out, bool binary, Progress& progress) {
    if (binary) {
        put_bytes(out, BINARY_SENTINEL, sizeof BINARY_SENTINEL);
        group_text(out, 0, "SECTION");
        group_text(out, 2, "TABLES");
        group_text(out, 0, "TABLE");
        group_text(out, 2, "LAYER");
        group_integer(out, 70, LAYER_COUNT);
    } else {
        put_dos_lines(out, "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n17\n");
    }
    progress_add(progress, 1);

    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        auto colour = static_cast<std::int16_t>(layer_colour(layer));
        std::string name = std::to_string(layer);
        if (binary) {
            group_text(out, 0, "LAYER");
            group_text(out, 2, name);
            group_integer(out, 70, 0);
        } else {
            // The ASCII text of a layer is split before its colour, so that progress counts two
            // steps per layer as in binary.
            put_dos_lines(out, "0\nLAYER\n2\n" + name + "\n70\n0\n62\n");
        }
        progress_add(progress, 1);
        if (binary) {
            group_integer(out, 62, colour);
            group_text(out, 6, "CONTINUOUS");
        } else {
            put_dos_lines(out, std::to_string(colour) + "\n6\nCONTINUOUS\n");
        }
        progress_add(progress, 1);
    }

    if (binary) {
        group_text(out, 0, "ENDTAB");
        group_text(out, 0, "TABLE");
        group_text(out, 2, "STYLE");
        group_integer(out, 70, 1);
        group_text(out, 0, "STYLE");
        group_text(out, 2, "STANDARD");
        group_integer(out, 70, 0);
        group_real(out, 40, 0.0);
        group_real(out, 41, 1.0);
        group_real(out, 50, 0.0);
        group_integer(out, 71, 0);
        group_real(out, 42, 0.2);
        group_text(out, 3, "TXT");
        group_text(out, 4, "");
    } else {
        put_dos_lines(out,
                      "0\nENDTAB\n0\nTABLE\n2\nSTYLE\n70\n1\n"
                      "0\nSTYLE\n2\nSTANDARD\n70\n0\n40\n0.0\n"
                      "41\n1.0\n50\n0.0\n71\n0\n42\n0.2\n3\nTXT\n4\n\n");
    }
    // The STYLE table holds the single STANDARD style. Its 15 groups are counted as one step each.
    progress_add(progress, 15);

    if (binary) {
        group_text(out, 0, "ENDTAB");
        group_text(out, 0, "ENDSEC");
        group_text(out, 0, "SECTION");
        group_text(out, 2, "ENTITIES");
    } else {
        put_dos_lines(out, "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n");
    }
    progress_add(progress, 4);
}

struct LineWriter {
    OutputBlock& out;
    bool binary;
    double y_factor;  // slide_y_factor of the header
    ScaledY scale_y;  // by the same factor
};

// One LINE entity. ASCII coordinates are integers, y × the y factor truncated
// toward zero; binary ones are reals, the products kept whole.
void write_line(LineWriter& writer, int layer, SlidePoint from, SlidePoint to) {
    OutputBlock& out = writer.out;
    // 128 bytes hold any LINE in either form, which is within OutputBlock::SLACK.
    char* at = output_room(out, 128);
    if (writer.binary) {
        // Gives group 0 with "LINE" and its zero, then group code 8. The layer's decimal digits
        // that follow are the layer name.
        at = append(at, "\0LINE\0\x08");
        at = format_decimal(at, layer);
        *at++ = '\0';
        at = put_real(at, 10, from.x);
        at = put_real(at, 20, from.y * writer.y_factor);
        at = put_real(at, 11, to.x);
        at = put_real(at, 21, to.y * writer.y_factor);
    } else {
        at = append(at, "0\r\nLINE\r\n8\r\n");
        at = format_decimal(at, layer);
        at = append(at, "\r\n10\r\n");
        at = format_decimal(at, from.x);
        at = append(at, "\r\n20\r\n");
        at = format_decimal(at, writer.scale_y(from.y));
        at = append(at, "\r\n11\r\n");
        at = format_decimal(at, to.x);
        at = append(at, "\r\n21\r\n");
        at = format_decimal(at, writer.scale_y(to.y));
        at = append(at, "\r\n");
    }
    commit_output(out, at);
}

}  // namespace

ConvertEnd convert_to_dxf(std::FILE* stream, OutputBlock& out, bool binary, Progress& progress) {
    // The tables go out before the slide is opened, so a slide that fails to open returns
    // Truncated with the tables already in `out`.
    write_tables(out, binary, progress);

    SlideFile slide;
    if (!open_slide_read_ahead(slide, stream)) return ConvertEnd::Truncated;
    const double y_factor = slide_y_factor(slide.header);
    // Only ASCII lines scale y through scale_y. Binary ones multiply by y_factor directly.
    LineWriter writer{out, binary, y_factor, ScaledY(binary ? 1.0 : y_factor)};
    int layer = 0;
    SlideRecord record;
    for (;;) {
        // Runs of vectors straight from the slide's bytes, then whatever follows them.
        read_slide_vectors(slide, [&writer, &progress, layer](SlidePoint from, SlidePoint to) {
            write_line(writer, layer, from, to);
            progress_add(progress, 1);
        });
        SlideRead read = read_slide_record(slide, record);
        if (read == SlideRead::End) break;
        // Any read other than End or Record stops here with damage_of's result, and the output is
        // never finished.
        if (read != SlideRead::Record) return damage_of(read);
        switch (record.kind) {
            case RecordKind::Vector:
            case RecordKind::OffsetVector:
            case RecordKind::CommonEndpoint:
                write_line(writer, layer, record.from, record.to);
                progress_add(progress, 1);
                break;
            case RecordKind::SolidFill: {
                // The outline: each edge in turn, then the one that closes it.
                int n = record.vertex_count;
                // n vertices give n lines: 4 vertices give edges 0-1, 1-2 and 2-3, then 3-0. A
                // single vertex gives one line from that vertex to itself.
                for (int i = 1; i < n; ++i) {
                    write_line(writer, layer, record.vertices[i - 1], record.vertices[i]);
                    progress_add(progress, 1);
                }
                write_line(writer, layer, record.vertices[n - 1], record.vertices[0]);
                progress_add(progress, 1);
                break;
            }
            // A colour record writes nothing. It only changes the layer of the lines that follow.
            case RecordKind::Colour: layer = colour_layer(record.colour); break;
            case RecordKind::End: break;
        }
        // A failed write is checked once per record, after the record has been written.
        if (out.failed) return ConvertEnd::WriteFailed;
    }

    if (binary) {
        group_text(out, 0, "ENDSEC");
        group_text(out, 0, "EOF");
    } else {
        put_dos_lines(out, "0\nENDSEC\n0\nEOF\n");
    }
    progress_add(progress, 2);
    // Done only when every write succeeded, including those made beside this thread.
    return finish_output(out) ? ConvertEnd::Done : ConvertEnd::WriteFailed;
}

Result<Outcome> write_dxf(const ConvertRequest& request, const Options& options, Interaction& ui) {
    return run_conversion(request, options, ui,
                          {".DXF", CANT_OPEN_DXF, "Lines written:",
                           [](std::FILE* slide, OutputBlock& out, const Options& chosen, Progress& progress) {
                               // Any nonzero dxf_format chooses binary output. Zero chooses ASCII.
                               return convert_to_dxf(slide, out, chosen.dxf_format != 0, progress);
                           }});
}

}  // namespace navora
