// Proposals for 128 free cells (80-FF) from a generated script of about
// 1 MiB, English-like and Polish, against the classic choice of the 128
// most frequent pairs: the bytes each saves (the goal, 3% more saved than
// the pairs), with the proposals' words and with pairs only; and the time
// the proposals take, as a ratio to encoding the script once with the
// table (the goal, under 10 s).

#include "TextSamples.h"
#include "dictionary/Dictionary.h"
#include "tools/Script.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

struct Time
{
    double wall = 0;
    double cpu = 0;
};

template <typename F>
Time timed(F &&f)
{
    const auto wall = std::chrono::steady_clock::now();
    const std::clock_t cpu = std::clock();
    f();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(),
            double(std::clock() - cpu) / CLOCKS_PER_SEC};
}

void measure(const char *name, Language language)
{
    const std::string script = SampleScript(SampleStrings(language, 1u << 20));
    const std::vector<table::TableKey> keys = SampleTable();
    const std::vector<unsigned char> slots = table::FreeSlots(keys, 0x80, 0xFF);
    std::vector<std::string> texts;
    std::size_t before = 0;
    const Time encoding = timed([&] {
        texts = table::DictionaryTexts(script);
        before = table::EncodedSize(keys, texts);
    });
    std::vector<std::string> pairs;
    const Time classic = timed([&] { pairs = table::FrequentPairs(keys, texts, slots.size(), table::Encoding::Utf8); });
    const std::size_t classicAfter = table::EncodedSize(keys, texts, pairs, slots);

    std::printf("%s: a script of %zu bytes, %zu texts, %zu bytes encoded with the table, %zu free cells\n", name,
                script.size(), texts.size(), before, slots.size());
    std::printf("  the most frequent pairs:  %zu bytes after, %zu saved (%.2f s)\n", classicAfter,
                before - classicAfter, classic.wall);
    for (const bool pairsOnly : {true, false}) {
        table::Dictionary dictionary;
        const Time time = timed([&] {
            dictionary = table::ProposeDictionary(keys, texts, slots, {.maxLength = 8, .pairsOnly = pairsOnly},
                                                  table::Encoding::Utf8);
        });
        const std::size_t saved = dictionary.bytesBefore - dictionary.bytesAfter;
        std::printf("  proposals, %s: %zu bytes after, %zu saved: %.1f%% more than the pairs\n",
                    pairsOnly ? "pairs only    " : "words up to 8 ", dictionary.bytesAfter, saved,
                    100.0 * (double(saved) / double(before - classicAfter) - 1));
        std::printf("    time %.2f s wall, %.2f s CPU; over encoding the script once (%.3f s): %.1f wall, %.1f CPU\n",
                    time.wall, time.cpu, encoding.wall, time.wall / encoding.wall, time.cpu / encoding.cpu);
    }
}

} // namespace

int main()
{
    measure("English-like", Language::English);
    measure("Polish", Language::Polish);
    return 0;
}
