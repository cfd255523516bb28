// Loading and saving a large table against two ways of copying the same file
// that know nothing of tables: line by line with getline (the baseline the
// reader and writer should beat), and in large blocks (the floor no reader
// can pass). All three write a new file and flush it to the disk, and are
// timed by the wall clock.
//
//     bench_TableFile [--benchmark_repetitions=3]

#include "BenchSupport.h"
#include "io/TableFile.h"

#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path g_dir;
std::string g_input;

void flushToDisk(const std::string &name)
{
    const int fd = ::open(name.c_str(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0)
        std::abort();
    ::close(fd);
}

void BM_LoadSave(benchmark::State &state)
{
    const std::string output = (g_dir / "loadsave.tbl").string();
    for (auto _ : state) {
        table::Grid grid;
        std::string otherLines;
        table::BookmarkRows bookmarks;
        table::LoadTable(g_input, grid, otherLines, bookmarks);
        table::SaveTable(output, grid, otherLines, bookmarks);   // flushes to the disk
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(fs::file_size(g_input)));
}
BENCHMARK(BM_LoadSave)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_GetlineBaseline(benchmark::State &state)
{
    const std::string output = (g_dir / "baseline.tbl").string();
    for (auto _ : state) {
        {
            std::ifstream in(g_input, std::ios::binary);
            std::ofstream out(output, std::ios::binary);
            std::string line;
            while (std::getline(in, line))
                out << line << '\n';
        }
        flushToDisk(output);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(fs::file_size(g_input)));
}
BENCHMARK(BM_GetlineBaseline)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_BlockCopyFloor(benchmark::State &state)
{
    const std::string output = (g_dir / "floor.tbl").string();
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        const int in = ::open(g_input.c_str(), O_RDONLY);
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ssize_t n;
        while ((n = ::read(in, buffer.data(), buffer.size())) > 0)
            if (::write(out, buffer.data(), std::size_t(n)) != n)
                std::abort();
        if (n < 0 || ::fsync(out) != 0)
            std::abort();
        ::close(in);
        ::close(out);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(fs::file_size(g_input)));
}
BENCHMARK(BM_BlockCopyFloor)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    const TemporaryFolder folder;
    g_dir = folder.path();
    g_input = WriteLargeTable(g_dir);

    RatioReporter reporter({{"BM_LoadSave", "BM_GetlineBaseline"}, {"BM_LoadSave", "BM_BlockCopyFloor"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
