#include "plotting/text_strokes.h"

namespace navora {

// No stroke font is built in yet: every text is left out (and counted as left out).
bool stroke_text(const TextPlacement&, const StrokeSink&) { return false; }

}  // namespace navora
