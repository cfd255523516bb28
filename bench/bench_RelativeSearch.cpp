// Relative search over 64 MiB of random bytes, against the plainest search
// that tries every offset and every letter. Both find the same hits; the
// ratio printed at the end is plain time / our time, for each word.

#include "RelativeSearch.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>

namespace {

std::string g_data;

// Words of each shape: a run of one alphabet, both alphabets, the
// shortest run, no two letters side by side, and a long run.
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

std::size_t plainSearch(std::string_view data, std::string_view word)
{
    std::size_t hits = 0;
    for (std::size_t i = 0; i + word.size() <= data.size(); ++i) {
        int capitalA = -1, smallA = -1;
        bool fits = true;
        for (std::size_t k = 0; k < word.size() && fits; ++k) {
            const char c = word[k];
            const bool capital = c >= 'A' && c <= 'Z';
            if (!capital && !(c >= 'a' && c <= 'z'))
                continue;
            const int a = static_cast<std::uint8_t>(data[i + k] - (c - (capital ? 'A' : 'a')));
            int &value = capital ? capitalA : smallA;
            fits = value < 0 || value == a;
            value = a;
        }
        hits += fits;
    }
    return hits;
}

void BM_RelativeSearch(benchmark::State &state)
{
    const char *word = Words[state.range(0)];
    state.SetLabel(word);
    const table::RelativeWord relative(word);
    std::size_t hits = 0;
    for (auto _ : state)
        hits = table::RelativeSearch(g_data, relative).size();
    state.counters["hits"] = static_cast<double>(hits);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(g_data.size()));
}
BENCHMARK(BM_RelativeSearch)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainSearch(benchmark::State &state)
{
    const char *word = Words[state.range(0)];
    state.SetLabel(word);
    std::size_t hits = 0;
    for (auto _ : state)
        hits = plainSearch(g_data, word);
    state.counters["hits"] = static_cast<double>(hits);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(g_data.size()));
}
BENCHMARK(BM_PlainSearch)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints as usual and keeps each run's time per iteration by its word.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const bool ours = run.benchmark_name().starts_with("BM_RelativeSearch");
            (ours ? m_ours : m_plain)[run.report_label] = run.GetAdjustedRealTime();
        }
    }

    void printRatios() const
    {
        for (const auto &[word, ours] : m_ours)
            if (const auto plain = m_plain.find(word); plain != m_plain.end())
                std::printf("%-14s relative search %8.1f ms, every offset %8.1f ms: %.1fx faster\n",
                            word.c_str(), ours, plain->second, plain->second / ours);
    }

private:
    std::map<std::string, double> m_ours, m_plain;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    makeData();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
