/*
 * Repeated texts are counted level by level, from pairs of characters up, with only an array of
 * text ends carried from one level to the next. The survivors are ranked and cut to `keep`, then a
 * second pass over the runs collects their places. Until the candidates copy them, the texts are
 * views into the corpus, which must outlive the search.
 */
#include "dictionary/Candidates.h"

#include <algorithm>
#include <unordered_map>

namespace table::dictionary {

namespace {

using Counts = std::unordered_map<std::string_view, std::uint32_t>;

// One level of the count: the texts one character longer than those of the
// level before at each place (`end`, 0 where that one was too rare).
Counts countLevel(const Corpus &corpus, std::vector<std::uint32_t> &end, bool first)
{
    const std::string_view text = corpus.text();
    Counts counts;
    for (std::size_t run = 0; run < corpus.runs(); ++run) {
        const std::size_t last = corpus.runEnd(run);
        for (std::size_t at = corpus.runStart(run); at < last; ++at) {
            if (!corpus.isCharacter(at))
                continue;
            // Going left to right matters: the place one character on still holds the last level's
            // end when it is read. In a run "abab", "ab" comes twice and "ba" once, so "aba" is
            // not counted at 0, its tail at 1 being 0.
            std::size_t from = first ? corpus.characterEnd(at) : end[at];
            // A longer text is counted only where its tail was common too.
            const bool grows = first || (from != 0 && end[corpus.characterEnd(at)] != 0);
            if (!grows || from >= last) {
                end[at] = 0;
                continue;
            }
            end[at] = std::uint32_t(corpus.characterEnd(from));
            ++counts[text.substr(at, end[at] - at)];
        }
    }
    return counts;
}

bool writable(std::string_view text, Encoding encoding)
{
    return !FromUtf8(text, encoding).bad;
}

} // namespace

std::vector<Candidate> FindCandidates(const Corpus &corpus, const DictionaryLimits &limits, Encoding encoding,
                                      std::size_t keep)
{
    const std::string_view text = corpus.text();
    const std::size_t longest = limits.pairsOnly ? 2 : std::max<std::size_t>(2, limits.maxLength);
    std::vector<std::uint32_t> end(text.size() + 1, 0);
    std::vector<std::pair<std::uint64_t, std::string_view>> ranked;
    for (std::size_t length = 2; length <= longest; ++length) {
        const Counts counts = countLevel(corpus, end, length == 2);
        // The counts are whole only now, so the places of texts that came once are cleared here,
        // before the next level reads them.
        for (std::size_t at = 0; at < text.size(); ++at)
            if (end[at] != 0 && counts.at(text.substr(at, end[at] - at)) < 2)
                end[at] = 0;
        bool any = false;
        for (const auto &[piece, count] : counts) {
            if (count < 2 || !writable(piece, encoding))
                continue;
            // Three characters that come 5 times score 5 * 2 = 10.
            ranked.emplace_back(std::uint64_t(count) * (length - 1), piece);
            any = true;
        }
        if (!any)
            break;
    }
    // Ties go by text, so that the cut does not depend on the hash map's order.
    std::sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    ranked.resize(std::min(ranked.size(), keep));

    std::vector<Candidate> candidates;
    std::unordered_map<std::string_view, std::size_t> index;
    for (const auto &[score, piece] : ranked) {
        index.emplace(piece, candidates.size());
        candidates.push_back({std::string(piece), {}});
    }
    for (std::size_t run = 0; run < corpus.runs(); ++run) {
        const std::size_t last = corpus.runEnd(run);
        for (std::size_t at = corpus.runStart(run); at < last; ++at) {
            if (!corpus.isCharacter(at))
                continue;
            std::size_t to = corpus.characterEnd(at);
            for (std::size_t length = 2; length <= longest && to < last; ++length) {
                to = corpus.characterEnd(to);
                // Places are added in ascending order, which Selection needs to group them by run.
                if (const auto found = index.find(text.substr(at, to - at)); found != index.end())
                    candidates[found->second].at.push_back(std::uint32_t(at));
            }
        }
    }
    return candidates;
}

} // namespace table::dictionary
