// Searches any bytes for a word drawn from capitals, small letters and
// other characters. Every hit must be one: inside the bytes, in order, and
// each letter's byte minus its place in the alphabet gives the value the hit
// names for that alphabet. Over a small input the hits must also be exactly
// those a check of every offset finds.

#include "tools/RelativeSearch.h"
#include "model/TableError.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

[[noreturn]] void fault(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// The word as its letters: capital or small, place in the alphabet.
struct Letter
{
    std::size_t position;
    int index;
    bool capital;
};

std::optional<table::RelativeHit> hitAt(std::string_view data, std::size_t offset,
                                        const std::vector<Letter> &letters)
{
    table::RelativeHit hit{offset, {}, {}};
    for (const Letter &letter : letters) {
        const auto a = static_cast<std::uint8_t>(data[offset + letter.position] - letter.index);
        auto &value = letter.capital ? hit.capitalA : hit.smallA;
        if (value && *value != a)
            return std::nullopt;
        value = a;
    }
    return hit;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    std::string word;
    std::vector<Letter> letters;
    const int wordLength = input.ConsumeIntegralInRange(0, 12);
    for (int i = 0; i < wordLength; ++i) {
        const int pick = input.ConsumeIntegralInRange(0, 55);
        if (pick < 26) {
            word += static_cast<char>('A' + pick);
            letters.push_back({std::size_t(i), pick, true});
        } else if (pick < 52) {
            word += static_cast<char>('a' + pick - 26);
            letters.push_back({std::size_t(i), pick - 26, false});
        } else {
            word += pick == 52 ? "." : pick == 53 ? "ż" : pick == 54 ? " " : "9";
        }
    }
    const std::size_t maxHits = input.ConsumeBool() ? std::size_t(-1) : input.ConsumeIntegralInRange<std::size_t>(0, 8);
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const std::unique_ptr<char[]> bytes(new char[rest.size() + 1]);
    std::copy(rest.begin(), rest.end(), bytes.get());
    const std::string_view view(bytes.get(), rest.size());

    std::optional<table::RelativeWord> relative;
    try {
        relative.emplace(word);
    } catch (const table::TableError &) {
        int capitals = 0, small = 0;
        for (const Letter &letter : letters)
            (letter.capital ? capitals : small) += 1;
        if (capitals >= 2 || small >= 2)
            fault("a word with two letters of one alphabet was refused");
        return 0;
    }
    if (relative->size() != static_cast<std::size_t>(wordLength))
        fault("the word's length is not its count of characters");

    const std::vector<table::RelativeHit> hits = table::RelativeSearch(view, *relative, maxHits);
    if (hits.size() > maxHits)
        fault("more hits than asked for");
    for (std::size_t i = 0; i < hits.size(); ++i) {
        if (hits[i].offset + relative->size() > view.size())
            fault("a hit past the end of the bytes");
        if (i > 0 && hits[i].offset <= hits[i - 1].offset)
            fault("hits out of order");
        if (hitAt(view, hits[i].offset, letters) != hits[i])
            fault("a hit whose differences do not match the word");
    }
    if (view.size() <= 4096) {
        std::vector<table::RelativeHit> every;
        for (std::size_t offset = 0; offset + relative->size() <= view.size() && every.size() < maxHits; ++offset)
            if (auto hit = hitAt(view, offset, letters))
                every.push_back(*hit);
        if (every != hits)
            fault("the search missed a hit that every offset finds");
    }
    return 0;
}
