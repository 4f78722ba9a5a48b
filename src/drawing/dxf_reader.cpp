/*
 * Reads a DXF tag stream into a Drawing. A DrawingReader pulls tags one at a time from a
 * DxfTagReader, keeping the current tag in tag_ and whether one exists in have_. read() walks the
 * sections and hands each one to read_header, read_tables, read_blocks or read_entities. Each
 * record's tags go through record(), and entities also go through entity(), which takes the common
 * properties before passing every other group code to a per-kind lambda. keep() then appends the
 * finished entity to its store and to the entity list. Layer, linetype, style and block names go
 * through case-blind NameIndex maps, so a name used before its table entry or block gets a slot at
 * first mention and is filled in later. Faults are reported to the tag reader, and read() returns
 * its failure instead of the drawing.
 */
#include "drawing/dxf_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "drawing/dxf_tags.h"
#include "platform/dos_files.h"
#include "platform/text_case.h"

namespace navora {

namespace {

// Once Drawing::skipped holds 100 kinds, every further new kind is counted under OTHER_KINDS, so
// the list never grows past 101 entries.
constexpr std::size_t MOST_SKIPPED_KINDS = 100;  // named apart; the rest count as one
constexpr std::string_view OTHER_KINDS = "(others)";

// Strips only spaces and tabs, so " LINE" compares equal to "LINE". It returns a view into the
// same text, which stays valid only until the next advance() overwrites tag_.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Code page 1252, where it differs from Latin-1: 0x80 to 0x9F.
constexpr std::uint16_t WINDOWS_1252_HIGH[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Encodes a code point below 0x10000 in one to three bytes, which covers every value kept()
// passes: a byte or a 16-bit table entry. Example: 0xE9 gives 0xC3 0xA9, and 0x0800 gives 0xE0
// 0xA0 0x80.
void append_utf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Whether `text` is UTF-8 through and through: text in code page 1252 seldom is.
bool utf8(std::string_view text) {
    // The lead byte fixes the sequence length: 0xxxxxxx gives 1, 110xxxxx 2, 1110xxxx 3 and
    // 11110xxx 4. A stray continuation byte or 0xF8 and up gives 0 and fails. Example: "caf"
    // followed by a lone 0xE9 needs three bytes but has one, so the text is taken as code page
    // 1252. Empty text counts as UTF-8.
    for (std::size_t at = 0; at < text.size();) {
        auto byte = static_cast<std::uint8_t>(text[at]);
        std::size_t length = byte < 0x80 ? 1 : (byte >> 5) == 6 ? 2 : (byte >> 4) == 14 ? 3 : (byte >> 3) == 30 ? 4 : 0;
        // This check keeps a sequence that is cut off at the end of the text from being read past
        // the end.
        if (length == 0 || at + length > text.size()) return false;
        for (std::size_t i = 1; i < length; ++i) {
            if ((static_cast<std::uint8_t>(text[at + i]) >> 6) != 2) return false;
        }
        at += length;
    }
    return true;
}

// Names of layers, linetypes, styles and blocks, found whatever their case.
class NameIndex {
   public:
    // The index of `name`, or `added` (which the caller then stores) when new.
    std::uint32_t find_or_add(std::string_view name, std::uint32_t added, bool& is_new) {
        // The key buffer is a member, so it is reused from call to call. Upper-casing makes "Wall"
        // and "WALL" share one index. try_emplace stores `added` only for a name not seen before.
        // The callers pass the size of the matching vector and then push onto it, so the index
        // stays in step with that vector.
        key_.assign(name);
        for (char& c : key_) c = upper_ascii(c);
        auto [place, inserted] = indices_.try_emplace(key_, added);
        is_new = inserted;
        return place->second;
    }

   private:
    // Upper-cased names mapped to indices in the matching Drawing vector.
    std::unordered_map<std::string, std::uint32_t> indices_;
    std::string key_;
};

// Used once per read. read() moves drawing_ out, so the reader holds no drawing afterwards.
class DrawingReader {
   public:
    // Layer "0" and style STANDARD are given index 0 before any tag is read. That matches the
    // defaults of Properties::layer and Text::style, so an entity without a code 8 or 7 still
    // points at a real entry.
    DrawingReader(std::FILE* stream, const std::string& name) : tags_(stream, name) {
        bool is_new = false;
        layer_names_.find_or_add("0", 0, is_new);  // the last layer named, for the first entity
        drawing_.layers.push_back(Layer{"0"});
        style("STANDARD");
    }

    Result<Drawing> read();

   private:
    // ---- tags
    bool advance() { return have_ = tags_.next(tag_); }
    // This is true only when a tag is present, its code is 0 and its trimmed text equals `name`.
    // Every section and record boundary is found this way.
    bool at_zero(std::string_view name) const { return have_ && tag_.code == 0 && trimmed(tag_.text) == name; }
    double real() { return tags_.real(tag_); }
    std::int64_t integer() { return tags_.integer(tag_); }
    // A value outside −32768 to 32767 is reported as a fault and read as 0, and reading goes on.
    // Example: 40000 gives 0.
    std::int16_t small() {
        std::int64_t value = integer();
        if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max()) {
            tags_.fault(std::to_string(value) + " does not fit in 16 bits");
            return 0;
        }
        return static_cast<std::int16_t>(value);
    }
    // Any nonzero integer counts as set, not just 1.
    bool flag() { return integer() != 0; }
    // A string kept in the drawing, as UTF-8. Before R2007 strings are in code
// page 1252 (other code pages are taken as it), but some writers put UTF-8
// there all the same.
    std::string kept(std::string_view text) const;
    // Converts the current tag's text.
    std::string kept() const { return kept(tag_.text); }

    // The coordinate of a point that `code` sets, when it is one of `base`, base + 10, base + 20.
    bool coordinate(int code, int base, Point3& point) {
        // `base` is the x code, so base 10 takes 10, 20 and 30, and base 11 takes 11, 21 and 31.
        // The result says whether the code was consumed, which lets callers chain several points
        // with || and stop at the first match.
        if (code == base) {
            point.x = real();
        } else if (code == base + 10) {
            point.y = real();
        } else if (code == base + 20) {
            point.z = real();
        } else {
            return false;
        }
        return true;
    }
    // The 2D form refuses the z code and leaves `point` untouched. The z of the temporary point is
    // thrown away.
    bool coordinate(int code, int base, Point2& point) {
        Point3 full{point.x, point.y, 0};
        if (!coordinate(code, base, full) || code == base + 20) return false;
        point = {full.x, full.y};
        return true;
    }
    // A list of points: `base` starts the next one, base + 10 and + 20 fill it in.
    template <typename PointType>
    bool list_coordinate(int code, int base, std::vector<PointType>& points) {
        // Each x code opens a new point. Y or z codes that come before any x are claimed but
        // dropped, so they never reach another handler. Example: the codes 10, 20, 10, 20 give two
        // points.
        if (code == base) points.emplace_back();
        if (points.empty()) return code == base + 10 || code == base + 20;
        return coordinate(code, base, points.back());
    }

    // The control points (10), fit points (11) and end tangents (12, 13) of a spline.
    void spline_point(int code, SplineCurve& curve) {
        // The four bases do not overlap (10/20/30, 11/21/31, 12/22/32, 13/23/33), so at most one
        // of these calls takes a given code.
        list_coordinate(code, 10, curve.control_points) || list_coordinate(code, 11, curve.fit_points) ||
            coordinate(code, 12, curve.start_tangent) || coordinate(code, 13, curve.end_tangent);
    }

    // ---- names
    std::uint32_t layer(std::string_view name);
    // Signed, so that it can return LINETYPE_BYLAYER or LINETYPE_BYBLOCK instead of an index.
    std::int32_t linetype(std::string_view name);
    std::uint32_t style(std::string_view name);
    std::uint32_t block(std::string_view name);

    // ---- sections
    void read_header();
    void read_tables();
    void read_blocks();
    void read_entities(EntityList& list, bool in_block);
    // Moves past the current tag and every following nonzero code, leaving the next 0 tag current,
    // or none at the end of the data.
    void skip_to_zero() {
        while (advance() && tag_.code != 0) {
        }
    }

    // The tags of the record whose 0 tag is current, up to the next 0 tag,
    // handed to `own` (extended data and application groups left out).
    template <typename Own>
    void record(Own&& own);
    // An entity's tags: its common properties into `properties`, the rest to `own`.
    template <typename Own>
    void entity(Properties& properties, Own&& own);
    // Paper-space entities are dropped outside blocks. Block contents are kept whatever their code
    // 67 says. The index is the store's size before the push, so the EntityRef names the item just
    // pushed.
    template <typename Item>
    void keep(EntityList& list, EntityKind kind, std::deque<Item>& store, Item&& item, bool in_block) {
        if (paper_space_ && !in_block) return;
        list.push_back({kind, static_cast<std::uint32_t>(store.size())});
        store.push_back(std::move(item));
    }
    // Called with the 0 tag of the entity current. On return, the 0 tag of the next record is
    // current.
    void read_entity(std::string_view kind, EntityList& list, bool in_block);
    void read_polyline(EntityList& list, bool in_block);
    void read_hatch(EntityList& list, bool in_block);
    Text read_text(bool attribute);
    void read_mtext(EntityList& list, bool in_block);
    void read_insert(EntityList& list, bool in_block);
    void skip_entity(std::string_view name, bool in_block);

    // Holds the failure that read() reports. Once it has one, later faults no longer add the
    // end-of-data messages.
    DxfTagReader tags_;
    // The current tag. Views made by trimmed() point into its text until the next advance().
    DxfTag tag_;
    bool have_ = false;
    // Set from $ACADVER, so it applies only to strings read after the HEADER section.
    bool unicode_ = false;      // strings are UTF-8, not code page 1252
    // Set by entity() and skip_entity() from code 67. read_polyline and read_insert save and
    // restore it around their VERTEX and ATTRIB records, whose own entity() calls reset it.
    bool paper_space_ = false;  // the entity just read lies in paper space
    Drawing drawing_;
    NameIndex layer_names_, linetype_names_, style_names_, block_names_;
    // A cache of the last layer looked up. It is compared case for case, so "wall" after "WALL"
    // misses the cache but still finds the same index in the map.
    std::string last_layer_name_{"0"};
    std::uint32_t last_layer_ = 0;
};

// Text from R2007 on, or text that already passes as UTF-8, is copied as is. Pure ASCII always
// passes. Otherwise every byte is taken as a 1252 code: below 0x80 and from 0xA0 up it maps to the
// same code point, and 0x80 to 0x9F go through the table. Example: the byte 0xE9 becomes 0xC3
// 0xA9.
std::string DrawingReader::kept(std::string_view text) const {
    if (unicode_ || utf8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        auto byte = static_cast<std::uint8_t>(c);
        append_utf8(out, byte >= 0x80 && byte < 0xA0 ? WINDOWS_1252_HIGH[byte - 0x80] : byte);
    }
    return out;
}

// A name seen for the first time gets a default Layer (colour 7, not off). The LAYER table entry
// fills it in later. The stored name is the first spelling met, converted by kept().
std::uint32_t DrawingReader::layer(std::string_view name) {
    if (name == last_layer_name_) return last_layer_;  // entities come in runs of one layer
    bool is_new = false;
    std::uint32_t index = layer_names_.find_or_add(name, static_cast<std::uint32_t>(drawing_.layers.size()), is_new);
    if (is_new) drawing_.layers.push_back(Layer{kept(name)});
    last_layer_name_.assign(name);
    last_layer_ = index;
    return index;
}

// BYLAYER and BYBLOCK, in any case, never enter the index or the vector. Any other name gets a
// placeholder with an empty pattern, which reads as continuous until its LTYPE entry fills it in.
std::int32_t DrawingReader::linetype(std::string_view name) {
    if (same_ignoring_case(name, "BYLAYER")) return LINETYPE_BYLAYER;
    if (same_ignoring_case(name, "BYBLOCK")) return LINETYPE_BYBLOCK;
    bool is_new = false;
    std::uint32_t index = linetype_names_.find_or_add(name, static_cast<std::uint32_t>(drawing_.linetypes.size()), is_new);
    if (is_new) drawing_.linetypes.push_back(Linetype{kept(name)});
    return static_cast<std::int32_t>(index);
}

// Like layer(), but with no cache. A style named by a TEXT before the STYLE table gets a default
// TextStyle.
std::uint32_t DrawingReader::style(std::string_view name) {
    bool is_new = false;
    std::uint32_t index = style_names_.find_or_add(name, static_cast<std::uint32_t>(drawing_.styles.size()), is_new);
    if (is_new) drawing_.styles.push_back(TextStyle{kept(name)});
    return index;
}

// A block named by an INSERT or a DIMENSION before its BLOCK record gets a slot with defined
// false. read_blocks sets defined for each block it meets in the BLOCKS section.
std::uint32_t DrawingReader::block(std::string_view name) {
    bool is_new = false;
    std::uint32_t index = block_names_.find_or_add(name, static_cast<std::uint32_t>(drawing_.blocks.size()), is_new);
    if (is_new) drawing_.blocks.push_back(Block{kept(name)});
    return index;
}

// The first advance() moves off the record's own 0 tag. The loop stops at the next 0 tag and
// leaves it current for the caller.
template <typename Own>
void DrawingReader::record(Own&& own) {
    bool embedded = false, group = false;
    while (advance() && tag_.code != 0) {
        int code = tag_.code;
        // Once a 101 appears, every later tag of the record is dropped. The flag is never cleared
        // within the record.
        if (code == 101) embedded = true;  // an embedded object: its tags are not the record's
        if (code == 102) {
            // A 102 whose text starts with "{" opens an application group. Any other 102, such as
            // the closing "}", ends it.
            group = !tag_.text.empty() && tag_.text.front() == '{';
            continue;
        }
        if (embedded || group || code >= 1000) continue;
        own(code);
    }
}

// paper_space_ is cleared first, so an entity without a 67 is taken as model space. The common
// codes are handled here and never reach `own`. The extrusion is read from 210, 220 and 230.
template <typename Own>
void DrawingReader::entity(Properties& properties, Own&& own) {
    paper_space_ = false;
    record([&](int code) {
        switch (code) {
            case 8: properties.layer = layer(tag_.text); return;
            case 6: properties.linetype = linetype(tag_.text); return;
            case 62: {
                std::int16_t colour = small();
                // A colour outside 0 to 256 becomes BYLAYER. Example: −7, the sign a turned-off
                // layer uses, becomes 256.
                properties.colour = colour >= 0 && colour <= COLOUR_BYLAYER ? colour : COLOUR_BYLAYER;
                return;
            }
            // Only the low 24 bits are kept, so bits above 0xRRGGBB never reach the drawing.
            case 420: properties.true_colour = static_cast<std::int32_t>(integer() & 0xFFFFFF); return;
            case 48: properties.linetype_scale = real(); return;
            case 60: properties.invisible = flag(); return;
            case 67: paper_space_ = flag(); return;
            default:
                if (!coordinate(code, 210, properties.extrusion)) own(code);
        }
    });
}

// ---- header and tables ----------------------------------------------------

void DrawingReader::read_header() {
    // Reads until the 0 tag that ends the section. A code 9 names the variable that the following
    // value codes belong to. Codes for variables not listed here are passed over.
    DrawingHeader& header = drawing_.header;
    std::string variable;
    bool have_min = false, have_max = false;
    while (have_ && tag_.code != 0) {
        int code = tag_.code;
        if (code == 9) {
            variable = trimmed(tag_.text);
        } else if (variable == "$ACADVER" && code == 1) {
            header.version = trimmed(tag_.text);
            // Versions compare as text, so "AC1021" and every later "AC10xx" turn on UTF-8, while
            // "AC1009" ("AC1009" < "AC1021") leaves strings to be converted from 1252.
            unicode_ = header.version >= "AC1021";
        } else if (variable == "$INSUNITS" && code == 70) {
            header.units = small();
        } else if (variable == "$LTSCALE" && code == 40) {
            header.linetype_scale = real();
        } else if (variable == "$EXTMIN") {
            have_min |= coordinate(code, 10, header.extents_min);
        } else if (variable == "$EXTMAX") {
            have_max |= coordinate(code, 10, header.extents_max);
        } else if (variable == "$LIMMIN") {
            coordinate(code, 10, header.limits_min);
        } else if (variable == "$LIMMAX") {
            coordinate(code, 10, header.limits_max);
        } else if (variable == "$VIEWCTR") {
            coordinate(code, 10, header.view_centre);
        } else if (variable == "$VIEWSIZE" && code == 40) {
            header.view_height = real();
        } else if (variable == "$INSBASE") {
            coordinate(code, 10, header.insertion_base);
        } else if (variable == "$PDMODE" && code == 70) {
            header.point_mode = small();
        } else if (variable == "$PDSIZE" && code == 40) {
            header.point_size = real();
        } else if (variable == "$FILLMODE" && code == 70) {
            header.fill = flag();
        } else if (variable == "$MIRRTEXT" && code == 70) {
            header.mirror_text = flag();
        }
        advance();
    }
    // An empty drawing stores its extents inside out.
    header.has_extents = have_min && have_max && header.extents_min.x <= header.extents_max.x &&
                         header.extents_min.y <= header.extents_max.y;
}

// The TABLE record's tags are read through record(), which takes its name from code 2 and stops at
// the first entry's 0 tag. Inside a table, only entries whose 0 name matches the table are read.
// Every other record is skipped with skip_to_zero.
void DrawingReader::read_tables() {
    while (have_ && !at_zero("ENDSEC")) {
        if (!at_zero("TABLE")) {
            advance();
            continue;
        }
        std::string table;
        record([&](int code) {
            if (code == 2) table = trimmed(tag_.text);
        });
        while (have_ && !at_zero("ENDTAB") && !at_zero("ENDSEC")) {
            if (tag_.code != 0 || trimmed(tag_.text) != table) {
                skip_to_zero();
                continue;
            }
            // The entry is read into a temporary and then merged into the slot that layer()
            // returns. A layer already met on an entity therefore keeps its index. The raw name
            // goes to layer(), which converts it only for a new slot.
            if (table == "LAYER") {
                Layer entry;
                bool frozen = false, locked = false;
                record([&](int code) {
                    switch (code) {
                        case 2: entry.name = tag_.text; return;
                        case 62: entry.colour = small(); return;
                        case 70: {
                            std::int16_t flags = small();
                            frozen = flags & 1;
                            locked = flags & 4;
                            return;
                        }
                        case 6: entry.linetype = linetype(tag_.text); return;
                        case 420: entry.true_colour = static_cast<std::int32_t>(integer() & 0xFFFFFF); return;
                    }
                });
                Layer& stored = drawing_.layers[layer(entry.name)];
                // Example: colour −5 gives off true and colour 5. Flags bit 1 marks the layer
                // frozen and bit 4 marks it locked.
                stored.off = entry.colour < 0;  // a layer is turned off by negating its colour
                stored.colour = static_cast<std::int16_t>(entry.colour < 0 ? -entry.colour : entry.colour);
                stored.true_colour = entry.true_colour;
                stored.linetype = entry.linetype;
                stored.frozen = frozen;
                stored.locked = locked;
            } else if (table == "LTYPE") {
                std::string name;
                Linetype entry;
                record([&](int code) {
                    if (code == 2) name = tag_.text;
                    if (code == 40) entry.length = real();
                    if (code == 49) entry.pattern.push_back(real());
                });
                std::int32_t index = linetype(name);
                // A table entry named BYLAYER or BYBLOCK gets no slot, so its data are dropped.
                if (index < 0) continue;  // BYLAYER and BYBLOCK are no patterns
                Linetype& stored = drawing_.linetypes[static_cast<std::size_t>(index)];
                stored.pattern = std::move(entry.pattern);
                stored.length = entry.length;
            } else if (table == "STYLE") {
                std::string name;
                TextStyle entry;
                record([&](int code) {
                    switch (code) {
                        case 2: name = tag_.text; return;
                        case 3: entry.font = kept(); return;
                        case 4: entry.big_font = kept(); return;
                        case 40: entry.height = real(); return;
                        case 41: entry.width_factor = real(); return;
                        case 50: entry.oblique = real(); return;
                        case 70: entry.flags = small(); return;
                        case 71: entry.generation = small(); return;
                    }
                });
                // The whole entry replaces the slot, but the name kept is the one stored at first
                // mention.
                TextStyle& stored = drawing_.styles[style(name)];
                entry.name = std::move(stored.name);
                stored = std::move(entry);
            } else if (table == "VIEW") {
                NamedView entry;
                record([&](int code) {
                    switch (code) {
                        case 2: entry.name = kept(); return;
                        case 40: entry.height = real(); return;
                        case 41: entry.width = real(); return;
                        case 50: entry.twist = real(); return;
                    }
                    coordinate(code, 10, entry.centre) || coordinate(code, 11, entry.direction) ||
                        coordinate(code, 12, entry.target);
                });
                drawing_.views.push_back(std::move(entry));
            } else if (table == "VPORT") {
                Viewport entry;
                record([&](int code) {
                    switch (code) {
                        case 2: entry.name = kept(); return;
                        case 40:
                        // 40 and 45 both set the height, so whichever comes last in the record
                        // wins.
                        case 45: entry.height = real(); return;
                        case 41: entry.aspect = real(); return;
                        case 51: entry.twist = real(); return;
                    }
                    coordinate(code, 10, entry.lower_left) || coordinate(code, 11, entry.upper_right) ||
                        coordinate(code, 12, entry.centre) || coordinate(code, 16, entry.direction) ||
                        coordinate(code, 17, entry.target);
                });
                drawing_.viewports.push_back(std::move(entry));
            } else {
                skip_to_zero();
            }
        }
        // Moving past ENDTAB lets the outer loop meet the next TABLE or the section's ENDSEC.
        if (at_zero("ENDTAB")) advance();
    }
}

// ---- blocks and entities --------------------------------------------------

void DrawingReader::read_blocks() {
    // Each BLOCK record gives a name, flags and base. Its entities follow up to ENDBLK, or up to
    // the next BLOCK or ENDSEC if ENDBLK is missing. A second block of the same name replaces the
    // first one's entities.
    while (have_ && !at_zero("ENDSEC")) {
        if (!at_zero("BLOCK")) {
            advance();
            continue;
        }
        std::string name;
        Point3 base;
        std::int16_t flags = 0;
        record([&](int code) {
            if (code == 2) name = tag_.text;
            if (code == 70) flags = small();
            coordinate(code, 10, base);
        });
        // This reference is valid only until read_entities runs. An INSERT inside the block that
        // names a new block pushes onto drawing_.blocks and can reallocate it. That is why the
        // slot is looked up again after the entities.
        Block& stored = drawing_.blocks[block(name)];
        stored.defined = true;
        stored.base = base;
        stored.flags = flags;
        EntityList entities;
        read_entities(entities, true);
        drawing_.blocks[block(name)].entities = std::move(entities);  // the list may have moved the blocks
        // skip_to_zero passes over ENDBLK's own tags, leaving the next BLOCK or ENDSEC current.
        if (at_zero("ENDBLK")) skip_to_zero();
    }
}

// Nonzero tags between records are skipped. The stopping tag is left current for the caller, which
// checks it.
void DrawingReader::read_entities(EntityList& list, bool in_block) {
    while (have_) {
        if (tag_.code != 0) {
            advance();
            continue;
        }
        std::string_view kind = trimmed(tag_.text);
        if (kind == "ENDSEC" || (in_block && (kind == "ENDBLK" || kind == "BLOCK"))) return;
        read_entity(kind, list, in_block);
    }
}

void DrawingReader::skip_entity(std::string_view name, bool in_block) {
    // `name` views tag_'s text, which record() overwrites, so the name is copied first.
    std::string kind(name);  // the tags that follow move the block on
    paper_space_ = false;
    record([&](int code) {
        if (code == 67) paper_space_ = flag();
    });
    // A paper-space entity outside a block counts as not being in the drawing at all, so it is not
    // counted.
    if (paper_space_ && !in_block) return;  // not in the drawing: nothing is skipped
    auto& skipped = drawing_.skipped;
    // Kinds are compared exactly, so differently cased spellings of one kind are counted apart.
    auto named = [&kind](const SkippedKind& counted) { return counted.name == kind; };
    auto counted = std::find_if(skipped.begin(), skipped.end(), named);
    if (counted == skipped.end() && skipped.size() >= MOST_SKIPPED_KINDS) {
        kind = OTHER_KINDS;
        counted = std::find_if(skipped.begin(), skipped.end(), named);
    }
    if (counted == skipped.end()) counted = skipped.insert(skipped.end(), SkippedKind{kind});
    ++counted->count;
}

// `kind` lies in the tag block: it is read before the entity's tags move it on.
void DrawingReader::read_entity(std::string_view kind, EntityList& list, bool in_block) {
    if (kind == "LINE") {
        Line line;
        entity(line.properties, [&](int code) { coordinate(code, 10, line.start) || coordinate(code, 11, line.end); });
        keep(list, EntityKind::Line, drawing_.store.lines, std::move(line), in_block);
    } else if (kind == "POINT") {
        PointEntity point;
        entity(point.properties, [&](int code) {
            if (code == 50) point.x_axis_angle = real();
            coordinate(code, 10, point.position);
        });
        keep(list, EntityKind::Point, drawing_.store.points, std::move(point), in_block);
    } else if (kind == "CIRCLE") {
        Circle circle;
        entity(circle.properties, [&](int code) {
            if (code == 40) circle.radius = real();
            coordinate(code, 10, circle.centre);
        });
        keep(list, EntityKind::Circle, drawing_.store.circles, std::move(circle), in_block);
    } else if (kind == "ARC") {
        Arc arc;
        entity(arc.properties, [&](int code) {
            if (code == 40) arc.radius = real();
            if (code == 50) arc.start_angle = real();
            if (code == 51) arc.end_angle = real();
            coordinate(code, 10, arc.centre);
        });
        keep(list, EntityKind::Arc, drawing_.store.arcs, std::move(arc), in_block);
    } else if (kind == "ELLIPSE") {
        Ellipse ellipse;
        entity(ellipse.properties, [&](int code) {
            if (code == 40) ellipse.ratio = real();
            if (code == 41) ellipse.start_parameter = real();
            if (code == 42) ellipse.end_parameter = real();
            coordinate(code, 10, ellipse.centre) || coordinate(code, 11, ellipse.major_axis);
        });
        keep(list, EntityKind::Ellipse, drawing_.store.ellipses, std::move(ellipse), in_block);
    } else if (kind == "LWPOLYLINE") {
        Polyline polyline;
        polyline.lightweight = true;
        double width = 0;
        entity(polyline.properties, [&](int code) {
            auto& vertices = polyline.vertices;
            switch (code) {
                case 70: polyline.flags = small(); return;
                case 38: polyline.elevation = real(); return;
                case 43: width = real(); return;
                case 10:
                    // Each code 10 opens a vertex and gives it the current code 43 width at both
                    // ends. A 43 that comes after some vertices affects only the later ones. Codes
                    // 40, 41 and 42 apply to the last vertex opened and are dropped before the
                    // first one.
                    vertices.push_back(Vertex{{real(), 0, 0}, width, width});
                    return;
                case 20:
                    if (!vertices.empty()) vertices.back().position.y = real();
                    return;
            }
            if (vertices.empty()) return;
            if (code == 40) vertices.back().start_width = real();
            if (code == 41) vertices.back().end_width = real();
            if (code == 42) vertices.back().bulge = real();
        });
        // The z values are set after all tags are read, so the code 38 elevation applies whether
        // it comes before or after the vertices.
        for (Vertex& vertex : polyline.vertices) vertex.position.z = polyline.elevation;
        keep(list, EntityKind::Polyline, drawing_.store.polylines, std::move(polyline), in_block);
    } else if (kind == "POLYLINE") {
        read_polyline(list, in_block);
    } else if (kind == "SPLINE") {
        Spline spline;
        SplineCurve& curve = spline.curve;
        entity(spline.properties, [&](int code) {
            switch (code) {
                case 70: {
                    // Bit 1 of the flags is closed, bit 2 periodic and bit 4 rational. Knots and
                    // weights are appended in the order they come.
                    std::int16_t flags = small();
                    curve.closed = flags & 1;
                    curve.periodic = flags & 2;
                    curve.rational = flags & 4;
                    return;
                }
                case 71: curve.degree = small(); return;
                case 40: curve.knots.push_back(real()); return;
                case 41: curve.weights.push_back(real()); return;
            }
            spline_point(code, curve);
        });
        keep(list, EntityKind::Spline, drawing_.store.splines, std::move(spline), in_block);
    } else if (kind == "SOLID" || kind == "TRACE" || kind == "3DFACE") {
        // SOLID, TRACE and 3DFACE share the Quad store. Their corners use the bases 10 to 13,
        // which do not overlap.
        EntityKind as = kind == "SOLID" ? EntityKind::Solid : kind == "TRACE" ? EntityKind::Trace : EntityKind::Face;
        Quad quad;
        bool has_fourth = false;
        entity(quad.properties, [&](int code) {
            if (code == 70) quad.hidden_edges = small();
            for (int corner = 0; corner < 4; ++corner) {
                if (coordinate(code, 10 + corner, quad.corners[corner])) has_fourth |= corner == 3;
            }
        });
        // Without any of 13, 23 or 33, the fourth corner repeats the third. Example: corners A, B,
        // C give A, B, C, C.
        if (!has_fourth) quad.corners[3] = quad.corners[2];  // a triangle
        keep(list, as, drawing_.store.quads, std::move(quad), in_block);
    } else if (kind == "HATCH") {
        read_hatch(list, in_block);
    } else if (kind == "TEXT" || kind == "ATTDEF") {
        EntityKind as = kind == "TEXT" ? EntityKind::Text : EntityKind::AttributeDefinition;
        Text text = read_text(as == EntityKind::AttributeDefinition);
        keep(list, as, drawing_.store.texts, std::move(text), in_block);
    } else if (kind == "MTEXT") {
        read_mtext(list, in_block);
    } else if (kind == "INSERT") {
        read_insert(list, in_block);
    } else if (kind == "DIMENSION" || kind == "ARC_DIMENSION" || kind == "LARGE_RADIAL_DIMENSION") {
        Dimension dimension;
        entity(dimension.properties, [&](int code) {
            switch (code) {
                case 2:
                    dimension.block = block(tag_.text);
                    dimension.has_block = true;
                    return;
                case 1: dimension.text = kept(); return;
                case 70: dimension.type = small(); return;
                case 50: dimension.rotation = real(); return;
                case 53: dimension.text_rotation = real(); return;
            }
            if (coordinate(code, 10, dimension.definition) || coordinate(code, 11, dimension.text_middle) ||
                coordinate(code, 12, dimension.insertion)) {
                return;
            }
            // Codes 13 to 16, with their y and z codes, fill points[0] to points[3].
            for (int point = 0; point < 4; ++point) coordinate(code, 13 + point, dimension.points[point]);
        });
        keep(list, EntityKind::Dimension, drawing_.store.dimensions, std::move(dimension), in_block);
    } else if (kind == "LEADER") {
        Leader leader;
        entity(leader.properties, [&](int code) {
            if (code == 71) leader.arrowhead = flag();
            // Only a code 72 of 1 marks a spline path. Any other value gives straight segments.
            if (code == 72) leader.spline = small() == 1;
            list_coordinate(code, 10, leader.vertices);
        });
        keep(list, EntityKind::Leader, drawing_.store.leaders, std::move(leader), in_block);
    } else if (kind == "RAY" || kind == "XLINE") {
        EntityKind as = kind == "RAY" ? EntityKind::Ray : EntityKind::XLine;
        Ray ray;
        entity(ray.properties, [&](int code) { coordinate(code, 10, ray.start) || coordinate(code, 11, ray.direction); });
        keep(list, as, drawing_.store.rays, std::move(ray), in_block);
    } else if (kind == "VERTEX" || kind == "SEQEND" || kind == "ATTRIB") {
        // VERTEX, SEQEND and ATTRIB met outside their parent are passed over without being kept or
        // counted as skipped.
        skip_to_zero();  // parts of a polyline or an insert, out of place
    } else {
        // Any other kind is counted in Drawing::skipped.
        skip_entity(kind, in_block);
    }
}

// The POLYLINE record gives flags, widths, mesh sizes and elevation, the elevation being the z
// (code 30) of its dummy point. Each VERTEX record after it is read through entity() with
// throwaway Properties, so vertex layers and colours are dropped.
void DrawingReader::read_polyline(EntityList& list, bool in_block) {
    Polyline polyline;
    double start_width = 0, end_width = 0;
    entity(polyline.properties, [&](int code) {
        switch (code) {
            case 30: polyline.elevation = real(); return;
            case 70: polyline.flags = small(); return;
            case 40: start_width = real(); return;
            case 41: end_width = real(); return;
            case 71: polyline.mesh_m = small(); return;
            case 72: polyline.mesh_n = small(); return;
        }
    });
    // Plain 2D polylines keep their vertices in the OCS at the elevation. 3D polylines, meshes and
    // polyfaces keep each vertex's own z.
    bool in_plane = !(polyline.flags & (POLYLINE_3D | POLYLINE_MESH | POLYLINE_POLYFACE));
    bool paper_space = paper_space_;
    while (at_zero("VERTEX")) {
        // Each vertex starts with the header's default widths. Its own 40 and 41, if present,
        // replace them.
        Vertex vertex{{}, start_width, end_width};
        Properties ignored;
        entity(ignored, [&](int code) {
            switch (code) {
                case 40: vertex.start_width = real(); return;
                case 41: vertex.end_width = real(); return;
                case 42: vertex.bulge = real(); return;
                case 70: vertex.flags = small(); return;
                case 71:
                case 72:
                case 73:
                // Codes 71 to 74 go to corners[0] to corners[3].
                case 74: vertex.corners[code - 71] = small(); return;
            }
            coordinate(code, 10, vertex.position);
        });
        if (in_plane) vertex.position.z = polyline.elevation;
        polyline.vertices.push_back(vertex);
    }
    if (at_zero("SEQEND")) skip_to_zero();
    // Restores the POLYLINE's own code 67, which the VERTEX records reset, so keep() judges by the
    // parent.
    paper_space_ = paper_space;
    keep(list, EntityKind::Polyline, drawing_.store.polylines, std::move(polyline), in_block);
}

// Boundary codes reuse numbers that the pattern part also uses, such as 10 and 20 for seed points
// or 73 and 42. The Part state routes each code to the right place.
void DrawingReader::read_hatch(EntityList& list, bool in_block) {
    Hatch hatch;
    // The tags come in three parts: the hatch's own, its boundary paths (from
    // the path count on), and its pattern and seeds (from the style on).
    enum class Part { Own, Paths, Pattern } part = Part::Own;
    entity(hatch.properties, [&](int code) {
        if (part == Part::Own) {
            if (code == 30) hatch.elevation = real();
            if (code == 2) hatch.pattern = kept();
            if (code == 70) hatch.solid = integer() & 1;
            // Code 91, the path count, marks where the paths begin. From there on, 92 opens each
            // path.
            if (code == 91) part = Part::Paths;
            return;
        }
        if (part == Part::Paths && (code == 75 || code == 76 || code == 52 || code == 41 || code == 77 || code == 78 ||
                                    code == 47 || code == 98)) {
            // The first code that only the pattern part uses ends the paths, so later seed points
            // (10/20) never land on the last edge.
            part = Part::Pattern;
        }
        if (part == Part::Pattern) {
            auto& lines = hatch.pattern_lines;
            switch (code) {
                case 75: hatch.style = small(); return;
                // Each code 53 opens a pattern line at that angle. Codes 43 to 46 and 49 before
                // the first 53 are dropped. Other pattern codes are ignored.
                case 53: lines.push_back(PatternLine{real()}); return;
            }
            if (lines.empty()) return;
            switch (code) {
                case 43: lines.back().base.x = real(); return;
                case 44: lines.back().base.y = real(); return;
                case 45: lines.back().offset.x = real(); return;
                case 46: lines.back().offset.y = real(); return;
                case 49: lines.back().dashes.push_back(real()); return;
            }
            return;
        }
        if (code == 92) {
            hatch.paths.push_back(HatchPath{static_cast<std::int32_t>(integer())});
            return;
        }
        if (hatch.paths.empty()) return;
        HatchPath& path = hatch.paths.back();
        // The polyline branch returns before the 72 test, so a polyline path's 72 (its bulge flag)
        // is never read as an edge kind.
        if (path.flags & HATCH_PATH_POLYLINE) {
            if (code == 73) path.closed = flag();
            if (code == 10) path.polyline.push_back({{real(), 0}});
            if (path.polyline.empty()) return;
            if (code == 20) path.polyline.back().position.y = real();
            if (code == 42) path.polyline.back().bulge = real();
            return;
        }
        if (code == 72) {
            std::int64_t kind = integer();
            // Only kinds 1 to 4 are accepted. Any other kind is reported as a fault and no edge is
            // opened for it.
            if (kind < 1 || kind > 4) {
                tags_.fault("a hatch edge of an unknown kind " + std::to_string(kind));
                return;
            }
            HatchEdge& edge = path.edges.emplace_back();
            edge.kind = static_cast<HatchEdgeKind>(kind);
            if (edge.kind == HatchEdgeKind::Spline) {
                // The edge records where its spline lies in the path's spline list, and the codes
                // that follow fill that spline.
                edge.spline = static_cast<std::uint32_t>(path.splines.size());
                path.splines.emplace_back();
            }
            return;
        }
        if (path.edges.empty()) return;
        HatchEdge& edge = path.edges.back();
        switch (edge.kind) {
            case HatchEdgeKind::Line: coordinate(code, 10, edge.start) || coordinate(code, 11, edge.end); return;
            case HatchEdgeKind::Arc:
            case HatchEdgeKind::Ellipse:
                switch (code) {
                    case 40: edge.radius = real(); return;
                    case 50: edge.start_angle = real(); return;
                    case 51: edge.end_angle = real(); return;
                    case 73: edge.counterclockwise = flag(); return;
                }
                // For an ellipse, 11 and 21 give the major axis's end and 40 the minor-to-major
                // ratio, stored in radius.
                coordinate(code, 10, edge.centre) || coordinate(code, 11, edge.major_axis);
                return;
            case HatchEdgeKind::Spline: {
                SplineCurve& spline = path.splines.back();
                switch (code) {
                    case 94: spline.degree = small(); return;
                    case 73: spline.rational = flag(); return;
                    case 74: spline.periodic = flag(); return;
                    case 40: spline.knots.push_back(real()); return;
                    case 42: spline.weights.push_back(real()); return;
                }
                spline_point(code, spline);
                return;
            }
        }
    });
    keep(list, EntityKind::Hatch, drawing_.store.hatches, std::move(hatch), in_block);
}

// Serves TEXT, ATTDEF and ATTRIB. `attribute` decides whether the tag, flags and vertical
// alignment are read from 2, 70 and 74, or the vertical alignment from 73.
Text DrawingReader::read_text(bool attribute) {
    Text text;
    entity(text.properties, [&](int code) {
        switch (code) {
            case 1: text.text = kept(); return;
            case 7: text.style = style(tag_.text); return;
            case 40: text.height = real(); return;
            case 41: text.width_factor = real(); return;
            case 50: text.rotation = real(); return;
            case 51: text.oblique = real(); return;
            case 71: text.generation = small(); return;
            case 72: text.horizontal = small(); return;
        }
        if (attribute) {
            // An attribute keeps its vertical alignment in 74; 73 is a field length.
            if (code == 2) text.tag = kept();
            if (code == 70) text.attribute_flags = small();
            if (code == 74) text.vertical = small();
        } else if (code == 73) {
            text.vertical = small();
        }
        // Code 11 is the second alignment point. Seeing any of its coordinates marks it present.
        if (coordinate(code, 11, text.alignment)) text.has_alignment = true;
        coordinate(code, 10, text.position);
    });
    return text;
}

void DrawingReader::read_mtext(EntityList& list, bool in_block) {
    MText mtext;
    // Code 75 opens the column data. After it, every 50 is a column height, not the rotation.
    bool columns = false;  // column data follow, whose 50s are column heights
    entity(mtext.properties, [&](int code) {
        switch (code) {
            case 1:
            // The 3 chunks and the final 1 are appended in the order they come, which rebuilds the
            // full text.
            case 3: mtext.text += kept(); return;
            case 7: mtext.style = style(tag_.text); return;
            case 40: mtext.height = real(); return;
            case 41: mtext.width = real(); return;
            case 44: mtext.line_spacing = real(); return;
            case 50:
                if (!columns) mtext.rotation = real();
                return;
            case 71: mtext.attachment = small(); return;
            case 72: mtext.flow = small(); return;
            case 73: mtext.line_spacing_style = small(); return;
            case 75: columns = true; return;
        }
        // Any of 11, 21 or 31 marks has_direction, so x_direction, not rotation, gives the text's
        // direction.
        if (coordinate(code, 11, mtext.x_direction)) mtext.has_direction = true;
        coordinate(code, 10, mtext.position);
    });
    keep(list, EntityKind::MText, drawing_.store.mtexts, std::move(mtext), in_block);
}

// After the INSERT record, each ATTRIB record is read into the insert's attributes until some
// other 0 tag comes. A trailing SEQEND is passed over.
void DrawingReader::read_insert(EntityList& list, bool in_block) {
    Insert insert;
    bool named = false;
    entity(insert.properties, [&](int code) {
        switch (code) {
            case 2:
                insert.block = block(tag_.text);
                named = true;
                return;
            case 41: insert.scale.x = real(); return;
            case 42: insert.scale.y = real(); return;
            case 43: insert.scale.z = real(); return;
            case 50: insert.rotation = real(); return;
            case 70: insert.columns = small(); return;
            case 71: insert.rows = small(); return;
            case 44: insert.column_spacing = real(); return;
            case 45: insert.row_spacing = real(); return;
        }
        coordinate(code, 10, insert.position);
    });
    // An unnamed insert still points at a real Block slot, whose name is the empty string.
    if (!named) insert.block = block("");  // a block of no name, which no section defines
    bool paper_space = paper_space_;
    while (at_zero("ATTRIB")) insert.attributes.push_back(read_text(true));
    if (at_zero("SEQEND")) skip_to_zero();
    // Restores the INSERT's own code 67, which the ATTRIB records reset.
    paper_space_ = paper_space;
    keep(list, EntityKind::Insert, drawing_.store.inserts, std::move(insert), in_block);
}

// The first advance() loads the first tag. Tags outside a SECTION are skipped until EOF.
Result<Drawing> DrawingReader::read() {
    bool any_section = false, ended = false;
    advance();
    while (have_) {
        if (at_zero("EOF")) {
            ended = true;
            break;
        }
        if (!at_zero("SECTION")) {
            advance();
            continue;
        }
        any_section = true;
        std::string section;
        advance();
        // A SECTION with no code 2 leaves the name empty and is skipped like an unknown section.
        if (have_ && tag_.code == 2) {
            section = trimmed(tag_.text);
            advance();
        }
        if (section == "HEADER") {
            read_header();
        } else if (section == "TABLES") {
            read_tables();
        } else if (section == "BLOCKS") {
            read_blocks();
        } else if (section == "ENTITIES") {
            read_entities(drawing_.entities, false);
        } else {
            while (have_ && !at_zero("ENDSEC")) advance();
        }
        // Data that end inside a section are a fault unless the tag reader has already failed, in
        // which case its own fault is kept.
        if (!have_) {
            if (!tags_.failure()) tags_.fault_at_end("the data end inside the " + section + " section");
            break;
        }
        // Moves past ENDSEC to whatever follows the section.
        advance();
    }
    // Each end check runs only while there is no failure yet, so at most one of them is added.
    if (!tags_.failure() && !any_section) tags_.fault_at_end("not a drawing: it has no sections");
    // A file cut between two sections is whole but for its EOF.
    if (!tags_.failure() && !ended) tags_.fault_at_end("the data end before the EOF that ends a drawing");
    if (tags_.failure()) return *tags_.failure();
    // Moving the drawing out avoids copying the stores. The reader is discarded by every caller.
    return std::move(drawing_);
}

}  // namespace

// A new reader is made for each call, so no name indices or layer cache carry over between
// drawings.
Result<Drawing> read_drawing(std::FILE* stream, const std::string& name) { return DrawingReader(stream, name).read(); }

Result<Drawing> read_drawing(const std::string& path) {
    FilePtr file = dos_open_read(path);
    // The message joins the path with the reason the open failed.
    if (!file) return fail(CANT_READ_DRAWING, path + ": " + why_not_opened(path));
    return read_drawing(file.get(), path);
}

Result<Drawing> read_drawing(std::span<const std::uint8_t> bytes, const std::string& name) {
    // Empty input gets the same message a sectionless drawing would, without opening a stream.
    if (bytes.empty()) return fail(CANT_READ_DRAWING, name + ": line 1: not a drawing: it has no sections");
    // fmemopen takes a non-const pointer, so the cast is needed. The "rb" mode opens the bytes for
    // reading only.
    std::FILE* stream = ::fmemopen(const_cast<std::uint8_t*>(bytes.data()), bytes.size(), "rb");
    if (!stream) return fail(CANT_READ_DRAWING, name + ": " + std::strerror(errno));
    Result<Drawing> drawing = read_drawing(stream, name);
    // The stream is closed whatever the result. The Drawing holds its own strings and vectors, so
    // it does not depend on `bytes`.
    std::fclose(stream);
    return drawing;
}

}  // namespace navora
