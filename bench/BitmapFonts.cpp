/*
 * Draws one character of a bitmap font into a cell of colour numbers. The constructor opens and
 * measures the font once; glyph finds the character's code, has FreeType load it, copies its ink
 * and lays the shadow last. Each load overwrites the face's one glyph slot, so a reader must not
 * serve two threads at once, though glyph is const.
 */
#include "BitmapFonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <iconv.h>

#include <stdexcept>

struct BitmapFontReader::Face
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    iconv_t toEucJp = iconv_t(-1);
    bool jis = false;
    int ascent = 0, height = 0;

    // Also cleans up when the reader's constructor throws half-way, hence the checks. The face
    // goes before the library that owns it.
    ~Face()
    {
        if (toEucJp != iconv_t(-1))
            iconv_close(toEucJp);
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }

    // The JIS X 0208 code of `c`, through its EUC-JP bytes.
    unsigned jisCode(char32_t c) const
    {
        char32_t in[1] = {c};
        unsigned char out[4] = {};
        char *inp = reinterpret_cast<char *>(in), *outp = reinterpret_cast<char *>(out);
        std::size_t inLeft = sizeof in, outLeft = sizeof out;
        // Only two-byte results count: U+3042 gives A4 A2, so 2422. ASCII gives one byte and
        // returns 0, which glyph takes as no glyph.
        if (iconv(toEucJp, &inp, &inLeft, &outp, &outLeft) == std::size_t(-1) || sizeof out - outLeft != 2)
            return 0;
        return unsigned(out[0] & 0x7F) << 8 | (out[1] & 0x7F);
    }
};

BitmapFontReader::BitmapFontReader(const BitmapFont &font) : m_face(std::make_unique<Face>())
{
    Face &f = *m_face;
    if (FT_Init_FreeType(&f.library) || FT_New_Face(f.library, font.file.c_str(), 0, &f.face))
        throw std::runtime_error("cannot open " + font.file);
    if (font.pixels)
        FT_Set_Pixel_Sizes(f.face, 0, font.pixels);
    else
        FT_Select_Size(f.face, 0);
    f.jis = font.jis;
    if (f.jis) {
        f.toEucJp = iconv_open("EUC-JP", "UTF-32LE");
        // FreeType prefers a Unicode map when it opens a face; JIS codes need the font's own first
        // one.
        FT_Set_Charmap(f.face, f.face->charmaps[0]);
    }
    // The metrics are in 64ths of a pixel, so 832 is 13. The descender is negative, and
    // subtracting it adds the part below the baseline.
    f.ascent = int(f.face->size->metrics.ascender >> 6);
    f.height = int((f.face->size->metrics.ascender - f.face->size->metrics.descender) >> 6);
}

BitmapFontReader::~BitmapFontReader() = default;

table::GlyphBitmap BitmapFontReader::glyph(char32_t c, int width, int height, int shadow) const
{
    const Face &f = *m_face;
    const unsigned code = f.jis ? f.jisCode(c) : unsigned(c);
    const FT_UInt index = code ? FT_Get_Char_Index(f.face, code) : 0;
    if (!index || FT_Load_Glyph(f.face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO))
        return {};
    const FT_Bitmap &bitmap = f.face->glyph->bitmap;
    table::GlyphBitmap glyph{width, height, std::vector<std::uint8_t>(std::size_t(width) * height)};
    // For a cell 16 high, a font 13 high with ascent 11 and a glyph reaching 9 above the baseline,
    // the first row is 1 + 11 - 9 = 3.
    const int top = std::max(0, (height - f.height) / 2) + f.ascent - f.face->glyph->bitmap_top;
    // Never negative, so the loop below checks columns only against the right edge.
    const int left = std::max(0, int(f.face->glyph->bitmap_left));
    bool ink = false;
    for (int y = 0; y < int(bitmap.rows); ++y)
        for (int x = 0; x < int(bitmap.width); ++x) {
            // One-bit rows hold the leftmost pixel in the highest bit: x = 10 is bit 5 of the
            // row's second byte.
            const bool on = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                ? (bitmap.buffer[y * bitmap.pitch + x / 8] >> (7 - x % 8)) & 1
                                : bitmap.buffer[y * bitmap.pitch + x] >= 128;
            const int gx = left + x, gy = top + y;
            if (!on || gx >= width || gy < 0 || gy >= height)
                continue;
            glyph.pixels[std::size_t(gy) * width + gx] = 1;
            ink = true;
        }
    // Goes from the bottom right up, so a shadow pixel is never visited after it is set and casts
    // no shadow itself, even in colour 1.
    if (shadow)
        for (int y = height - 2; y >= 0; --y)
            for (int x = width - 2; x >= 0; --x)
                if (glyph.pixels[std::size_t(y) * width + x] == 1 && glyph.pixels[std::size_t(y + 1) * width + x + 1] == 0)
                    glyph.pixels[std::size_t(y + 1) * width + x + 1] = std::uint8_t(shadow);
    return ink ? glyph : table::GlyphBitmap{};
}
