// Relative search over 64 MiB of random bytes, against the plainest search
// that tries every offset and every letter. Both find the same hits; the
// ratios printed at the end are the plain search's wall time over ours.

#include "BenchSupport.h"
#include "EveryOffset.h"
#include "tools/RelativeSearch.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

std::string g_data;

// Words of each shape: a run of one alphabet, both alphabets, the shortest
// word, no two letters side by side, and a long word.
const char *const Words[] = {"HELLO", "Morvane", "AB", "a-b-c", "Extraordinary"};

void makeData()
{
    std::mt19937_64 random(11);
    g_data.resize(64u << 20);
    for (std::size_t i = 0; i + 8 <= g_data.size(); i += 8) {
        const std::uint64_t r = random();
        for (int k = 0; k < 8; ++k)
            g_data[i + k] = static_cast<char>(r >> (8 * k));
    }
}

void relativeSearch(benchmark::State &state, const char *word)
{
    const table::RelativeWord relative(word);
    std::size_t hits = 0;
    for (auto _ : state)
        hits = table::RelativeSearch(g_data, relative).size();
    state.counters["hits"] = static_cast<double>(hits);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(g_data.size()));
}

void plainSearch(benchmark::State &state, const char *word)
{
    std::size_t hits = 0;
    for (auto _ : state)
        hits = everyOffset(g_data, word).size();
    state.counters["hits"] = static_cast<double>(hits);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(g_data.size()));
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    makeData();
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const char *word : Words) {
        const std::string ours = std::string("RelativeSearch/") + word;
        const std::string plain = std::string("EveryOffset/") + word;
        benchmark::RegisterBenchmark(ours.c_str(), relativeSearch, word)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark(plain.c_str(), plainSearch, word)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        pairs.emplace_back(plain, ours);
    }
    RatioReporter reporter(pairs);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
