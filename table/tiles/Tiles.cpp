/*
 * Converts console tile graphics between packed bytes and one colour number per pixel, in both
 * directions. A table of formats gives each one's depth, from which tile and glyph sizes follow.
 * Glyph functions split a glyph into its 8x8 tiles, find each tile's first pixel from the layout's
 * order, and hand the tile to the tile functions with the glyph's width as stride. Decoding checks
 * the layout and bounds through the glyph count; encoding relies on the caller for both.
 */
#include "tiles/Tiles.h"

#include <algorithm>

namespace table {

const std::vector<TileFormatInfo> &TileFormats()
{
    // The entries must stand in the order of the TileFormat enumerators, because TileFormatOf()
    // uses the enumerator's value as an index. The vector is static, so references into it stay
    // good after the call.
    static const std::vector<TileFormatInfo> formats = {
        {TileFormat::OneBpp, "1bpp", 1},     {TileFormat::Nes, "nes", 2},
        {TileFormat::GameBoy, "gb", 2},      {TileFormat::Snes4, "snes4", 4},
        {TileFormat::Gba4, "gba4", 4},       {TileFormat::MegaDrive4, "md4", 4},
        {TileFormat::EightBpp, "8bpp", 8},
    };
    return formats;
}

std::optional<TileFormat> TileFormatNamed(std::string_view name)
{
    for (const TileFormatInfo &info : TileFormats())
        if (info.name == name)
            return info.format;
    return std::nullopt;
}

const TileFormatInfo &TileFormatOf(TileFormat format)
{
    return TileFormats()[std::size_t(format)];
}

namespace {

// Where bit `plane` of row `row` lies in a planar tile.
int planeByte(TileFormat format, int plane, int row)
{
    switch (format) {
    case TileFormat::Nes:
        return plane * 8 + row;
    case TileFormat::Snes4:
        // Planes go in pairs of 16 bytes, interleaved by row within a pair: plane 3 of row 5 is at
        // 1 * 16 + 10 + 1 = 27.
        return (plane / 2) * 16 + row * 2 + plane % 2;
    case TileFormat::OneBpp:
        return row;
    default:   // gb
        return row * 2 + plane;
    }
}

bool planar(TileFormat format)
{
    return format == TileFormat::OneBpp || format == TileFormat::Nes || format == TileFormat::GameBoy
           || format == TileFormat::Snes4;
}

} // namespace

void DecodeTile(TileFormat format, const std::uint8_t *bytes, std::uint8_t *pixels, int stride)
{
    const int depth = TileFormatOf(format).bitsPerPixel;
    for (int y = 0; y < 8; ++y) {
        std::uint8_t *row = pixels + std::size_t(y) * stride;
        if (planar(format)) {
            // The planes are ORed in one by one, so whatever the pixels held before must go first.
            std::fill(row, row + 8, 0);
            for (int plane = 0; plane < depth; ++plane) {
                const std::uint8_t bits = bytes[planeByte(format, plane, y)];
                for (int x = 0; x < 8; ++x)
                    row[x] |= ((bits >> (7 - x)) & 1) << plane;
            }
        } else if (format == TileFormat::EightBpp) {
            std::copy_n(bytes + y * 8, 8, row);
        } else {
            const bool lowFirst = format == TileFormat::Gba4;
            for (int x = 0; x < 8; x += 2) {
                // Two pixels a byte, four bytes a row: 0x21 gives 1 then 2 in gba4, but 2 then 1
                // in md4.
                const std::uint8_t b = bytes[y * 4 + x / 2];
                row[x] = lowFirst ? b & 15 : b >> 4;
                row[x + 1] = lowFirst ? b >> 4 : b & 15;
            }
        }
    }
}

void EncodeTile(TileFormat format, const std::uint8_t *pixels, int stride, std::uint8_t *bytes)
{
    const int depth = TileFormatOf(format).bitsPerPixel;
    std::fill(bytes, bytes + TileBytes(format), 0);
    for (int y = 0; y < 8; ++y) {
        const std::uint8_t *row = pixels + std::size_t(y) * stride;
        if (planar(format)) {
            for (int plane = 0; plane < depth; ++plane)
                for (int x = 0; x < 8; ++x)
                    bytes[planeByte(format, plane, y)] |= ((row[x] >> plane) & 1) << (7 - x);
        } else if (format == TileFormat::EightBpp) {
            std::copy_n(row, 8, bytes + y * 8);
        } else {
            const bool lowFirst = format == TileFormat::Gba4;
            for (int x = 0; x < 8; x += 2) {
                // Without the mask a colour above 15 would spill into its neighbour's nibble.
                const int left = row[x] & 15, right = row[x + 1] & 15;
                bytes[y * 4 + x / 2] = std::uint8_t(lowFirst ? left | right << 4 : left << 4 | right);
            }
        }
    }
}

bool GlyphLayout::valid() const
{
    return width >= 8 && height >= 8 && width <= MaxSide && height <= MaxSide && width % 8 == 0
           && height % 8 == 0 && std::size_t(format) < TileFormats().size();
}

std::size_t GlyphCount(std::size_t size, std::size_t offset, const GlyphLayout &layout)
{
    // The layout is tested first, since bytes() looks its format up in the table. An offset at or
    // past the end would wrap the subtraction. The division drops a partial glyph: 90 bytes left
    // at 16 a glyph make 5.
    return !layout.valid() || offset >= size ? 0 : (size - offset) / layout.bytes();
}

namespace {

// The pixel where tile `tile` of a glyph starts.
std::size_t tileOrigin(const GlyphLayout &layout, int tile)
{
    // In a 16x16 glyph, tile 1 starts at pixel 8 in rows order (across 1, down 0), and at 128 in
    // columns order (across 0, down 1: 8 rows of 16).
    const bool rows = layout.order == TileOrder::Rows;
    const int across = rows ? tile % layout.tilesAcross() : tile / layout.tilesDown();
    const int down = rows ? tile / layout.tilesAcross() : tile % layout.tilesDown();
    return std::size_t(down) * 8 * layout.width + across * 8;
}

} // namespace

GlyphBitmap DecodeGlyph(std::string_view bytes, std::size_t offset, std::size_t index, const GlyphLayout &layout)
{
    // An invalid layout or offset counts 0 glyphs, so this one test covers them too.
    if (index >= GlyphCount(bytes.size(), offset, layout))
        return {};
    GlyphBitmap glyph{layout.width, layout.height, std::vector<std::uint8_t>(std::size_t(layout.width) * layout.height)};
    const auto *start = reinterpret_cast<const std::uint8_t *>(bytes.data()) + offset + index * layout.bytes();
    const int tiles = layout.tilesAcross() * layout.tilesDown();
    for (int tile = 0; tile < tiles; ++tile)
        DecodeTile(layout.format, start + std::size_t(tile) * TileBytes(layout.format),
                   glyph.pixels.data() + tileOrigin(layout, tile), layout.width);
    return glyph;
}

std::vector<GlyphBitmap> DecodeGlyphs(std::string_view bytes, std::size_t offset, std::size_t count,
                                      const GlyphLayout &layout)
{
    // Cut down before reserve(), so a huge count allocates no more than the bytes can fill.
    count = std::min(count, GlyphCount(bytes.size(), offset, layout));
    std::vector<GlyphBitmap> glyphs;
    glyphs.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        glyphs.push_back(DecodeGlyph(bytes, offset, i, layout));
    return glyphs;
}

std::string EncodeGlyph(const GlyphBitmap &glyph, const GlyphLayout &layout)
{
    // The pixels are read by the layout's width and height, not the glyph's own, so the two must
    // agree.
    std::string bytes(layout.bytes(), '\0');
    const int tiles = layout.tilesAcross() * layout.tilesDown();
    for (int tile = 0; tile < tiles; ++tile)
        EncodeTile(layout.format, glyph.pixels.data() + tileOrigin(layout, tile), layout.width,
                   reinterpret_cast<std::uint8_t *>(bytes.data()) + std::size_t(tile) * TileBytes(layout.format));
    return bytes;
}

} // namespace table
