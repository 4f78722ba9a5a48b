// The slide text form: a slide as lines of text, to read, diff, edit by hand
// and write from scripts, and to turn back into the very same bytes.
//
// A header block, then one line per record, every value in the units of the
// file (pixels, and the raw offsets of the short vector records):
//
//     form new                  # new or old: the header form
//     level 2                   # the level byte (1 for the old form)
//     byte-order little         # little or big (the old form is always little)
//     high-x 639                # the largest x and y of the screen
//     high-y 479
//     aspect 1.3333333          # width ÷ height of the screen
//     hardware-fill 2
//
//     colour 7
//     vector 40 40 600 40       # from x, from y, to x, to y
//     offset-vector 0 60 80 60  # from and to as offsets from the last point
//     common-endpoint 60 0      # from the last point to the last point + (dx, dy)
//     fill-start 3              # a fill of 3 vertices
//       fill-vertex 100 260
//       fill-vertex 320 420
//       fill-vertex 540 260
//     fill-end 540 -260         # the fill's end record, when it has one
//     end
//
// Words are separated by spaces; `#` starts a comment; blank lines do not
// count. `form` comes first; the other header lines may be left out: level 2
// (new) or 1 (old), little-endian, aspect high-x ÷ high-y, hardware fill 0.
// Records follow the header, up to `end`.
//
// What a slide holds beyond these is kept too, so that every slide comes back
// byte for byte:
//   type N                      the type byte, when it is not 86
//   identification HH ... (17)  the first 17 bytes, when they are not the usual ones
//   test-number HH HH           the byte-order bytes of the new form, when unusual
//   filler N                    the old form's last header byte, when not 0
//   aspect-bits HHHHHHHHHHHHHHHH  an old-form aspect no decimal gives back
//   fill-start N Y              a fill start record whose y is not 0
//   bytes HH HH ...             bytes as they stand in the file: a record with an
//                               unusual unused byte, a damaged or cut-off record,
//                               and whatever follows the end record
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace navora {

// The text of a slide's bytes (a whole file or one library entry's bytes).
// Fails with DAMAGED_SLIDE quoting `name` when the bytes hold no whole header.
Result<std::string> slide_to_text(std::span<const std::uint8_t> slide, std::string_view name);

// The slide bytes a text describes. Fails with CANT_READ_SLIDE_TEXT quoting
// "NAME: line N: what is wrong".
Result<std::vector<std::uint8_t>> slide_from_text(std::string_view text, std::string_view name);

}  // namespace navora
