#include "dictionary/Dictionary.h"

#include "dictionary/Candidates.h"
#include "dictionary/Corpus.h"
#include "tools/Script.h"

#include <algorithm>
#include <array>
#include <map>
#include <queue>
#include <span>
#include <tuple>
#include <unordered_map>

namespace table {

using dictionary::Candidate;
using dictionary::Corpus;

namespace {

// The fewest bytes of each run, from its start to each place and from each
// place to its end, with the table and the texts chosen so far; what a
// candidate would save beside them.
class Selection
{
public:
    explicit Selection(const Corpus &corpus)
        : m_corpus(corpus), m_chosenAt(corpus.text().size(), None),
          m_before(corpus.text().size() + corpus.runs(), Corpus::Unreached),
          m_after(corpus.text().size() + corpus.runs(), Corpus::Unreached)
    {
        for (std::size_t run = 0; run < corpus.runs(); ++run)
            reckon(run);
    }

    // What the candidate would save, at most: between two of its places the
    // bytes are taken as the least the known ways allow, which is seldom
    // less than they are.
    std::size_t estimate(const Candidate &candidate) const
    {
        std::size_t saved = 0;
        std::vector<std::uint64_t> through;   // the fewest bytes to the end of each place's text
        forEachRun(candidate, [&](std::size_t run, std::span<const std::uint32_t> places) {
            const std::uint64_t now = after(run, m_corpus.runStart(run)), length = candidate.text.size();
            std::uint64_t best = now;
            through.assign(places.size(), Corpus::Unreached);
            for (std::size_t i = 0; i < places.size(); ++i) {
                const std::size_t at = places[i], end = at + length;
                if (before(run, at) == Corpus::Unreached || after(run, end) == Corpus::Unreached)
                    continue;
                through[i] = before(run, at) + 1;
                for (std::size_t j = i; j-- > 0 && i - j <= 8;) {
                    const std::size_t from = places[j] + length;
                    if (through[j] == Corpus::Unreached || from > at || before(run, from) == Corpus::Unreached)
                        continue;
                    const std::uint64_t between = std::max<std::int64_t>(
                        {0, std::int64_t(before(run, at)) - before(run, from), std::int64_t(after(run, from)) - after(run, at)});
                    through[i] = std::min(through[i], through[j] + between + 1);
                }
                best = std::min(best, through[i] + after(run, end));
            }
            saved += now - best;
        });
        return saved;
    }

    // Takes the candidate in; the bytes it saved.
    std::size_t choose(const Candidate &candidate)
    {
        for (const std::uint32_t at : candidate.at) {
            m_chosen.push_back({std::uint32_t(candidate.text.size()), m_chosenAt[at]});
            m_chosenAt[at] = std::uint32_t(m_chosen.size() - 1);
        }
        return std::size_t(-std::int64_t(reckonRuns(candidate)));
    }

    // The fewest bytes of all runs.
    std::size_t total() const
    {
        std::size_t bytes = 0;
        for (std::size_t run = 0; run < m_corpus.runs(); ++run)
            bytes += after(run, m_corpus.runStart(run));
        return bytes;
    }

    // Takes a chosen candidate out again; the bytes that costs.
    std::size_t drop(const Candidate &candidate)
    {
        const std::uint32_t length = std::uint32_t(candidate.text.size());
        for (const std::uint32_t at : candidate.at) {
            std::uint32_t *link = &m_chosenAt[at];
            while (*link != None && m_chosen[*link].length != length)
                link = &m_chosen[*link].next;
            if (*link != None)
                *link = m_chosen[*link].next;
        }
        return std::size_t(reckonRuns(candidate));
    }

private:
    static constexpr std::uint32_t None = UINT32_MAX;

    struct Chosen
    {
        std::uint32_t length;
        std::uint32_t next;   // another chosen text at the same place, or None
    };

    // Places run from a run's start to its end, both included: one more
    // than its bytes, so a run's places lie `run` further on.
    std::uint32_t before(std::size_t run, std::size_t at) const { return m_before[at + run]; }
    std::uint32_t after(std::size_t run, std::size_t at) const { return m_after[at + run]; }

