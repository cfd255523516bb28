#include "glyphs/GlyphOrder.h"

#include <algorithm>

namespace table {

namespace {

struct State
{
    std::size_t candidate;
    float total = 0;            // the best sum up to here, ending in this state
    std::size_t previous = 0;   // the state it came from
};

bool follows(const OrderedGlyph &before, std::size_t beforeCandidate, const OrderedGlyph &after,
             std::size_t afterCandidate)
{
    return afterCandidate >= beforeCandidate && afterCandidate - beforeCandidate == after.position - before.position;
}

// The candidates glyph `i` weighs: its own and its neighbours' best three
// carried to its place.
std::vector<std::size_t> statesOf(const std::vector<OrderedGlyph> &glyphs, std::size_t i, std::size_t candidates)
{
    std::vector<std::size_t> states;
    for (const auto &[candidate, likeness] : glyphs[i].ranked)
        states.push_back(candidate);
    const auto carry = [&](const OrderedGlyph &neighbour, bool before) {
        for (std::size_t k = 0; k < std::min<std::size_t>(3, neighbour.ranked.size()); ++k) {
            const std::size_t from = neighbour.ranked[k].first;
            const std::size_t gap = before ? glyphs[i].position - neighbour.position : neighbour.position - glyphs[i].position;
            if (before ? from + gap < candidates : from >= gap)
                states.push_back(before ? from + gap : from - gap);
        }
    };
    if (i > 0)
        carry(glyphs[i - 1], true);
    if (i + 1 < glyphs.size())
        carry(glyphs[i + 1], false);
    std::ranges::sort(states);
    states.erase(std::unique(states.begin(), states.end()), states.end());
    return states;
}

} // namespace

std::vector<std::size_t> FollowOrder(const std::vector<OrderedGlyph> &glyphs, std::size_t candidates,
                                     const std::function<float(std::size_t, std::size_t)> &score, float bonus)
{
    std::vector<std::vector<State>> states(glyphs.size());
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        for (std::size_t candidate : statesOf(glyphs, i, candidates)) {
            State state{candidate, score(i, candidate)};
            if (i > 0) {
                float best = -1;
                for (std::size_t p = 0; p < states[i - 1].size(); ++p) {
                    const State &before = states[i - 1][p];
                    const float total = before.total
                                        + (follows(glyphs[i - 1], before.candidate, glyphs[i], candidate) ? bonus : 0);
                    if (total > best) {
                        best = total;
                        state.previous = p;
                    }
                }
                state.total += best;
            }
            states[i].push_back(state);
        }
    }
    std::vector<std::size_t> chosen(glyphs.size());
    if (glyphs.empty())
        return chosen;
    std::size_t at = std::size_t(std::ranges::max_element(states.back(), {}, &State::total) - states.back().begin());
    for (std::size_t i = glyphs.size(); i-- > 0;) {
        chosen[i] = states[i][at].candidate;
        at = states[i][at].previous;
    }
    return chosen;
}

bool InOrder(const std::vector<OrderedGlyph> &glyphs, const std::vector<std::size_t> &chosen, std::size_t i)
{
    return (i > 0 && follows(glyphs[i - 1], chosen[i - 1], glyphs[i], chosen[i]))
           || (i + 1 < glyphs.size() && follows(glyphs[i], chosen[i], glyphs[i + 1], chosen[i + 1]));
}

} // namespace table
