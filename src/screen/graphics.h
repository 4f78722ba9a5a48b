// The graphics adapter and its drawing library: one indexed framebuffer of the
// adapter's size, drawn with the classic integer rasterisation of PC graphics
// libraries (end points included, polygon edges drawn), and shown by the
// presenter of the chosen display (window, terminal or headless).
//
// Coordinates are screen pixels, y downwards, relative to the current viewport.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace navora {

// ---- adapters, drivers and modes ----------------------------------------------

enum class Adapter : std::uint8_t { None, Cga, Ega, Vga, Hercules, Ibm8514 };

// The adapter this machine has (NAVORA_ADAPTER: vga (default), ega, cga,
// hercules, 8514, none).
Adapter installed_adapter();

// Driver numbers and mode numbers as the DOS graphics library numbers them.
constexpr int DETECT = 0;
constexpr int CGA_DRIVER = 1;
constexpr int EGA_DRIVER = 3;
constexpr int IBM8514_DRIVER = 6;
constexpr int HERCULES_DRIVER = 7;
constexpr int VGA_DRIVER = 9;

constexpr int CGA_HI = 4;        // 640 x 200, 2 colours
constexpr int EGA_HI = 1;        // 640 x 350, 16 colours
constexpr int VGA_HI = 2;        // 640 x 480, 16 colours
constexpr int HERCULES_HI = 0;   // 720 x 348, 2 colours
constexpr int IBM8514_LO = 0;    // 640 x 480, 256 colours
constexpr int IBM8514_HI = 1;    // 1024 x 768, 256 colours

// Graphics results (graph_result).
constexpr int GR_OK = 0;
constexpr int GR_NOT_DETECTED = -2;
constexpr int GR_INVALID_DRIVER = -4;
constexpr int GR_INVALID_MODE = -10;

// Links a driver into the program; gives a negative result for an unknown one.
int register_graphics_driver(int driver);

// Opens the graphics screen: DETECT picks the installed adapter's best mode,
// IBM8514_DRIVER asks for an 8514 mode. The screen is cleared, colours and
// styles are the defaults, the drawing colour is the largest colour. Gives the
// result, which graph_result() also reports.
int init_graph(int driver, int mode);
int graph_result();  // the last result; reading it resets it to GR_OK
void close_graph();  // the text screen comes back; harmless when closed
bool graphics_is_open();

int get_driver();
int get_graph_mode();
int get_max_x();
int get_max_y();
int get_max_color();
void get_aspect_ratio(int& x_aspect, int& y_aspect);  // y_aspect is 10000

// ---- drawing state -------------------------------------------------------------

constexpr int EMPTY_FILL = 0;  // the background colour
constexpr int SOLID_FILL = 1;
constexpr int USER_FILL = 12;  // the pattern of set_fill_pattern

constexpr int SOLID_LINE = 0;
constexpr int DOTTED_LINE = 1;
constexpr int CENTER_LINE = 2;
constexpr int DASHED_LINE = 3;
constexpr int USERBIT_LINE = 4;
constexpr int NORM_WIDTH = 1;
constexpr int THICK_WIDTH = 3;

// Write modes of lines (set_write_mode) and image operations (put_image).
constexpr int COPY_PUT = 0;
constexpr int XOR_PUT = 1;
constexpr int OR_PUT = 2;
constexpr int AND_PUT = 3;
constexpr int NOT_PUT = 4;

struct LineSettings {
    int style = SOLID_LINE;
    std::uint16_t pattern = 0xFFFF;
    int thickness = NORM_WIDTH;
};

struct FillSettings {
    int pattern = SOLID_FILL;
    int colour = 0;
};

struct ViewportSettings {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool clip = true;
};

void set_color(int colour);
int get_color();
void set_fill_style(int pattern, int colour);
void set_fill_pattern(const std::uint8_t rows[8], int colour);  // USER_FILL
FillSettings get_fill_settings();
void set_bk_color(int colour);  // the colour that pixel value 0 shows
int get_bk_color();
void set_line_style(int style, std::uint16_t pattern, int thickness);
LineSettings get_line_settings();
void set_write_mode(int mode);  // COPY_PUT or XOR_PUT; lines and rectangles only
int get_write_mode();

void set_viewport(int left, int top, int right, int bottom, bool clip);
ViewportSettings get_viewport_settings();

// ---- drawing -------------------------------------------------------------------

struct GraphPoint {
    int x = 0;
    int y = 0;
};

void move_to(int x, int y);
int get_x();
int get_y();
void line(int x1, int y1, int x2, int y2);  // the current position does not move
void line_to(int x, int y);                  // from the current position, which moves
void rectangle(int left, int top, int right, int bottom);
// Fills the polygon with the fill style and draws its edges in the drawing
// colour and line style; the first point is joined to the last.
void fill_poly(int count, const GraphPoint* points);
void bar(int left, int top, int right, int bottom);  // filled, no edges
void clear_device();    // the whole screen to colour 0; viewport reset; position (0, 0)
void clear_viewport();  // the viewport to colour 0; position (0, 0)
void put_pixel(int x, int y, int colour);

// Text in the 8 x 8 font, PC character set, top-left corner at (x, y); only the
// set dots of a character are drawn.
void out_text_xy(int x, int y, std::string_view text);
void out_text(std::string_view text);  // at the current position, which moves on
int text_width(std::string_view text);
int text_height(std::string_view text);

// ---- images --------------------------------------------------------------------

struct SavedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// Bytes the DOS library would need to save the rectangle; 0xFFFF when that is
// 64 KB or more (too big to save).
unsigned image_size(int left, int top, int right, int bottom);
void get_image(int left, int top, int right, int bottom, SavedImage& image);
void put_image(int left, int top, const SavedImage& image, int operation);

// ---- the framebuffer -----------------------------------------------------------

struct GraphicsScreen {
    bool open = false;
    Adapter adapter = Adapter::None;
    int driver = 0;
    int mode = 0;
    int width = 0;
    int height = 0;
    int max_colour = 0;
    std::vector<std::uint8_t> pixels;         // width x height palette numbers
    std::array<std::uint32_t, 256> palette{};  // 0xRRGGBB of each palette number
    std::uint64_t changes = 0;                 // grows with every drawing operation
    // The viewport, in absolute pixels, for the pixel query below.
    int view_left = 0, view_top = 0, view_right = 0, view_bottom = 0;
};
extern GraphicsScreen graphics_screen;

// The colour of a pixel, relative to the viewport; 0 outside the screen.
inline int get_pixel(int x, int y) {
    const GraphicsScreen& s = graphics_screen;
    int ax = x + s.view_left;
    int ay = y + s.view_top;
    if (ax < 0 || ay < 0 || ax >= s.width || ay >= s.height) return 0;
    return s.pixels[static_cast<std::size_t>(ay) * static_cast<std::size_t>(s.width) + static_cast<std::size_t>(ax)];
}

// The shown colour of a palette number, as 0xRRGGBB (the background colour for 0).
std::uint32_t shown_colour(int palette_number);

// The 16 colours of the PC palette, 0xRRGGBB.
extern const std::array<std::uint32_t, 16> PC_COLOURS;

}  // namespace navora
