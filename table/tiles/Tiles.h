#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace table {

// How the consoles lay out the pixels of an 8x8 tile. Planar formats keep
// bit N of a row's eight pixels in one byte, the leftmost pixel in its high
// bit; linear ones keep each pixel's bits together.
enum class TileFormat {
    OneBpp,      // "1bpp": a byte a row
    Nes,         // "nes": 2 bits; plane 0's eight rows, then plane 1's
    GameBoy,     // "gb": 2 bits; planes 0 and 1 interleaved row by row (also SNES 2bpp)
    Snes4,       // "snes4": 4 bits; planes 0-1 as "gb", then planes 2-3 likewise
    Gba4,        // "gba4": 4 bits, linear, the low nibble is the left pixel
    MegaDrive4,  // "md4": 4 bits, linear, the high nibble is the left pixel
    EightBpp,    // "8bpp": a byte a pixel
};

struct TileFormatInfo
{
    TileFormat format;
    std::string_view name;
    int bitsPerPixel;
};

// Every format, in the order they are offered.
const std::vector<TileFormatInfo> &TileFormats();
std::optional<TileFormat> TileFormatNamed(std::string_view name);
const TileFormatInfo &TileFormatOf(TileFormat format);
// Bytes one 8x8 tile takes: 8 bytes a bit of depth.
inline int TileBytes(TileFormat format) { return 8 * TileFormatOf(format).bitsPerPixel; }
inline int ColourCount(TileFormat format) { return 1 << TileFormatOf(format).bitsPerPixel; }

// The tile's 64 pixels (colour numbers) from its TileBytes(format) bytes,
// written row by row into `pixels`, `stride` apart.
void DecodeTile(TileFormat format, const std::uint8_t *bytes, std::uint8_t *pixels, int stride);
// The reverse: the bytes that decode to those pixels (colour numbers above
// the format's depth lose their high bits).
void EncodeTile(TileFormat format, const std::uint8_t *pixels, int stride, std::uint8_t *bytes);

// A glyph is one tile or a block of them, in rows order (left to right,
// then down) or columns order (down, then right, as the NES's 8x16 sprites).
enum class TileOrder { Rows, Columns };

struct GlyphLayout
{
    TileFormat format = TileFormat::OneBpp;
    int width = 8;    // pixels, a multiple of 8
    int height = 8;
    TileOrder order = TileOrder::Rows;

    int tilesAcross() const { return width / 8; }
    int tilesDown() const { return height / 8; }
    std::size_t bytes() const { return std::size_t(tilesAcross()) * tilesDown() * TileBytes(format); }
    // Sizes from 8 to MaxSide pixels a side, in steps of 8.
    bool valid() const;
    static constexpr int MaxSide = 64;
};

// A glyph's colour numbers, row by row.
struct GlyphBitmap
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    std::uint8_t at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
    friend bool operator==(const GlyphBitmap &, const GlyphBitmap &) = default;
};

// How many whole glyphs lie in `size` bytes from `offset` (0 past the end).
std::size_t GlyphCount(std::size_t size, std::size_t offset, const GlyphLayout &layout);
// Glyph `index` from `offset`: its bytes must lie within `bytes`
// (index < GlyphCount), else the answer is empty.
GlyphBitmap DecodeGlyph(std::string_view bytes, std::size_t offset, std::size_t index, const GlyphLayout &layout);
// Up to `count` glyphs from `offset`: as many whole ones as there are.
std::vector<GlyphBitmap> DecodeGlyphs(std::string_view bytes, std::size_t offset, std::size_t count,
                                      const GlyphLayout &layout);
// The bytes of `glyph` (of the layout's size) in the layout's format.
std::string EncodeGlyph(const GlyphBitmap &glyph, const GlyphLayout &layout);

} // namespace table
