#include "view/Legend_Text.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#if A2M_HAVE_STB
#include <stb_easy_font.h>
#endif

namespace a2m {

#if A2M_HAVE_STB

namespace {

std::string printable(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
    return out;
}

}  // namespace

int text_width(std::string_view text, int scale) {
    std::string line = printable(text);
    return stb_easy_font_width(line.data()) * scale;
}

void draw_text(Image& image, int x, int y, std::string_view text, int scale, Rgb colour, int clip_right) {
    std::string line = printable(text);
    // About 270 bytes of vertices per character.
    std::vector<char> vertices(line.size() * 300 + 1024);
    const int quads = stb_easy_font_print(0, 0, line.data(), nullptr, vertices.data(), static_cast<int>(vertices.size()));
    for (int q = 0; q < quads; ++q) {
        // Four vertices of 16 bytes (x, y, z as floats, a colour); the first
        // is the block's top left corner, the third its bottom right one.
        float corner[2][2];
        std::memcpy(corner[0], vertices.data() + q * 64, sizeof corner[0]);
        std::memcpy(corner[1], vertices.data() + q * 64 + 32, sizeof corner[1]);
        const int x0 = x + static_cast<int>(corner[0][0] * static_cast<float>(scale));
        const int y0 = y + static_cast<int>(corner[0][1] * static_cast<float>(scale));
        const int x1 = std::min(clip_right, x + static_cast<int>(corner[1][0] * static_cast<float>(scale)));
        const int y1 = y + static_cast<int>(corner[1][1] * static_cast<float>(scale));
        image.fill_rect(x0, y0, x1, y1, colour);
    }
}

#else

// A build without the font draws no text.
int text_width(std::string_view, int) { return 0; }
void draw_text(Image&, int, int, std::string_view, int, Rgb, int) {}

#endif

}  // namespace a2m
