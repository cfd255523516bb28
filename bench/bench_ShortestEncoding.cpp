// Encoding 16 MiB of English-like text with the fewest bytes, against the
// greedy way (the longest text at each place) on the same text and table: a
// one-byte table with 128 pairs and words on 80-FF, the pairs and words
// most frequent in the text. The ratio printed at the end is the shortest
// encoding's wall time over the greedy one's; the bytes each gives are
// counters.

#include "BenchSupport.h"
#include "TextSamples.h"
#include "codec/Codec.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>

namespace {

std::string g_text;
std::vector<table::TableKey> g_keys;

// The `n` texts of `length` bytes (or whole words of three letters or more,
// for length 0) that come most often in the text, with no line break, end
// or byte of a longer character in them.
std::vector<std::string> mostFrequent(std::string_view text, std::size_t length, std::size_t n)
{
    std::map<std::string_view, std::size_t> counts;
    const auto plain = [](std::string_view piece) {
        return std::all_of(piece.begin(), piece.end(), [](char c) {
            return c >= 0x20 && c < 0x7F && c != '{' && c != '/' && c != '}';
        });
    };
    if (length > 0) {
        for (std::size_t i = 0; i + length <= text.size(); ++i)
            if (plain(text.substr(i, length)))
                ++counts[text.substr(i, length)];
    } else {
        for (std::size_t i = 0; i < text.size();) {
            std::size_t end = i;
            while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end])))
                ++end;
            if (end - i >= 3)
                ++counts[text.substr(i, end - i)];
            i = std::max(end, i + 1);
        }
    }
    std::vector<std::pair<std::size_t, std::string_view>> ranked;
    for (const auto &[piece, count] : counts)
        ranked.emplace_back(count, piece);
    std::sort(ranked.rbegin(), ranked.rend());
    std::vector<std::string> result;
    for (std::size_t i = 0; i < std::min(n, ranked.size()); ++i)
        result.emplace_back(ranked[i].second);
    return result;
}

void makeData()
{
    for (const std::string &piece : SampleStrings(Language::English, 16u << 20))
        g_text += piece;
    g_keys = SampleTable();
    std::vector<std::string> entries = mostFrequent(g_text, 2, 96);
    for (const std::string &word : mostFrequent(g_text, 0, 32))
        entries.push_back(word);
    for (std::size_t i = 0; i < entries.size(); ++i)
        g_keys.push_back({std::string(1, static_cast<char>(0x80 + i)), entries[i]});
}

void encode(benchmark::State &state, table::EncodingWay way)
{
    table::Codec codec(g_keys);
    codec.setEncodingWay(way);
    table::Encoded encoded;
    for (auto _ : state)
        encoded = codec.encode(g_text, table::Encoding::Utf8);
    if (!encoded.ok())
        state.SkipWithError("the text did not encode");
    state.counters["bytes"] = static_cast<double>(encoded.bytes.size());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(g_text.size()));
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    makeData();
    benchmark::RegisterBenchmark("BM_Greedy", encode, table::EncodingWay::Greedy)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
    benchmark::RegisterBenchmark("BM_Shortest", encode, table::EncodingWay::Shortest)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
    RatioReporter reporter({std::pair<std::string, std::string>("BM_Shortest", "BM_Greedy")});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
