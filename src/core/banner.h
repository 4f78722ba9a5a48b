// The product's banner line.
#pragma once

namespace navora {

// A line feed, then the product name and version, and a line feed.
const char* banner_text();
void write_banner();  // on standard output

}  // namespace navora
