#include "BenchSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

std::string WriteLargeTable(const std::filesystem::path &dir)
{
    constexpr std::size_t targetSize = 64u << 20;
    const char *digits = "0123456789ABCDEF";
    std::mt19937 random(42);
    const std::string name = (dir / "input.tbl").string();
    std::ofstream out(name, std::ios::binary);
    std::string text;
    std::size_t written = 0;
    while (written + text.size() < targetSize) {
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
        if (text.size() > (1u << 16)) {
            out << text;
            written += text.size();
            text.clear();
        }
    }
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
    while (written < targetSize) {
        piece.clear();
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
            for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
                for (const unsigned byte : {lead, trail}) {
                    piece += digits[byte / 16];
                    piece += digits[byte % 16];
                }
                piece += '=';
                piece += char(0xE0 | character >> 12);
                piece += char(0x80 | (character >> 6 & 0x3F));
                piece += char(0x80 | (character & 0x3F));
                piece += "\r\n";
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
    for (const Run &run : runs)
        if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0)
            m_seconds[run.run_name.function_name].push_back(run.real_accumulated_time
                                                             / double(run.iterations));
}

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    const auto median = [this](const std::string &name) {
        std::vector<double> times = m_seconds[name];
        if (times.empty())
            return 0.0;
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    };
    for (const auto &[over, under] : m_pairs) {
        const double a = median(over), b = median(under);
        if (a > 0 && b > 0)
            std::printf("%s / %s (median wall time): %.1f ms / %.1f ms = %.2f\n", over.c_str(),
                        under.c_str(), a * 1e3, b * 1e3, a / b);
    }
}

TemporaryFolder::TemporaryFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "morvane-bench-XXXXXX").string();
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
