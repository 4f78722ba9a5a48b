/*
 * Prepares what every pin band reads and drives the bands of a page. run_pin_bands builds one
 * PinPage, places its Pins for each band and passes the page to the sender. The DotMap splits a
 * line into stretches that share one line offset, with dots beyond the region at -1 at its ends.
 * Columns can then be made once for each stretch and looked up once for each dot.
 */
#include "print/pin_bands.h"

#include <algorithm>

namespace navora::raster {
namespace {

// Calls visit(first dot, end dot, line offset) for the stretches of a line of
// `count` dots: those beyond the region at offset -1, then each run.
template <typename Visit>
void for_each_run(const LineTable& line, int count, Visit visit) {
    // runs[r + 1] is read for every run counted, so the table must hold an entry past the last
    // one; with no runs the whole line is one stretch at -1.
    const std::size_t runs = line.runs_before(count);
    int at = 0;
    if (runs > 0 && line.runs[0].from > 0) visit(0, std::min(line.runs[0].from, count), -1);
    for (std::size_t r = 0; r < runs; ++r) {
        at = std::min(line.runs[r + 1].from, count);
        visit(line.runs[r].from, at, line.runs[r].offset);
    }
    if (at < count) visit(at, count, -1);
}

}  // namespace

void DotMap::cover(const LineTable& line) {
    const auto count = static_cast<int>(line.offsets.size());
    // A line whose dot count matches the last cover keeps its map, so stretches are rebuilt only
    // when the count changes.
    if (count == static_cast<int>(stretch_of.size())) return;
    stretches.clear();
    stretch_of.assign(static_cast<std::size_t>(count), 0);
    for_each_run(line, count, [&](int from, int to, int offset) {
        const auto index = static_cast<std::uint32_t>(stretches.size());
        stretches.push_back({from, to, offset});
        for (int i = from; i < to; ++i) stretch_of[static_cast<std::size_t>(i)] = index;
    });
    const std::size_t runs = stretches.size();
    offsets.resize(runs);
    for (std::size_t r = 0; r < runs; ++r) offsets[r] = stretches[r].offset;
    consecutive = runs > 0 && offsets[0] >= 0;
    // Offsets 10, 11, 12 are consecutive; 10, 12 are not, and neither is a line whose first offset
    // is -1.
    for (std::size_t r = 1; r < runs && consecutive; ++r) consecutive = offsets[r] == offsets[r - 1] + 1;
    inside_from = 0;
    inside_to = runs;
    while (inside_from < runs && offsets[inside_from] < 0) ++inside_from;
    while (inside_to > inside_from && offsets[inside_to - 1] < 0) --inside_to;
}

Pins::Pins(int bits_per_byte, int height)
    : bits(bits_per_byte), base(static_cast<std::size_t>(height)), masks(static_cast<std::size_t>(height)) {
    // With 8 bits a byte, pin 0 takes 0x80 and pin 9 takes 0x40, so each byte's first pin is its
    // highest bit.
    for (int k = 0; k < height; ++k) masks[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(1u << (bits - 1 - k % bits));
}

void Pins::place(const PrinterDriver& d, const Picture& picture, const Layout& layout, int r0) {
    along_row = layout.turn != Turn::Portrait;
    for (std::size_t k = 0; k < base.size(); ++k) {
        int pin = pin_screen(d, layout, r0 + layout.band_sign * static_cast<int>(k));
        base[k] = pin == CLEAR_PIN ? CLEAR : band_offset(picture, layout, pin);
    }
}

int Pins::neighbour_step(std::size_t first) const {
    for (int step : {1, -1}) {
        bool neighbours = base[first] >= 0;
        // Bases 40..47 give +1 and 47..40 give -1; any negative base gives 0.
        for (std::size_t k = first + 1; k < first + 8 && neighbours; ++k) neighbours = base[k] >= 0 && base[k] == base[k - 1] + step;
        if (neighbours) return step;
    }
    return 0;
}

PinPage::PinPage(PrinterDriver& driver, const Layout& band_layout)
    : d(driver),
      layout(band_layout),
      picture(driver.screen, driver.x0, driver.y0, driver.x1, driver.y1),
      data(driver),
      line(driver, picture, layout),
      pins(driver.record.bits_per_byte, driver.record.band_height) {}

bool run_pin_bands(PrinterDriver& d, PinBandSender& sender) {
    const Layout layout = layout_for(d, turn_of(d.orientation));
    const int height = d.record.band_height;
    // A span of 100 with 24 pins gives 5 bands.
    d.bands = layout.band_span / height + 1;
    d.band = 1;
    d.step = step_of(d, height);
    output_byte(d, CR);
    if (!send_control_string(d, GRAPHICS_START)) return false;

    PinPage page(d, layout);
    page.line.upto(dots_to(layout, layout.line_last));
    for (int n = 0; n < d.bands; ++n) {
        const int r0 = layout.band_first + layout.band_sign * n * height;
        page.pins.place(d, page.picture, layout, r0);
        const BandEnd end = sender.send_band(page, r0);
        // A failed band returns without sending the graphics end, while an abort still sends it.
        if (end == BandEnd::Fail) return false;
        if (end == BandEnd::Abort) break;
    }
    return send_control_string(d, GRAPHICS_END);
}

}  // namespace navora::raster
