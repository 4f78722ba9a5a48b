// The 256 colours of a drawing's colour index as red, green and blue, and the
// nearest index for a true colour.
#pragma once

#include <cstdint>

namespace navora {

// 0xRRGGBB of colour index `index` (0 is black).
std::uint32_t aci_rgb(std::uint8_t index);

// The index from 1 to 255 whose colour lies nearest to 0xRRGGBB.
std::uint8_t nearest_aci(std::uint32_t rgb);

}  // namespace navora
