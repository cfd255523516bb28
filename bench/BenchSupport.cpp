/*
 * Makes the benchmarks' input tables and turns their timings into ratios that hold over several
 * processes. RatioReporter gathers seconds per iteration as runs come in and prints the medians'
 * ratios in Finalize. RunInFreshProcesses starts the program again through a pipe and reads those
 * ratio lines back as text, so the wording printed by Finalize and the parsing there must change
 * together.
 */
#include "BenchSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

std::string WriteLargeTable(const std::filesystem::path &dir)
{
    constexpr std::size_t targetSize = 64u << 20;
    const char *digits = "0123456789ABCDEF";
    // A fixed seed, and plain remainders instead of library distributions, give the same table at
    // each run.
    std::mt19937 random(42);
    const std::string name = (dir / "input.tbl").string();
    std::ofstream out(name, std::ios::binary);
    std::string text;
    std::size_t written = 0;
    // Counts what still waits in `text` too, so the file passes the target by less than one line.
    while (written + text.size() < targetSize) {
        const unsigned byte = random() % 256;
        const std::size_t length = 1 + random() % 40;
        // Two cases of four make entries, about half of the lines. Byte 4B (75) with length 3
        // gives "4B=xxx", as 75 % 26 is 23.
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
        if (text.size() > (1u << 16)) {
            out << text;
            written += text.size();
            text.clear();
        }
    }
    // The rest, which never reached the 64 KiB that sends a piece out.
    out << text;
    return name;
}

void WriteBig5StyleTable(const std::string &name, std::size_t targetSize, std::size_t entries)
{
    const char *digits = "0123456789ABCDEF";
    std::ofstream out(name, std::ios::binary);
    std::string piece;
    std::size_t written = 0;
    char32_t character = 0x4E00;
    // The size is checked only between passes over the keys. A pass is 126 lead by 191 trail
    // bytes, 24,066 lines of 10 bytes, so even a target of one byte gives 240,660 bytes unless
    // `entries` ends it sooner.
    while (written < targetSize) {
        piece.clear();
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
            for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
                for (const unsigned byte : {lead, trail}) {
                    piece += digits[byte / 16];
                    piece += digits[byte % 16];
                }
                piece += '=';
                // Three bytes are right for the whole range used here: 4E00 becomes E4 B8 80.
                piece += char(0xE0 | character >> 12);
                piece += char(0x80 | (character >> 6 & 0x3F));
                piece += char(0x80 | (character & 0x3F));
                piece += "\r\n";
                // There are 20,992 characters for 24,066 keys, so a key gets another character in
                // the next pass.
                character = character == 0x9FFF ? 0x4E00 : character + 1;
                if (--entries == 0) {
                    out << piece;
                    return;
                }
            }
        out << piece;
        written += piece.size();
    }
}

RatioReporter::RatioReporter(std::vector<std::pair<std::string, std::string>> pairs)
    : m_pairs(std::move(pairs))
{
}

void RatioReporter::ReportRuns(const std::vector<Run> &runs)
{
    ConsoleReporter::ReportRuns(runs);
    // Aggregates such as the mean arrive as runs too and must not count as timings. The function
    // name leaves arguments out, so runs of one benchmark with different arguments share a list.
    for (const Run &run : runs)
        if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0) {
            m_seconds[run.run_name.function_name].push_back(run.real_accumulated_time
                                                             / double(run.iterations));
            m_cpuSeconds[run.run_name.function_name].push_back(run.cpu_accumulated_time
                                                                / double(run.iterations));
        }
}

namespace {

// Seconds in ms, or in us where they are less than one.
std::string shown(double seconds)
{
    char text[32];
    if (seconds >= 1e-3)
        std::snprintf(text, sizeof text, "%.1f ms", seconds * 1e3);
    else
        std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
    return text;
}

} // namespace

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    // Takes a copy, so sorting leaves the gathered order alone. An even count gives the upper of
    // the two middle values: 1, 2, 3, 4 gives 3.
    const auto median = [](std::vector<double> times) {
        if (times.empty())
            return 0.0;
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    };
    for (const auto &[over, under] : m_pairs)
        for (auto *seconds : {&m_seconds, &m_cpuSeconds}) {
            // A benchmark that the filter left out gets an empty list here, hence a median of 0,
            // and its pair prints nothing.
            const double a = median((*seconds)[over]), b = median((*seconds)[under]);
            if (a > 0 && b > 0)
                std::printf("%s / %s (median %s time): %s / %s = %.2f\n", over.c_str(), under.c_str(),
                            seconds == &m_seconds ? "wall" : "CPU", shown(a).c_str(), shown(b).c_str(), a / b);
        }
}

