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

using OrderScore = std::function<float(std::size_t glyph, std::size_t candidate)>;

struct OrderWeights
{
    float bonus = 0;   // what a glyph following its previous one in order is worth, in likeness
    float reach = 0;   // how much worse than its best shape a candidate the order proposes may be
    float anchor = 0;  // what a glyph where the font's long runs put it is worth, in likeness
};

// The candidate for each glyph that, over the whole sequence, gives the
// most likeness plus the bonus for each glyph whose candidate follows its
// previous glyph's as its position follows that glyph's (glyphs 3 and 5 as
// candidates 40 and 42). Each glyph weighs its own ranked candidates, and
// those its neighbours (their best three, and what was chosen for them on
// the pass before) put at its place in their order, where their shape,
// `score(glyph, candidate)`, is within the reach of its best: the shapes
// have the last word. Where many glyphs agree on one distance between
// their position and their candidate (a font that keeps its character set's
// order, with a few glyphs of its own in between), every glyph weighs the
// candidate at that distance too and gains `anchor` by it, so that a weak
// shape at the end of a run still reads as its place says.
// `candidates` bounds the candidate numbers.
std::vector<std::size_t> FollowOrder(const std::vector<OrderedGlyph> &glyphs, std::size_t candidates,
                                     const OrderScore &score, const OrderWeights &weights);

// Whether glyph `i`'s choice follows its previous or its next glyph's.
bool InOrder(const std::vector<OrderedGlyph> &glyphs, const std::vector<std::size_t> &chosen, std::size_t i);

} // namespace table
