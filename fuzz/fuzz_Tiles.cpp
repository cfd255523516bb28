// The tile decoder on any bytes, in any format, glyph size, order and
// offset: every glyph it gives lies within the bytes, has colours within
// the format's depth, and encodes back to exactly the bytes it came from
// (each bit of a tile is one pixel's bit, so decoding loses nothing).

#include "tiles/Tiles.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 4)
        return 0;
    table::GlyphLayout layout;
    layout.format = table::TileFormats()[data[0] % table::TileFormats().size()].format;
    layout.width = 8 * (1 + data[1] % 9);    // one past the largest, to reach the refusal
    layout.height = 8 * (1 + (data[1] >> 4) % 9);
    layout.order = data[2] & 1 ? table::TileOrder::Columns : table::TileOrder::Rows;
    const std::size_t offset = data[3];
    const std::size_t count = data[2] >> 1;
    const std::string_view bytes(reinterpret_cast<const char *>(data) + 4, size - 4);

    const auto glyphs = table::DecodeGlyphs(bytes, offset, count, layout);
    if (!layout.valid() && !glyphs.empty())
        std::abort();
    if (glyphs.size() > count || (offset + glyphs.size() * layout.bytes()) > std::max(bytes.size(), offset))
        std::abort();
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const table::GlyphBitmap &glyph = glyphs[i];
        if (glyph.width != layout.width || glyph.height != layout.height)
            std::abort();
        for (std::uint8_t p : glyph.pixels)
            if (p >= table::ColourCount(layout.format))
                std::abort();
        if (table::EncodeGlyph(glyph, layout) != bytes.substr(offset + i * layout.bytes(), layout.bytes()))
            std::abort();
    }
    return 0;
}