    template <typename F>
    void forEachRun(const Candidate &candidate, F &&f) const
    {
        for (std::size_t i = 0; i < candidate.at.size();) {
            const std::size_t run = m_corpus.runOf(candidate.at[i]);
            std::size_t j = i;
            while (j < candidate.at.size() && candidate.at[j] < m_corpus.runEnd(run))
                ++j;
            f(run, std::span<const std::uint32_t>(candidate.at).subspan(i, j - i));
            i = j;
        }
    }

    // The runs where the candidate comes reckoned again; how many bytes
    // more they take.
    std::int64_t reckonRuns(const Candidate &candidate)
    {
        std::int64_t more = 0;
        forEachRun(candidate, [&](std::size_t run, std::span<const std::uint32_t>) {
            const std::int64_t was = after(run, m_corpus.runStart(run));
            reckon(run);
            more += std::int64_t(after(run, m_corpus.runStart(run))) - was;
        });
        return more;
    }

    // Each step from `at`, the table's and the chosen texts: f(length, bytes).
    template <typename F>
    void forEachStep(std::size_t at, F &&f) const
    {
        for (const Corpus::Step *step = m_corpus.stepsBegin(at); step != m_corpus.stepsEnd(at); ++step)
            f(step->length, step->bytes);
        for (std::uint32_t c = m_chosenAt[at]; c != None; c = m_chosen[c].next)
            f(m_chosen[c].length, 1);
    }

    // The fewest bytes of a run to and from each of its places.
    void reckon(std::size_t run)
    {
        const std::size_t start = m_corpus.runStart(run), end = m_corpus.runEnd(run);
        std::uint32_t *before = &m_before[start + run], *after = &m_after[start + run];
        std::fill(before, before + (end - start + 1), Corpus::Unreached);
        before[0] = 0;
        for (std::size_t at = start; at < end; ++at)
            if (m_corpus.isCharacter(at) && before[at - start] != Corpus::Unreached)
                forEachStep(at, [&](std::size_t length, std::uint32_t bytes) {
                    std::uint32_t &to = before[at - start + length];
                    to = std::min(to, before[at - start] + bytes);
                });
        after[end - start] = 0;
        for (std::size_t at = end; at-- > start;) {
            std::uint32_t best = Corpus::Unreached;
            if (m_corpus.isCharacter(at))
                forEachStep(at, [&](std::size_t length, std::uint32_t bytes) {
                    if (after[at - start + length] != Corpus::Unreached)
                        best = std::min(best, after[at - start + length] + bytes);
                });
            after[at - start] = best;
        }
    }

