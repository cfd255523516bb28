// Tiles decoded in each console's layout, against bitmaps worked out by hand
// from the consoles' public descriptions (the two tiles of the WonderSwan's
// tile data page: a 2-bit one, and a 4-bit one with every colour), and
// glyphs put together from several tiles.

#include "tiles/Tiles.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace table;

namespace {

// Separators are skipped only between pairs, so "017C" gives the bytes 01 and 7C, and "|" can mark
// the halves of a tile without adding a byte.
std::string bytesOf(std::string_view hex)
{
    std::string bytes;
    for (std::size_t i = 0; i < hex.size();) {
        if (hex[i] == ' ' || hex[i] == '|') {
            ++i;
            continue;
        }
        bytes += char(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
        i += 2;
    }
    return bytes;
}

// Rows of hex digits, '.' for colour 0.
std::vector<std::uint8_t> pixelsOf(std::string_view rows)
{
    // A digit stands for its own colour number, so 'A' is colour 10, and the spaces between rows
    // add nothing.
    std::vector<std::uint8_t> pixels;
    for (char c : rows)
        if (c != ' ')
            pixels.push_back(c == '.' ? 0 : std::uint8_t(std::stoi(std::string(1, c), nullptr, 16)));
    return pixels;
}

// Eight rows of eight pixels, shared by the gb and nes cases: the same picture must come out of
// two different byte orders.
constexpr std::string_view TwoBit = ".22222.1 222222.1 22...... 22.33... 22.33... 22...... ........ 11......";
constexpr std::string_view FourBit = ".123.124 4567.124 89AB.124 CDEF.124 .....124 11111248 2222248. 444448..";

struct TileCase
{
    const char *name;
    TileFormat format;
    std::string_view bytes;
    std::string_view pixels;
};

// The first row shows how the layouts differ. For ".22222.1" gb puts the low and high bits of a
// row side by side, 01 7C, while nes keeps all eight low bytes first, so 7C comes eight bytes
// after 01. For ".123.124" gba4 has the left pixel in the low half of a byte, 10 32 10 42, and md4
// in the high half, 01 23 01 24.
const TileCase TileCases[] = {
    {"1bpp", TileFormat::OneBpp, "81 42 24 18 18 24 42 FF", "1......1 .1....1. ..1..1.. ...11... ...11... ..1..1.. .1....1. 11111111"},
    {"gb", TileFormat::GameBoy, "017C 01FC 00C0 18D8 18D8 00C0 0000 C000", TwoBit},
    {"nes", TileFormat::Nes, "01 01 00 18 18 00 00 C0 | 7C FC C0 D8 D8 C0 00 00", TwoBit},
    {"snes4", TileFormat::Snes4,
     "5432 5432 5432 5432 0402 F804 00F8 0000 | 0100 F100 01F0 F1F0 0100 0201 0402 F804", FourBit},
    {"gba4", TileFormat::Gba4, "10321042 54761042 98BA1042 DCFE1042 00001042 11112184 22224208 44448400", FourBit},
    {"md4", TileFormat::MegaDrive4, "01230124 45670124 89AB0124 CDEF0124 00000124 11111248 22222480 44444800",
     FourBit},
    {"8bpp", TileFormat::EightBpp,
     "0001020300010204 0405060700010204 08090A0B00010204 0C0D0E0F00010204 "
     "0000000000010204 0101010101020408 0202020202040800 0404040404080000",
     FourBit},
};

TEST(Tiles, EachFormatDecodesAKnownTileAndEncodesItBack)
{
    for (const TileCase &c : TileCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TileFormatNamed(c.name), c.format);
        const std::string bytes = bytesOf(c.bytes);
        // Stops the test on a mistyped tile, before a wrong length can show up as a confusing
        // difference in pixels.
        ASSERT_EQ(int(bytes.size()), TileBytes(c.format));
        const GlyphLayout layout{c.format};
        const GlyphBitmap glyph = DecodeGlyph(bytes, 0, 0, layout);
        EXPECT_EQ(glyph.pixels, pixelsOf(c.pixels));
        // Encoding must give back the very bytes, which also catches a mistake that decoding alone
        // would hide.
        EXPECT_EQ(EncodeGlyph(glyph, layout), bytes);
    }
    // The start of a known name, "snes4", is not enough to match.
    EXPECT_EQ(TileFormatNamed("snes"), std::nullopt);
}

// Four 1bpp tiles, each with its number's bits in its first row, make a
// 16x16 glyph: rows order puts the second tile on the right, columns order
// below.
TEST(Tiles, GlyphsOfSeveralTilesInRowsOrColumnsOrder)
{
    std::string bytes(2, 'x');   // an offset to start from
    for (int tile = 0; tile < 8; ++tile)
        bytes += std::string(1, char(tile)) + std::string(7, '\0');
    // Reads eight pixels as one binary number, the leftmost as the highest bit: tile 5 has the row
    // .....1.1 and gives 5 back.
    const auto firstRowOfTileAt = [](const GlyphBitmap &glyph, int x, int y) {
        int value = 0;
        for (int i = 0; i < 8; ++i)
            value = value << 1 | glyph.at(x + i, y);
        return value;
    };
    struct Case
    {
        TileOrder order;
        int width, height;
        std::vector<int> expected;   // the tile at each 8x8 place, rows order
    } cases[] = {
        {TileOrder::Rows, 16, 16, {0, 1, 2, 3}},
        {TileOrder::Columns, 16, 16, {0, 2, 1, 3}},
        {TileOrder::Rows, 8, 16, {0, 1}},
        {TileOrder::Columns, 8, 16, {0, 1}},
        {TileOrder::Rows, 16, 8, {0, 1}},
        {TileOrder::Columns, 16, 8, {0, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.order == TileOrder::Rows ? " rows" : " columns"));
        const GlyphLayout layout{TileFormat::OneBpp, c.width, c.height, c.order};
        const std::size_t perGlyph = c.expected.size();
        // After the two offset bytes come 64 bytes, eight tiles: two glyphs of four tiles or four
        // glyphs of two.
        ASSERT_EQ(GlyphCount(bytes.size(), 2, layout), 8 / perGlyph);
        // Glyph 1 rather than 0, so that the step from one glyph to the next is tested too. Its
        // tiles start at number perGlyph, which is why that is added to each expected tile: in
        // 16x16 columns order the top right place holds 2 + 4 = 6.
        const GlyphBitmap second = DecodeGlyph(bytes, 2, 1, layout);
        for (std::size_t place = 0; place < perGlyph; ++place) {
            // Places run along the rows: in a glyph 16 wide, place 3 is at x = 3 % 2 * 8 = 8 and y
            // = 3 / 2 * 8 = 8.
            const int x = int(place) % (c.width / 8) * 8, y = int(place) / (c.width / 8) * 8;
            EXPECT_EQ(firstRowOfTileAt(second, x, y), c.expected[place] + int(perGlyph)) << "place " << place;
        }
        EXPECT_EQ(EncodeGlyph(second, layout), bytes.substr(2 + perGlyph * 8, perGlyph * 8));
    }
}

TEST(Tiles, OnlyWholeGlyphsWithinTheBytes)
{
    const GlyphLayout layout{TileFormat::GameBoy, 8, 16};   // 32 bytes a glyph
    const std::string bytes(100, '\x11');
    // 100 / 32 leaves 3 whole glyphs and 4 spare bytes; from offset 5 the 95 bytes left hold 2.
    EXPECT_EQ(GlyphCount(bytes.size(), 0, layout), 3u);
    EXPECT_EQ(GlyphCount(bytes.size(), 5, layout), 2u);
    EXPECT_EQ(GlyphCount(bytes.size(), 100, layout), 0u);
    // An offset past the end must count as nothing left, not wrap round in an unsigned
    // subtraction.
    EXPECT_EQ(GlyphCount(bytes.size(), 1000, layout), 0u);
    // Asking for ten glyphs gives just the two that fit.
    EXPECT_EQ(DecodeGlyphs(bytes, 5, 10, layout).size(), 2u);
    // Glyph 2 would take bytes 69 to 100, one more than there are, so it comes back with no pixels
    // instead of a partial picture.
    EXPECT_TRUE(DecodeGlyph(bytes, 5, 2, layout).pixels.empty());
    // Sizes that must be refused: no width, a width that is not whole tiles, and a height of nine
    // whole tiles, which is refused for its size alone.
    for (const GlyphLayout bad : {GlyphLayout{TileFormat::Nes, 0, 8}, GlyphLayout{TileFormat::Nes, 12, 8},
                                  GlyphLayout{TileFormat::Nes, 8, 72}})
        EXPECT_EQ(GlyphCount(bytes.size(), 0, bad), 0u);
}

TEST(Tiles, EveryFormatRoundTripsRandomPixels)
{
    // A fixed seed, so a failure comes back on the next run.
    std::mt19937 random(7);
    for (const TileFormatInfo &info : TileFormats()) {
        SCOPED_TRACE(std::string(info.name));
        // Two tiles by three: with unequal sides, a mix-up of width and height or of the tile
        // order is more likely to show.
        const GlyphLayout layout{info.format, 16, 24, TileOrder::Columns};
        GlyphBitmap glyph{16, 24, std::vector<std::uint8_t>(16 * 24)};
        // Kept below the format's number of colours, since a larger value has no bits to be stored
        // in and could not come back.
        for (std::uint8_t &p : glyph.pixels)
            p = std::uint8_t(random() % ColourCount(info.format));
        const std::string bytes = EncodeGlyph(glyph, layout);
        EXPECT_EQ(bytes.size(), layout.bytes());
        EXPECT_EQ(DecodeGlyph(bytes, 0, 0, layout), glyph);
    }
}

} // namespace
