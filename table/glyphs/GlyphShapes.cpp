#include "glyphs/GlyphShapes.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace table {

InkBox InkBoxOf(const GlyphBitmap &glyph, const InkColours &ink)
{
    InkBox box{glyph.width, glyph.height, 0, 0};
    for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x < glyph.width; ++x)
            if (ink[glyph.at(x, y)]) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x + 1);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box.empty() ? InkBox{} : box;
}

InkBox InkBoxOf(const DrawnCharacter &drawn)
{
    InkBox box{drawn.width, drawn.height, 0, 0};
    for (int y = 0; y < drawn.height; ++y)
        for (int x = 0; x < drawn.width; ++x)
            if (drawn.coverage[std::size_t(y) * drawn.width + x] >= 128) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x + 1);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y + 1);
            }
    if (box.empty())
        return {};
    return {box.left + drawn.left, box.top + drawn.top, box.right + drawn.left, box.bottom + drawn.top};
}

namespace {

std::array<std::size_t, 256> colourCounts(const std::vector<GlyphBitmap> &glyphs)
{
    std::array<std::size_t, 256> counts{};
    for (const GlyphBitmap &glyph : glyphs)
        for (std::uint8_t p : glyph.pixels)
            ++counts[p];
    return counts;
}

// Softens a shape in place: each value with half of each neighbour's, across
// then down. Done twice, a pixel's shift costs a shape little.
void soften(std::vector<float> &shape, ShapeGrid grid)
{
    std::vector<float> pass(shape.size());
    for (int y = 0; y < grid.height; ++y)
        for (int x = 0; x < grid.width; ++x) {
            const std::size_t i = std::size_t(y) * grid.width + x;
            pass[i] = shape[i] + 0.5f * ((x > 0 ? shape[i - 1] : 0) + (x + 1 < grid.width ? shape[i + 1] : 0));
        }
    for (int y = 0; y < grid.height; ++y)
        for (int x = 0; x < grid.width; ++x) {
            const std::size_t i = std::size_t(y) * grid.width + x;
            shape[i] = pass[i] + 0.5f * ((y > 0 ? pass[i - grid.width] : 0) + (y + 1 < grid.height ? pass[i + grid.width] : 0));
        }
}

void normalise(std::vector<float> &shape)
{
    const float length = std::sqrt(std::inner_product(shape.begin(), shape.end(), shape.begin(), 0.0f));
    if (length > 0)
        for (float &v : shape)
            v /= length;
}

} // namespace

int BackgroundColour(const std::vector<GlyphBitmap> &glyphs)
{
    const auto counts = colourCounts(glyphs);
    return int(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

std::vector<InkColours> InkChoices(const std::vector<GlyphBitmap> &glyphs)
{
    const auto counts = colourCounts(glyphs);
    const int paper = BackgroundColour(glyphs);
    InkColours all{};
    std::vector<int> others;
    for (int c = 0; c < 256; ++c)
        if (c != paper && counts[c] > 0) {
            all[c] = true;
            others.push_back(c);
        }
    std::vector<InkColours> choices{all};
    if (others.size() < 2)
        return choices;
    std::ranges::sort(others, [&](int a, int b) { return counts[a] > counts[b]; });
    for (std::size_t i = 0; i < std::min<std::size_t>(3, others.size()); ++i) {
        InkColours one{};
        one[others[i]] = true;
        choices.push_back(one);
    }
    return choices;
}

float Placement::scaleX() const
{
    // Pixel fonts are often narrower or wider than the drawn ones, but not
    // beyond reason: a few odd glyphs must not squash every candidate.
    const float y = scaleY();
    return std::clamp(glyphWidth / fontWidth, 0.6f * y, 1.6f * y);
}

std::vector<float> GlyphShape(const GlyphBitmap &glyph, const InkColours &ink, const InkBox &box)
{
    const ShapeGrid grid{glyph.width * ShapeScale, glyph.height * ShapeScale};
    std::vector<float> shape(grid.size());
    // The shift, in the grid's steps, that centres the ink across.
    const int shift = glyph.width - (box.left + box.right);
    for (int y = 0; y < grid.height; ++y)
        for (int x = 0; x < grid.width; ++x) {
            const int gx = (x - shift) / ShapeScale;
            if (x - shift >= 0 && gx < glyph.width && ink[glyph.at(gx, y / ShapeScale)])
                shape[std::size_t(y) * grid.width + x] = 1;
        }
    soften(shape, grid);
    soften(shape, grid);
    normalise(shape);
    return shape;
}

std::vector<float> CandidateShape(const DrawnCharacter &drawn, const Placement &placement, ShapeGrid grid)
{
    std::vector<float> shape(grid.size());
    const InkBox box = InkBoxOf(drawn);
    const float sy = placement.scaleY() * ShapeScale, sx = placement.scaleX() * ShapeScale;
    const float centre = (box.left + box.right) / 2.0f;
    // Each drawn pixel adds its coverage where its centre falls, weighted by
    // the share of a grid step it covers.
    const float weight = sx * sy / 255.0f;
    for (int y = 0; y < drawn.height; ++y) {
        const float gy = placement.glyphBottom * ShapeScale + (drawn.top + y + 0.5f - placement.fontBottom) * sy;
        // Ink past the cell's top or bottom (an underscore below a short
        // cell) lies on its edge, where a game's font keeps it.
        const int row = std::clamp(int(std::floor(gy)), 0, grid.height - 1);
        for (int x = 0; x < drawn.width; ++x) {
            const std::uint8_t c = drawn.coverage[std::size_t(y) * drawn.width + x];
            const int column = int(std::floor(grid.width / 2.0f + (drawn.left + x + 0.5f - centre) * sx));
            if (c && column >= 0 && column < grid.width)
                shape[std::size_t(row) * grid.width + column] += c * weight;
        }
    }
    for (float &v : shape)
        v = std::min(v, 1.0f);
    soften(shape, grid);
    soften(shape, grid);
    normalise(shape);
    return shape;
}

std::vector<float> PooledShape(const std::vector<float> &shape, ShapeGrid grid, int factor)
{
    const int width = grid.width / factor, height = grid.height / factor;
    std::vector<float> pooled(std::size_t(width) * height);
    for (int y = 0; y < height * factor; ++y)
        for (int x = 0; x < width * factor; ++x)
            pooled[std::size_t(y / factor) * width + x / factor] += shape[std::size_t(y) * grid.width + x];
    normalise(pooled);
    return pooled;
}

float Likeness(const float *a, const float *b, std::size_t n)
{
    // Eight sums side by side, which the compiler keeps in vector registers:
    // one sum would have to add in order, a value at a time.
    float sums[8] = {};
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (int k = 0; k < 8; ++k)
            sums[k] += a[i + k] * b[i + k];
    float sum = 0;
    for (; i < n; ++i)
        sum += a[i] * b[i];
    for (float partial : sums)
        sum += partial;
    return sum;
}

float Median(std::vector<float> values)
{
    if (values.empty())
        return 0;
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

} // namespace table
