#include "tools/RelativeSearch.h"

#include "text/Unicode.h"
#include "model/TableError.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

namespace table {

RelativeWord::RelativeWord(std::string_view word)
{
    int capitals = 0, small = 0;
    for (std::size_t at = 0; at < word.size(); ++m_size) {
        const char c = word[at];
        if (c >= 'A' && c <= 'Z') {
            m_letters.push_back({m_size, static_cast<std::uint8_t>(c - 'A'), true});
            ++capitals;
        } else if (c >= 'a' && c <= 'z') {
            m_letters.push_back({m_size, static_cast<std::uint8_t>(c - 'a'), false});
            ++small;
        }
        at += CharacterLength(word.substr(at), Encoding::Utf8);
    }
    if (capitals < 2 && small < 2)
        throw TableError("Słowo musi mieć co najmniej dwie wielkie albo dwie małe litery (A-Z, a-z).");
}

namespace {

constexpr std::size_t Block = 4096;

// Marks the offsets of one block whose bytes at two letters of one alphabet
// differ as the letters do. A whole block has a fixed count and no overlap,
// which is what lets the compiler turn the loop into vector compares at -O2.
// Over 64 MiB this scan ran four times and more faster than Boyer-Moore-
// Horspool over the differences for words of 2 to 13 letters: Horspool's
// shifts are short here, and each waits for the load before it.
void markBlock(const std::uint8_t *__restrict first, const std::uint8_t *__restrict second,
               std::uint8_t want, std::uint8_t *__restrict marks)
{
    for (std::size_t j = 0; j < Block; ++j)
        marks[j] = static_cast<std::uint8_t>(second[j] - first[j]) == want;
}

std::optional<RelativeHit> verify(const std::uint8_t *data, std::size_t offset,
                                  const std::vector<RelativeWord::Letter> &letters)
{
    RelativeHit hit;
    hit.offset = offset;
    for (const RelativeWord::Letter &letter : letters) {
        const auto a = static_cast<std::uint8_t>(data[offset + letter.position] - letter.index);
        std::optional<std::uint8_t> &value = letter.capital ? hit.capitalA : hit.smallA;
        if (value && *value != a)
            return std::nullopt;
        value = a;
    }
    return hit;
}

} // namespace

std::vector<RelativeHit> RelativeSearch(std::string_view bytes, const RelativeWord &word,
                                        std::size_t maxHits)
{
    std::vector<RelativeHit> hits;
    if (bytes.size() < word.size() || maxHits == 0)
        return hits;
    const auto *data = reinterpret_cast<const std::uint8_t *>(bytes.data());
    const std::size_t last = bytes.size() - word.size();

    // The first two letters of one alphabet pick the candidates; each is then
    // checked letter by letter.
    const auto &letters = word.letters();
    const RelativeWord::Letter *a = nullptr, *b = nullptr;
    for (const bool capital : {true, false}) {
        a = b = nullptr;
        for (const RelativeWord::Letter &letter : letters)
            if (letter.capital == capital && !b)
                (a ? b : a) = &letter;
        if (b)
            break;
    }
    const auto want = static_cast<std::uint8_t>(b->index - a->index);

    std::uint8_t marks[Block];
    for (std::size_t start = 0; start <= last; start += Block) {
        const std::size_t n = std::min(Block, last - start + 1);
        const std::uint8_t *first = data + start + a->position;
        const std::uint8_t *second = data + start + b->position;
        if (n == Block)
            markBlock(first, second, want, marks);
        else
            for (std::size_t j = 0; j < n; ++j)
                marks[j] = static_cast<std::uint8_t>(second[j] - first[j]) == want;
        for (std::size_t j = 0; j < n; ++j) {
            const void *mark = std::memchr(marks + j, 1, n - j);
            if (!mark)
                break;
            j = static_cast<std::size_t>(static_cast<const std::uint8_t *>(mark) - marks);
            if (auto hit = verify(data, start + j, letters)) {
                hits.push_back(*hit);
                if (hits.size() == maxHits)
                    return hits;
            }
        }
    }
    return hits;
}

namespace {

// Calls f(byte, letter) for each letter the hit stands for.
template <typename F>
void forEachLetter(const RelativeHit &hit, F f)
{
    for (int k = 0; k < 26; ++k) {
        if (hit.capitalA)
            f(static_cast<std::uint8_t>(*hit.capitalA + k), static_cast<char>('A' + k));
        if (hit.smallA)
            f(static_cast<std::uint8_t>(*hit.smallA + k), static_cast<char>('a' + k));
    }
}

} // namespace

std::vector<TableKey> AlphabetKeys(const RelativeHit &hit)
{
    std::vector<TableKey> keys;
    forEachLetter(hit, [&](std::uint8_t byte, char letter) {
        keys.push_back({std::string(1, static_cast<char>(byte)), std::string(1, letter)});
    });
    return keys;
}

ContextKeys::ContextKeys(std::vector<TableKey> tableKeys)
{
    // Keys of different lengths never replace one another, so the letters
    // meet only the keys of one byte; the longer keys keep their order
    // among themselves, which is all that decides between them.
    const auto longer = std::stable_partition(tableKeys.begin(), tableKeys.end(),
                                              [](const TableKey &key) { return key.bytes.size() <= 1; });
    m_oneByte.assign(std::make_move_iterator(tableKeys.begin()), std::make_move_iterator(longer));
    tableKeys.erase(tableKeys.begin(), longer);
    m_longer = std::make_shared<const KeyIndex>(std::move(tableKeys));
}

ContextKeys::ContextKeys(std::vector<TableKey> oneByte, std::shared_ptr<const KeyIndex> longer)
    : m_oneByte(std::move(oneByte)), m_longer(longer ? std::move(longer) : std::make_shared<const KeyIndex>())
{
}

std::string HitContext(std::string_view data, const RelativeHit &hit, std::size_t wordSize,
                       const ContextKeys &tableKeys, std::size_t before, std::size_t after)
{
    std::vector<TableKey> keys = tableKeys.m_oneByte;
    const std::vector<TableKey> letters = AlphabetKeys(hit);
    keys.insert(keys.end(), letters.begin(), letters.end());
    const std::size_t start = hit.offset > before ? hit.offset - before : 0;
    const std::size_t end = std::min(data.size(), hit.offset + wordSize + after);
    if (start >= end)
        return {};
    return Codec(std::move(keys), tableKeys.m_longer)
        .decode(data.substr(start, end - start), {.stopAtEnd = false, .unmapped = "."})
        .text;
}

std::vector<std::uint8_t> AlphabetConflicts(const Grid &grid, const RelativeHit &hit)
{
    std::vector<std::uint8_t> conflicts;
    forEachLetter(hit, [&](std::uint8_t byte, char letter) {
        const std::string &text = grid.Cells(Grid::colOf(byte), Grid::rowOf(byte));
        if (!text.empty() && text != std::string_view(&letter, 1))
            conflicts.push_back(byte);
    });
    std::sort(conflicts.begin(), conflicts.end());
    return conflicts;
}

void WriteAlphabet(Grid &grid, const RelativeHit &hit, bool overwrite)
{
    forEachLetter(hit, [&](std::uint8_t byte, char letter) {
        const int col = Grid::colOf(byte), row = Grid::rowOf(byte);
        const std::string &text = grid.Cells(col, row);
        if (overwrite || text.empty())
            grid.setCell(col, row, std::string_view(&letter, 1));
    });
}

} // namespace table
