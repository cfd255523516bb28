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

// The fewest bytes of each run with the table and the texts chosen so far,
// and what a candidate would save beside them.
class Selection
{
public:
    explicit Selection(const Corpus &corpus) : m_corpus(corpus), m_chosenAt(corpus.text().size(), None)
    {
        for (std::size_t run = 0; run < corpus.runs(); ++run)
            m_runBytes.push_back(runBytes(run, {}));
    }

    // The bytes the candidate saves, run by run where it comes.
    std::size_t saving(const Candidate &candidate)
    {
        std::size_t saved = 0;
        forEachRun(candidate, [&](std::size_t run, std::span<const std::uint32_t> at) {
            const Edge edge{std::uint32_t(candidate.text.size()), at};
            saved += m_runBytes[run] - std::min(m_runBytes[run], runBytes(run, edge));
        });
        return saved;
    }

    void choose(const Candidate &candidate)
    {
        for (const std::uint32_t at : candidate.at) {
            m_chosen.push_back({std::uint32_t(candidate.text.size()), m_chosenAt[at]});
            m_chosenAt[at] = std::uint32_t(m_chosen.size() - 1);
        }
        forEachRun(candidate, [&](std::size_t run, std::span<const std::uint32_t>) {
            m_runBytes[run] = runBytes(run, {});
        });
    }

private:
    static constexpr std::uint32_t None = UINT32_MAX;

    // A candidate's places within one run, and its length.
    struct Edge
    {
        std::uint32_t length = 0;
        std::span<const std::uint32_t> at;
    };
    struct Chosen
    {
        std::uint32_t length;
        std::uint32_t next;   // another chosen text at the same place, or None
    };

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

    // The fewest bytes of a run, from its end backwards, with the table's
    // steps, the chosen texts and `extra` (a byte each).
    std::uint32_t runBytes(std::size_t run, Edge extra)
    {
        const std::size_t start = m_corpus.runStart(run), end = m_corpus.runEnd(run);
        m_bytes.assign(end - start + 1, Corpus::Unreached);
        m_bytes[end - start] = 0;
        std::size_t next = extra.at.size();
        const auto after = [&](std::size_t to) { return m_bytes[to - start]; };
        for (std::size_t at = end; at-- > start;) {
            if (!m_corpus.isCharacter(at))
                continue;
            std::uint64_t best = Corpus::Unreached;
            for (const Corpus::Step *step = m_corpus.stepsBegin(at); step != m_corpus.stepsEnd(at); ++step)
                if (after(at + step->length) != Corpus::Unreached)
                    best = std::min<std::uint64_t>(best, step->bytes + std::uint64_t(after(at + step->length)));
            for (std::uint32_t c = m_chosenAt[at]; c != None; c = m_chosen[c].next)
                best = std::min<std::uint64_t>(best, 1 + std::uint64_t(after(at + m_chosen[c].length)));
            if (next > 0 && extra.at[next - 1] == at) {
                --next;
                best = std::min<std::uint64_t>(best, 1 + std::uint64_t(after(at + extra.length)));
            }
            m_bytes[at - start] = std::uint32_t(std::min<std::uint64_t>(best, Corpus::Unreached));
        }
        return m_bytes[0];
    }

    const Corpus &m_corpus;
    std::vector<std::uint32_t> m_runBytes;
    std::vector<std::uint32_t> m_chosenAt;   // the first chosen text at each place
    std::vector<Chosen> m_chosen;
    std::vector<std::uint32_t> m_bytes;      // of the run at hand, from each place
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

Dictionary ProposeDictionary(const std::vector<TableKey> &keys, const std::vector<std::string> &texts,
                             const std::vector<unsigned char> &slots, const DictionaryLimits &limits,
                             Encoding encoding)
{
    const Corpus corpus(Codec(keys), texts);
    const std::vector<Candidate> candidates =
        dictionary::FindCandidates(corpus, limits, encoding, std::max<std::size_t>(2000, slots.size() * 16));
    Selection selection(corpus);

    // The most saving first, the more common on a tie. A candidate's saving
    // seldom grows as others are chosen, so one reckoned again in this
    // round that still leads is taken, and the others wait.
    using Entry = std::tuple<std::size_t, std::size_t, std::size_t>;   // saving, round reckoned, candidate
    const auto below = [](const Entry &a, const Entry &b) {
        return std::get<0>(a) != std::get<0>(b) ? std::get<0>(a) < std::get<0>(b) : std::get<2>(a) > std::get<2>(b);
    };
    std::priority_queue<Entry, std::vector<Entry>, decltype(below)> queue(below);
    for (std::size_t i = 0; i < candidates.size(); ++i)
        queue.emplace(selection.saving(candidates[i]), 0, i);
    Dictionary result;
    while (result.proposals.size() < slots.size() && !queue.empty()) {
        const auto [saving, round, i] = queue.top();
        queue.pop();
        if (saving == 0)
            break;
        if (round != result.proposals.size()) {
            queue.emplace(selection.saving(candidates[i]), result.proposals.size(), i);
            continue;
        }
        selection.choose(candidates[i]);
        result.proposals.push_back({slots[result.proposals.size()], candidates[i].text, saving});
    }
    std::vector<std::string> added;
    for (const Proposal &proposal : result.proposals)
        added.push_back(proposal.text);
    result.bytesBefore = EncodedSize(keys, texts);
    result.bytesAfter = EncodedSize(keys, texts, added, slots);
    return result;
}

std::vector<std::string> FrequentPairs(const std::vector<TableKey> &keys, const std::vector<std::string> &texts,
                                       std::size_t count, Encoding encoding)
{
    const Corpus corpus(Codec(keys), texts);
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