TemporaryFolder::TemporaryFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "morvane-bench-XXXXXX").string();
    // mkdtemp writes the folder's real name over the X's, so the string must be writable and is
    // the path afterwards.
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    m_path = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    std::filesystem::remove_all(m_path);
}

namespace {

// Single quotes keep the shell from reading anything inside them. A quote in the text closes them,
// stands escaped and opens them again: it's becomes 'it'\''s'.
std::string shellQuoted(const std::string &text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

std::optional<int> RunInFreshProcesses(int &argc, char **argv, int processes, const std::string &filter)
{
    const std::string once = "--one-process";
    for (int i = 1; i < argc; ++i)
        if (argv[i] == once) {
            // Moves the closing null pointer down as well, so argv still ends where the lowered
            // argc says. The children get this argument below, so they stop here and start no
            // processes of their own.
            std::copy(argv + i + 1, argv + argc + 1, argv + i);
            --argc;
            return std::nullopt;
        }

    std::string command = shellQuoted(argv[0]) + " " + once;
    bool filtered = false;
    for (int i = 1; i < argc; ++i) {
        filtered = filtered || std::string(argv[i]).rfind("--benchmark_filter", 0) == 0;
        command += " " + shellQuoted(argv[i]);
    }
    if (!filtered)
        command += " " + shellQuoted("--benchmark_filter=" + filter);
    // What each process says on its error stream too, in its place.
    command += " --benchmark_color=false 2>&1";

    // "A / B (median wall time): x ms / y ms = R" (or us), by "A / B (median wall
    // time)"; the same of CPU time.
    std::map<std::string, std::vector<double>> ratios;
    const std::string marker = " time): ";
    for (int process = 1; process <= processes; ++process) {
        FILE *pipe = ::popen(command.c_str(), "r");
        if (!pipe) {
            std::perror("popen");
            return 1;
        }
        std::string output;
        char buffer[4096];
        // Reads to the end before pclose, which waits for the child: a child writing into a full
        // pipe would never finish.
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        // One failed process ends the whole measurement, with its output shown and no summary of
        // the ratios so far.
        if (::pclose(pipe) != 0) {
            std::fprintf(stderr, "process %d failed:\n%s", process, output.c_str());
            return 1;
        }
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            // Colour codes would spoil the keys: "\x1B[mBM_A" loses its escape character here and
            // the "[m" left over just below.
            line.erase(std::remove(line.begin(), line.end(), '\x1B'), line.end());
            if (line.starts_with("[m"))
                line.erase(0, 2);
            const std::size_t at = line.find(marker), equals = line.rfind("= ");
            if (at == std::string::npos || equals == std::string::npos) {
                // The ordinary report is shown once; ratio lines are shown for each process.
                if (process == 1)
                    std::printf("%s\n", line.c_str());
                continue;
            }
            // Dropping the marker's last two characters keeps the bracket but not the colon: "A /
            // B (median wall time): 2.0 ms / 1.0 ms = 2.00" files 2.00 under "A / B (median wall
            // time)".
            ratios[line.substr(0, at + marker.size() - 2)].push_back(std::stod(line.substr(equals + 2)));
            std::printf("process %2d: %s\n", process, line.c_str());
        }
        std::fflush(stdout);
    }
    for (auto &[pair, values] : ratios) {
        // Ascending, so the last value is the worst: there the first benchmark of the pair was
        // slowest against the second.
        std::sort(values.begin(), values.end());
        std::printf("%s over %zu processes: median %.2f, worst %.2f, best %.2f\n", pair.c_str(), values.size(),
                    values[values.size() / 2], values.back(), values.front());
    }
    return 0;
}

std::size_t PeakResident()
{
    // The line gives kibibytes after its six-character label; stoul skips the blanks and stops at
    // the unit, so 1234 kB returns 1,263,616.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoul(line.substr(6)) * 1024;
    return 0;
}
