// Loading and saving a large table against the plainest line-by-line copy of
// the same file, to keep the reader and writer linear and close to I/O speed.

#include "TableFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path g_dir;
std::string g_input;

// About 64 MiB of entries, other lines and bookmarks, mixed, CR LF ends.
void writeInput()
{
    constexpr std::size_t targetSize = 64u << 20;
    const char *digits = "0123456789ABCDEF";
    std::mt19937 random(42);
    std::string text;
    text.reserve(targetSize + 256);
    while (text.size() < targetSize) {
        const unsigned byte = random() % 256;
        const std::size_t length = 1 + random() % 40;
        switch (random() % 4) {
        case 0:
        case 1:
            text += digits[byte / 16];
            text += digits[byte % 16];
            text += '=';
            text.append(length, static_cast<char>('a' + byte % 26));
            break;
        case 2:
            text += "; a line kept as it is ";
            text.append(length, '-');
            break;
        default:
            text += '(';
            text.append(1 + length / 4, digits[byte % 16]);
            text += ')';
            text.append(length, 'b');
            break;
        }
        text += "\r\n";
    }
    g_input = (g_dir / "input.tbl").string();
    std::ofstream(g_input, std::ios::binary) << text;
}

void BM_LoadSave(benchmark::State &state)
{
    const std::string output = (g_dir / "loadsave.tbl").string();
    for (auto _ : state) {
        table::Grid grid;
        std::string otherLines;
        table::BookmarkList bookmarks;
        table::LoadTable(g_input, grid, otherLines, bookmarks);
        table::SaveTable(output, grid, otherLines, bookmarks);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(g_input)));
}
BENCHMARK(BM_LoadSave)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Baseline(benchmark::State &state)
{
    const std::string output = (g_dir / "baseline.tbl").string();
    for (auto _ : state) {
        std::ifstream in(g_input, std::ios::binary);
        std::ofstream out(output, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            out << line << '\n';
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(g_input)));
}
BENCHMARK(BM_Baseline)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    std::string pattern = (fs::temp_directory_path() / "morvane-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return 1;
    g_dir = pattern;
    writeInput();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(g_dir);
    return 0;
}
