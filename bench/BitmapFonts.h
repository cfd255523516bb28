#pragma once

// Bitmap fonts that Debian packages (misc-fixed, Terminus, Unifont, the JIS
// fonts), read with FreeType and laid into glyph cells as a game's font
// would be: the stand-in for a game's font in the recognition benchmark.

#include "tiles/Tiles.h"

#include <memory>
#include <string>
#include <vector>

struct BitmapFont
{
    std::string name;
    std::string file;
    int pixels = 0;          // the strike to draw (for a scalable file)
    bool jis = false;        // keyed by JIS X 0208 codes, not Unicode
};

// The font's glyph for `c` in a `width` by `height` cell of colour 0 with
// ink of colour 1 (and a shadow of colour `shadow` one pixel down and right
// where there is paper, 0 for none): the font's ascent at the cell's top
// (centred where the cell is taller than the font), its pen at the left.
// Empty where the font has no such glyph or it draws nothing.
class BitmapFontReader
{
public:
    explicit BitmapFontReader(const BitmapFont &font);
    ~BitmapFontReader();
    table::GlyphBitmap glyph(char32_t c, int width, int height, int shadow = 0) const;

private:
    struct Face;
    std::unique_ptr<Face> m_face;
};
