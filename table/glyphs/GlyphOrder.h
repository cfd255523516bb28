#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace table {

// A glyph to be placed in its font's order: where it lies among the glyphs,
// and its candidates ranked by shape (candidate number, likeness), best
// first.
struct OrderedGlyph
{
    std::size_t position = 0;
    std::vector<std::pair<std::size_t, float>> ranked;
};

// The candidate for each glyph that, over the whole sequence, gives the
// most likeness plus `bonus` for each glyph whose candidate follows its
// previous glyph's as its position follows that glyph's (glyphs 3 and 5 as
// candidates 40 and 42). Each glyph weighs its own ranked candidates and
// those its neighbours' best three put at its place in their order, scored
// by `score(glyph, candidate)`; `candidates` bounds the candidate numbers.
std::vector<std::size_t> FollowOrder(const std::vector<OrderedGlyph> &glyphs, std::size_t candidates,
                                     const std::function<float(std::size_t, std::size_t)> &score, float bonus);

// Whether glyph `i`'s choice follows its previous or its next glyph's.
bool InOrder(const std::vector<OrderedGlyph> &glyphs, const std::vector<std::size_t> &chosen, std::size_t i);

} // namespace table
