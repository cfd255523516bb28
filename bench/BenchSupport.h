#pragma once

// What the benchmarks share: the large table they read, and a reporter that
// prints, after the usual table, how the benchmarks' wall times compare.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Writes about 64 MiB of entries, other lines and bookmarks, mixed, with
// CR LF ends, into `dir`, and returns the file's name. The text goes out in
// pieces, so that making it leaves no mark on the process's peak memory.
std::string WriteLargeTable(const std::filesystem::path &dir);

// Writes a Big5-style table into the file `name`: keys 8140 to FEFE over and
// over, each with one CJK character in UTF-8, to `targetSize` bytes or the
// first `entries` entries of it.
void WriteBig5StyleTable(const std::string &name, std::size_t targetSize, std::size_t entries = SIZE_MAX);

// The console report, followed by two lines for each pair given: the median
// wall time per iteration of the first benchmark over that of the second,
// and the same of their CPU time (which tells a slower program from a
// machine busy with other work).
// A pair names benchmarks by their function name (BM_... without arguments).
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs);

    void ReportRuns(const std::vector<Run> &runs) override;
    void Finalize() override;

private:
    std::vector<std::pair<std::string, std::string>> m_pairs;
    // Per iteration, each repetition.
    std::map<std::string, std::vector<double>> m_seconds, m_cpuSeconds;
};

// A process's first run can be much slower or faster than the next one's
// (fresh memory, the page cache, the machine's other work), so a figure
// from one process says little. Unless given --one-process, the program
// runs itself `processes` times, each a fresh process with the same
// arguments (the benchmarks `filter` names, where no filter is given),
// prints the first one's report and the ratios of the others, then the
// median and the worst of each ratio over all of them, and returns the exit
// code to end with. Given --one-process, it takes that argument out and
// returns nothing: the caller runs its benchmarks.
std::optional<int> RunInFreshProcesses(int &argc, char **argv, int processes, const std::string &filter);

// The memory the process has held at its peak, in bytes (0 where the
// system does not say).
std::size_t PeakResident();

// A temporary folder, removed with everything in it at the end.
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder &) = delete;
    TemporaryFolder &operator=(const TemporaryFolder &) = delete;

    const std::filesystem::path &path() const { return m_path; }

private:
    std::filesystem::path m_path;
};
