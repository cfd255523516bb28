#include "glyphs/GlyphOrder.h"

#include <algorithm>
#include <map>
#include <optional>

namespace table {

namespace {

// The distances, candidate less position, that enough of the chosen
// glyphs share to be the font's order rather than chance.
using Shifts = std::vector<long long>;

Shifts shiftsOf(const std::vector<OrderedGlyph> &glyphs, const std::vector<std::size_t> &chosen)
{
    std::map<long long, std::size_t> counts;
    for (std::size_t i = 0; i < chosen.size(); ++i)
        ++counts[(long long)chosen[i] - (long long)glyphs[i].position];
    const std::size_t enough = std::max<std::size_t>(8, glyphs.size() / 8);
    Shifts shifts;
    for (const auto &[shift, count] : counts)
        if (count >= enough)
            shifts.push_back(shift);
    return shifts;
}

bool anchored(const OrderedGlyph &glyph, std::size_t candidate, const Shifts &shifts)
{
    return std::ranges::find(shifts, (long long)candidate - (long long)glyph.position) != shifts.end();
}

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

// The candidate `from` of a neighbour carried to glyph `i`'s place in the
// order, if there is such a candidate.
std::optional<std::size_t> carried(const std::vector<OrderedGlyph> &glyphs, std::size_t i, std::size_t neighbour,
                                   std::size_t from, std::size_t candidates)
{
    if (neighbour < i) {
        const std::size_t to = from + (glyphs[i].position - glyphs[neighbour].position);
        return to < candidates ? std::optional(to) : std::nullopt;
    }
    const std::size_t gap = glyphs[neighbour].position - glyphs[i].position;
    return from >= gap ? std::optional(from - gap) : std::nullopt;
}

// The candidates glyph `i` weighs: its own, and those its neighbours' best
// three and their last choice put at its place, where the shape is not far
// worse than its best.
std::vector<std::size_t> statesOf(const std::vector<OrderedGlyph> &glyphs, std::size_t i, std::size_t candidates,
                                  const std::vector<std::size_t> &chosen, const Shifts &shifts,
                                  const OrderScore &score, float reach)
{
    std::vector<std::size_t> states;
    // The surer the shape, the less the order may move it.
    const float best = glyphs[i].ranked.empty() ? 0 : glyphs[i].ranked.front().second;
    const float floor = best - reach * (1 - best);
    for (const auto &[candidate, likeness] : glyphs[i].ranked)
        if (likeness >= floor)
            states.push_back(candidate);
    const auto add = [&](std::size_t neighbour, std::size_t from) {
        const auto to = carried(glyphs, i, neighbour, from, candidates);
        if (to && score(i, *to) >= floor)
            states.push_back(*to);
    };
    for (const std::size_t neighbour : {i - 1, i + 1}) {
        if (neighbour >= glyphs.size())   // i - 1 wraps round at the first
            continue;
        for (std::size_t k = 0; k < std::min<std::size_t>(3, glyphs[neighbour].ranked.size()); ++k)
            add(neighbour, glyphs[neighbour].ranked[k].first);
        if (!chosen.empty())
            add(neighbour, chosen[neighbour]);
    }
    for (const long long shift : shifts)
        if (const long long at = (long long)glyphs[i].position + shift; at >= 0 && at < (long long)candidates
            && score(i, std::size_t(at)) >= floor)
            states.push_back(std::size_t(at));
    std::ranges::sort(states);
    states.erase(std::unique(states.begin(), states.end()), states.end());
    return states;
}

std::vector<std::size_t> bestPath(const std::vector<OrderedGlyph> &glyphs, std::size_t candidates,
                                  const std::vector<std::size_t> &chosenBefore, const OrderScore &score,
                                  const OrderWeights &weights)
{
    const Shifts shifts = shiftsOf(glyphs, chosenBefore);
    std::vector<std::vector<State>> states(glyphs.size());
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        for (std::size_t candidate : statesOf(glyphs, i, candidates, chosenBefore, shifts, score, weights.reach)) {
            State state{candidate, score(i, candidate) + (anchored(glyphs[i], candidate, shifts) ? weights.anchor : 0)};
            if (i > 0) {
                float best = -1;
                for (std::size_t p = 0; p < states[i - 1].size(); ++p) {
                    const State &before = states[i - 1][p];
                    const bool inOrder = follows(glyphs[i - 1], before.candidate, glyphs[i], candidate);
                    if (const float total = before.total + (inOrder ? weights.bonus : 0); total > best) {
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
    std::size_t at = std::size_t(std::ranges::max_element(states.back(), {}, &State::total) - states.back().begin());
    for (std::size_t i = glyphs.size(); i-- > 0;) {
        chosen[i] = states[i][at].candidate;
        at = states[i][at].previous;
    }
    return chosen;
}

} // namespace

std::vector<std::size_t> FollowOrder(const std::vector<OrderedGlyph> &glyphs, std::size_t candidates,
                                     const OrderScore &score, const OrderWeights &weights)
{
    if (glyphs.empty())
        return {};
    // Each pass lets the runs found reach one glyph further, until nothing
    // changes.
    std::vector<std::size_t> chosen;
    for (int pass = 0; pass < 8; ++pass) {
        std::vector<std::size_t> next = bestPath(glyphs, candidates, chosen, score, weights);
        if (next == chosen)
            break;
        chosen = std::move(next);
    }
    return chosen;
}

bool InOrder(const std::vector<OrderedGlyph> &glyphs, const std::vector<std::size_t> &chosen, std::size_t i)
{
    return (i > 0 && follows(glyphs[i - 1], chosen[i - 1], glyphs[i], chosen[i]))
           || (i + 1 < glyphs.size() && follows(glyphs[i], chosen[i], glyphs[i + 1], chosen[i + 1]));
}

} // namespace table
