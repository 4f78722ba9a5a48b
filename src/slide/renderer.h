// The slide renderer: draws one slide, record by record, onto the open graphics
// screen in a view that a zoom mode gives.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace navora {

// Slide coordinates to screen pixels.
struct View {
    std::int16_t origin_x = 0;  // pixels subtracted from the scaled x
    std::int16_t origin_y = 0;  // pixels subtracted from the scaled y
    double scale = 1;           // 1 shows the whole slide on the whole screen
    friend bool operator==(const View&, const View&) = default;
};

enum class Rendered : std::uint8_t {
    Drawn,        // drawn whole, or up to where it was stopped
    Damaged,      // a header cut short, or a slide or screen of no width or height
    InvalidZoom,  // checked after the header
};

// What the drawing asks its caller before every record: whether to stop there.
// It refers to a callable of the caller's (a lambda), which must outlive it;
// asking costs one plain call, as the question is asked a million times.
class StopCheck {
   public:
    template <class Ask>
    explicit StopCheck(Ask& ask)
        : context_(&ask), ask_([](void* context) { return (*static_cast<Ask*>(context))(); }) {}
    bool operator()() const { return ask_(context_); }

   private:
    void* context_;
    bool (*ask_)(void*);
};

// Draws the slide that starts at the stream's position at a zoom mode (its
// first character; empty or "-" is the whole screen, "5" keeps `view`).
// `view` is the view before the drawing and becomes the view of the drawing;
// nothing is drawn and it is left as it was unless the result is Drawn. A
// `stop` that says yes ends the drawing before that record.
Rendered render_slide(std::FILE* stream, std::string_view zoom, View& view, StopCheck stop);

}  // namespace navora
