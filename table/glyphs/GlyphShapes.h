#pragma once

#include "glyphs/CandidateFont.h"
#include "tiles/Tiles.h"

#include <array>
#include <vector>

namespace table {

// The shapes glyphs and drawn characters are compared as: the ink over the
// glyph's cell at twice its resolution, softened a little (a game's
// one-pixel strokes against a font's anti-aliased ones), scaled to length
// one, so that the dot product of two is their likeness (0 to 1).

using InkColours = std::array<bool, 256>;

// The ink's bounding box; right and bottom one past.
struct InkBox
{
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left; }
};

InkBox InkBoxOf(const GlyphBitmap &glyph, const InkColours &ink);
// A drawn character's box, where its coverage reaches half.
InkBox InkBoxOf(const DrawnCharacter &drawn);

// The colour most of the glyphs' pixels have: the paper.
int BackgroundColour(const std::vector<GlyphBitmap> &glyphs);
// The ways of reading the glyphs' colours as ink worth trying, the likeliest
// first: every colour but the paper, then (for fonts with a shadow or an
// outline) each of the three commonest other colours alone.
std::vector<InkColours> InkChoices(const std::vector<GlyphBitmap> &glyphs);

// Where a font's lines fall in a glyph's cell: the glyphs' usual top and
// bottom of ink (the cap height and the baseline for letters, the em box for
// kanji) and usual width, against the same measures of the drawn characters.
struct Placement
{
    float glyphTop = 0, glyphBottom = 1, glyphWidth = 1;
    float fontTop = 0, fontBottom = 1, fontWidth = 1;
    float scaleY() const { return (glyphBottom - glyphTop) / (fontBottom - fontTop); }
    float scaleX() const;
};

constexpr int ShapeScale = 2;

struct ShapeGrid
{
    int width = 0, height = 0;   // the cell times ShapeScale
    std::size_t size() const { return std::size_t(width) * height; }
};

// A glyph's shape, its ink centred across the cell; its rows stay where they
// are, so that the baseline and the height tell o from O and . from ,.
std::vector<float> GlyphShape(const GlyphBitmap &glyph, const InkColours &ink, const InkBox &box);
// A drawn character placed in the same cell: its baseline on the glyphs'
// baseline, scaled to their height, centred across.
std::vector<float> CandidateShape(const DrawnCharacter &drawn, const Placement &placement, ShapeGrid grid);
// The shape with every `factor` by `factor` block summed, for a quick first
// look over many candidates; scaled to length one again.
std::vector<float> PooledShape(const std::vector<float> &shape, ShapeGrid grid, int factor);

float Likeness(const float *a, const float *b, std::size_t n);
float Median(std::vector<float> values);

} // namespace table