    const Corpus &m_corpus;
    std::vector<std::uint32_t> m_chosenAt;   // the last chosen text at each place
    std::vector<Chosen> m_chosen;
    std::vector<std::uint32_t> m_before;
    std::vector<std::uint32_t> m_after;
};

std::vector<TableKey> withAdded(std::vector<TableKey> keys, const std::vector<std::string> &added,
                                const std::vector<unsigned char> &slots)
{
    for (std::size_t i = 0; i < added.size() && i < slots.size(); ++i)
        keys.push_back({std::string(1, static_cast<char>(slots[i])), added[i]});
    return keys;
}

} // namespace

std::vector<unsigned char> FreeSlots(const std::vector<TableKey> &keys, unsigned char first, unsigned char last)
{
    std::array<bool, 256> taken{};
    for (const TableKey &key : keys)
        if (!key.bytes.empty())
            taken[static_cast<unsigned char>(key.bytes[0])] = true;
    std::vector<unsigned char> slots;
    for (unsigned byte = first; byte <= last; ++byte)
        if (!taken[byte])
            slots.push_back(static_cast<unsigned char>(byte));
    return slots;
}

std::vector<std::string> DictionaryTexts(std::string_view file)
{
    ParsedScript script = ParseScript(file);
    std::vector<std::string> texts;
    for (ScriptString &string : script.strings)
        texts.push_back(std::move(string.text));
    if (!texts.empty())
        return texts;
    if (file.starts_with("\xEF\xBB\xBF"))
        file.remove_prefix(3);
    for (std::size_t start = 0; start < file.size();) {
        std::size_t end = file.find('\n', start);
        end = end == std::string_view::npos ? file.size() : end;
        std::string_view line = file.substr(start, end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (!line.empty())
            texts.emplace_back(line);
        start = end + 1;
    }
    return texts;
}

namespace {

// The classic choice: the pairs of characters that come most often.
std::vector<std::string> frequentPairs(const Corpus &corpus, const std::vector<TableKey> &keys, std::size_t count,
                                       Encoding encoding)
{
    std::map<std::string_view, std::size_t> counts;
    const std::string_view text = corpus.text();
    for (std::size_t run = 0; run < corpus.runs(); ++run) {
        std::size_t lastEnd = 0;   // where the last pair counted ended
        std::string_view last;
        for (std::size_t at = corpus.runStart(run); at < corpus.runEnd(run); at = corpus.characterEnd(at)) {
            const std::size_t middle = corpus.characterEnd(at);
            if (middle >= corpus.runEnd(run))
                break;
            const std::string_view pair = text.substr(at, corpus.characterEnd(middle) - at);
            if (pair == last && at < lastEnd)
                continue;   // "aaa" holds "aa" once
            ++counts[pair];
            last = pair;
            lastEnd = at + pair.size();
        }
    }
    std::vector<std::string> known;
    for (const TableKey &key : keys)
        known.push_back(key.text);
    std::vector<std::pair<std::size_t, std::string_view>> ranked;
    for (const auto &[pair, n] : counts)
        if (std::find(known.begin(), known.end(), pair) == known.end() && !FromUtf8(pair, encoding).bad)
            ranked.emplace_back(n, pair);
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<std::string> pairs;
    for (std::size_t i = 0; i < std::min(count, ranked.size()); ++i)
        pairs.emplace_back(ranked[i].second);
    return pairs;
}

// The candidates with these texts, in their order; texts that are no
// candidate are left out.
std::vector<std::size_t> indexesOf(const std::vector<Candidate> &candidates, const std::vector<std::string> &texts)
{
    std::vector<std::size_t> indexes;
    for (const std::string &text : texts)
        for (std::size_t i = 0; i < candidates.size(); ++i)
            if (candidates[i].text == text) {
                indexes.push_back(i);
                break;
            }
    return indexes;
}

// The candidates chosen one after another, each the most saving beside
// those before it; `promised` gets what each candidate last seemed to save.
std::vector<std::size_t> chooseGreedily(Selection &selection, const std::vector<Candidate> &candidates,
                                        std::size_t count, std::vector<std::size_t> &promised)
{
    // The most saving first, the more common on a tie. A saving mostly
    // falls as others are chosen, so one reckoned again in this round that
    // still leads is taken while the others wait.
    using Entry = std::tuple<std::size_t, std::size_t, std::size_t>;   // saving, round reckoned, candidate
    const auto below = [](const Entry &a, const Entry &b) {
        return std::get<0>(a) != std::get<0>(b) ? std::get<0>(a) < std::get<0>(b) : std::get<2>(a) > std::get<2>(b);
    };
    std::priority_queue<Entry, std::vector<Entry>, decltype(below)> queue(below);
    promised.assign(candidates.size(), 0);
    for (std::size_t i = 0; i < candidates.size(); ++i)
        queue.emplace(promised[i] = selection.estimate(candidates[i]), 0, i);
    std::vector<std::size_t> chosen;
    while (chosen.size() < count && !queue.empty()) {
        const auto [saving, round, i] = queue.top();
        queue.pop();
        if (saving == 0)
            break;
        if (round != chosen.size()) {
            queue.emplace(promised[i] = selection.estimate(candidates[i]), chosen.size(), i);
            continue;
        }
        if (selection.choose(candidates[i]) > 0)
            chosen.push_back(i);
        else
            selection.drop(candidates[i]);
    }
    return chosen;
}

// One pass over the choice: each entry in turn is taken out, and the
// candidate that now saves most among those that promised most takes its
// place where it saves more. Mends what choosing one at a time misses: an
// early entry that later ones made all but useless.
void improve(Selection &selection, const std::vector<Candidate> &candidates, std::vector<std::size_t> &chosen,
             const std::vector<std::size_t> &promised)
{
    constexpr std::size_t Tried = 48;
    std::vector<bool> in(candidates.size(), false);
    for (const std::size_t i : chosen)
        in[i] = true;
    std::vector<std::size_t> hopeful;
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (!in[i] && promised[i] > 0)
            hopeful.push_back(i);
    const auto more = [&](std::size_t a, std::size_t b) { return promised[a] > promised[b]; };
    std::partial_sort(hopeful.begin(), hopeful.begin() + std::ptrdiff_t(std::min(Tried, hopeful.size())),
                      hopeful.end(), more);
    hopeful.resize(std::min(Tried, hopeful.size()));
    for (std::size_t &entry : chosen) {
        const std::size_t loss = selection.drop(candidates[entry]);
        std::size_t best = entry, most = loss;
        for (const std::size_t i : hopeful)
            if (!in[i])
                if (const std::size_t saving = selection.estimate(candidates[i]); saving > most)
                    best = i, most = saving;
        if (best != entry && selection.choose(candidates[best]) > loss) {
            in[entry] = false;
            in[best] = true;
            entry = best;
            continue;
        }
        if (best != entry)
            selection.drop(candidates[best]);
        selection.choose(candidates[entry]);
    }
}

} // namespace

Dictionary ProposeDictionary(const std::vector<TableKey> &keys, const std::vector<std::string> &texts,
                             const std::vector<unsigned char> &slots, const DictionaryLimits &limits,
                             Encoding encoding)
{
    const Corpus corpus(Codec(keys), texts);
    const std::vector<Candidate> candidates =
        dictionary::FindCandidates(corpus, limits, encoding, std::max<std::size_t>(2000, slots.size() * 16));
    std::vector<std::size_t> chosen, promised;
    {
        Selection selection(corpus);
        chosen = chooseGreedily(selection, candidates, slots.size(), promised);
        // Choosing one at a time can do worse than the plain count of pairs:
        // then the count is where the mending starts.
        Selection counted(corpus);
        const std::vector<std::size_t> pairs = indexesOf(candidates, frequentPairs(corpus, keys, slots.size(), encoding));
        for (const std::size_t i : pairs)
            counted.choose(candidates[i]);
        const bool countWins = counted.total() < selection.total();
        if (countWins)
            chosen = pairs;
        improve(countWins ? counted : selection, candidates, chosen, promised);
    }
    // Each entry's saving beside those before it.
    Dictionary result;
    Selection again(corpus);
    std::vector<std::string> added;
    for (const std::size_t i : chosen) {
        result.proposals.push_back({slots[added.size()], candidates[i].text, again.choose(candidates[i])});
        added.push_back(candidates[i].text);
    }
    result.bytesBefore = EncodedSize(keys, texts);
    result.bytesAfter = EncodedSize(keys, texts, added, slots);
    return result;
}

std::vector<std::string> FrequentPairs(const std::vector<TableKey> &keys, const std::vector<std::string> &texts,
                                       std::size_t count, Encoding encoding)
{
    return frequentPairs(Corpus(Codec(keys), texts), keys, count, encoding);
}

std::size_t EncodedSize(const std::vector<TableKey> &keys, const std::vector<std::string> &texts,
                        const std::vector<std::string> &added, const std::vector<unsigned char> &slots)
{
    const Codec codec(withAdded(keys, added, slots));
    std::size_t size = 0;
    for (const std::string &text : texts)
        size += codec.encode(text, Encoding::Utf8).bytes.size();
    return size;
}

} // namespace table
