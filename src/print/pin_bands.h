// The pin engines' bands: a band is a row of dot columns, one pin of the head
// a dot of each column, sent column after column. What the column engine and
// the colour-pass engine share: where each pin reads the picture, the stretches
// of a line that print one screen pixel, and the loop over the bands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "print/raster_page.h"

namespace navora::raster {

// Dots [from, to) of a line that print one screen pixel, at line offset
// `offset` (-1: beyond the region).
struct Stretch {
    int from, to, offset;
};

// The stretches of a whole line as its table stands, and the stretch of each
// dot: made once a page, so that a band is its columns and a look-up a dot.
struct DotMap {
    std::vector<Stretch> stretches;
    std::vector<std::uint32_t> stretch_of;
    std::vector<int> offsets;  // of the stretches
    // Whether the offsets follow each other (a portrait line crossing every
    // column); the stretches inside the region are those from inside_from to
    // inside_to, since only the ends of a line lie beyond it.
    bool consecutive = false;
    std::size_t inside_from = 0, inside_to = 0;

    void cover(const LineTable& line);
};

// The pins of a band: where each reads the picture, and those beyond the
// region, which print nothing. The data bytes of a column are made once for
// each screen pixel the line crosses (a run of printer columns), and once for
// the columns beyond the region.
struct Pins {
    static constexpr int CLEAR = -2;
    int bits;               // dots a data byte
    std::vector<int> base;  // CLEAR, -1 (colour 0), or the pin's offset on the band axis
    std::vector<std::uint8_t> masks;  // the bit of each pin in its data byte
    bool along_row = false;           // the pins' offsets are columns of one row (landscape)

    Pins(int bits_per_byte, int height);
    // The pins of the band whose first pin is at printer coordinate r0 on the band axis.
    void place(const PrinterDriver& d, const Picture& picture, const Layout& layout, int r0);
    // +1 or -1 when pins first..first+7 read neighbouring pixels of the
    // picture, the first pin the leftmost or the rightmost; 0 otherwise.
    int neighbour_step(std::size_t first) const;
};

// What the bands of a page read.
struct PinPage {
    PrinterDriver& d;
    const Layout layout;
    const Picture picture;
    const DataBytes data;
    LineTable line;
    Pins pins;
    DotMap map;
    PinPage(PrinterDriver& driver, const Layout& band_layout);
};

// An engine's bands: makes and sends the band whose first pin is at printer
// coordinate r0 on the band axis, the pins placed.
class PinBandSender {
   public:
    virtual BandEnd send_band(PinPage& page, int r0) = 0;

   protected:
    ~PinBandSender() = default;
};

// The page of a pin engine: the graphics start, every band through `sender`
// (the progress callback may end them early), the graphics end.
bool run_pin_bands(PrinterDriver& d, PinBandSender& sender);

}  // namespace navora::raster
