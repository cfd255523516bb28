// A 16 MiB file of 20,000 strings behind a table of 20,000 pointers: the
// script dumped through the pointers, and that script inserted back (the
// plan and its writes laid over a copy), each against decoding the same
// bytes string after string, as morvane-tbl decode --length does. The
// ratios printed at the end are each one's wall time over decoding's.

#include "BenchSupport.h"
#include "pointers/Pointer.h"
#include "tools/PointerScript.h"
#include "tools/Script.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

// With four bytes a pointer, the table takes 80,000 bytes and each string gets 834, which leaves
// 17,216 zero bytes at the end of the file.
constexpr std::size_t FileSize = 16u << 20;
constexpr std::size_t Pointers = 20000;
const table::PointerFormat Format{table::AddressMap::Linear, 32, 0, 0, false};

std::string g_file;
std::string g_script;

// Built on the first call, which makeFile makes, so no benchmark's time includes it. Its keys
// cover every byte makeFile puts in a string. The end key is written std::string(1, '\0') because
// a "\0" literal would become an empty string.
const table::Codec &codec()
{
    static const table::Codec codec = [] {
        std::vector<table::TableKey> keys;
        for (char c = 'A'; c <= 'Z'; ++c)
            keys.push_back({std::string(1, c), std::string(1, c)});
        keys.push_back({" ", " "});
        keys.push_back({"\xFE", "{*}", table::TableKey::Role::LineBreak});
        keys.push_back({std::string(1, '\0'), "{/}", table::TableKey::Role::End});
        return table::Codec(keys);
    }();
    return codec;
}

void makeFile()
{
    // The fixed seed gives the same file on every run, so times can be compared.
    std::mt19937 random(31);
    g_file.assign(FileSize, '\0');
    const std::size_t text = Pointers * Format.bytes();
    const std::size_t each = (FileSize - text) / Pointers;
    for (std::size_t i = 0; i < Pointers; ++i) {
        const std::size_t at = text + i * each;
        g_file.replace(i * Format.bytes(), Format.bytes(), table::PointerBytes(Format, std::uint32_t(at)));
        // Stops one byte short of each, leaving the zero that ends the string. Of 32 values, 26
        // give letters, five a space and one a line break: 2 is C, 28 a space, 31 the byte FE.
        for (std::size_t k = 0; k + 1 < each; ++k) {
            const unsigned r = random() % 32;
            g_file[at + k] = r < 26 ? char('A' + r) : r < 31 ? ' ' : '\xFE';
        }
    }
    // Must follow the loop, since it reads the finished pointers and strings. The script is
    // appended piece by piece.
    table::DumpThroughPointers(g_file, {0, Pointers, Format.bytes(), Format}, codec(), table::Encoding::Utf8,
                               "game.tbl", [](std::string_view s) { g_script += s; });
}

void decode(benchmark::State &state)
{
    std::size_t strings = 0;
    for (auto _ : state) {
        strings = 0;
        // Starts at the file's first byte, so the pointer table and the zeros at the end are
        // decoded as well as the strings.
        for (std::string_view rest = g_file; !rest.empty(); ++strings) {
            const table::Decoded decoded = codec().decode(rest);
            benchmark::DoNotOptimize(decoded.text.data());
            rest.remove_prefix(decoded.consumed);
        }
    }
    state.counters["strings"] = double(strings);
}

void dump(benchmark::State &state)
{
    std::size_t size = 0;
    for (auto _ : state) {
        size = 0;
        // Only adds up the sizes, so the time holds no cost of storing the script.
        table::DumpThroughPointers(g_file, {0, Pointers, Format.bytes(), Format}, codec(), table::Encoding::Utf8,
                                   "game.tbl", [&](std::string_view s) { size += s.size(); });
    }
    state.counters["script bytes"] = double(size);
}

void insert(benchmark::State &state)
{
    std::size_t writes = 0;
    for (auto _ : state) {
        const table::InsertPlan plan = table::PlanInsert(g_script, g_file, codec(), table::Encoding::Utf8);
        // A plan with problems fails the benchmark with its first message instead of passing off a
        // partial insert as a result.
        if (!plan.problems.empty())
            state.SkipWithError(plan.problems[0].message.c_str());
        // A fresh copy each time keeps g_file as it was for the next plan and the other
        // benchmarks. Each write replaces as many bytes as it brings, so the offsets of later
        // writes stay valid.
        std::string file = g_file;
        for (const table::ScriptWrite &write : plan.writes)
            file.replace(write.offset, write.bytes.size(), write.bytes);
        writes = plan.writes.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["writes"] = double(writes);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    makeFile();
    benchmark::RegisterBenchmark("Decode", decode)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("DumpThroughPointers", dump)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("InsertThroughPointers", insert)->Unit(benchmark::kMillisecond)->UseRealTime();
    // Each pair is the measured name and the one it is divided by; they must match the registered
    // names.
    RatioReporter reporter({{"DumpThroughPointers", "Decode"}, {"InsertThroughPointers", "Decode"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
