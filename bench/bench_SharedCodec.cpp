// The one codec the windows share, on the 64 MiB Big5-style table (6.7
// million entries over 24 thousand distinct keys):
// - the window's peak memory with Podgląd open and showing a file, over its
//   peak with the same table open and Podgląd closed; each in a fresh
//   process of its own (this program, run with --peak), so that neither
//   sees the other's peak;
// - a relative search in the window once the table's keys are ready (its
//   second search), over the same search with an empty table: the ratio
//   printed at the end, medians of five repetitions.
//
//     bench_SharedCodec            (the peaks, then the searches)
//     bench_SharedCodec --peak=closed|preview TABLE FILE   (one peak)

#include "BenchSupport.h"
#include "WindowBenchmark.h"
#include "windows/Forms.h"
#include "windows/Unit1.h"
#include "windows/Unit6.h"
#include "windows/Unit7.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTreeWidget>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

namespace {

std::string g_table;   // 64 MiB
std::string g_file;    // what the windows read through the table

void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// A file of 4 MiB of noise with the word "Morvane" in it every 4 KiB,
// shifted as a game's own alphabet would shift it.
void writeSearchedFile(const std::string &name)
{
    std::mt19937 random(20261218);
    std::string bytes(4u << 20, '\0');
    for (char &byte : bytes)
        byte = char(random() & 0xFF);
    const std::string word = "Morvane";
    for (std::size_t at = 0; at + word.size() < bytes.size(); at += 4096)
        for (std::size_t i = 0; i < word.size(); ++i)
            bytes[at + i] = char(word[i] + int(at / 4096 % 64));
    std::ofstream(name, std::ios::binary) << bytes;
}

// One peak: the table opened, and Podgląd shown with the file or not.
int reportPeak(int argc, char **argv, bool preview)
{
    const WindowBenchmark bench(argc, argv);
    Forms forms;
    TForm1 &form = *forms.Form1;
    form.show();
    form.WMDropFiles({QString::fromLocal8Bit(argv[2])});
    settle();
    if (preview) {
        form.findChild<QAction *>(QStringLiteral("Podglad1"))->trigger();
        form.findChild<TForm6 *>()->openFile(QString::fromLocal8Bit(argv[3]));
        settle();
    }
    std::printf("%zu\n", PeakResident());
    return 0;
}

std::size_t peakOf(const char *self, const char *which)
{
    const std::string command = std::string("'") + self + "' --peak=" + which + " '" + g_table + "' '" + g_file + "'";
    FILE *pipe = ::popen(command.c_str(), "r");
    std::size_t peak = 0;
    if (!pipe || std::fscanf(pipe, "%zu", &peak) != 1)
        std::fprintf(stderr, "no peak from %s\n", command.c_str());
    if (pipe)
        ::pclose(pipe);
    return peak;
}

// Searches for "Morvane" in the file with the table at `table` (none: an
// empty one); the first search, outside the timing, makes the keys ready.
void searchWithTable(benchmark::State &state, const std::string &table)
{
    Forms forms;
    TForm1 &form = *forms.Form1;
    form.show();
    if (!table.empty())
        form.WMDropFiles({QString::fromStdString(table)});
    form.findChild<QAction *>(QStringLiteral("Szukaniewzgledne1"))->trigger();
    auto *search = form.findChild<TForm7 *>();
    search->openFile(QString::fromStdString(g_file));
    search->Slowo->setText(QStringLiteral("Morvane"));
    search->SzukajClick();
    settle();
    for (auto _ : state) {
        search->SzukajClick();
        settle();
    }
    state.counters["hits"] = double(search->Trafienia->topLevelItemCount());
}

void BM_SecondSearchLargeTable(benchmark::State &state)
{
    searchWithTable(state, g_table);
}

void BM_SearchEmptyTable(benchmark::State &state)
{
    searchWithTable(state, {});
}

} // namespace

int main(int argc, char **argv)
{
    for (const char *which : {"closed", "preview"})
        if (argc == 4 && std::strcmp(argv[1], (std::string("--peak=") + which).c_str()) == 0) {
            argc = 1;
            return reportPeak(argc, argv, std::strcmp(which, "preview") == 0);
        }
    const TemporaryFolder folder;
    g_table = (folder.path() / "big5.tbl").string();
    WriteBig5StyleTable(g_table, 64u << 20);
    g_file = (folder.path() / "game.bin").string();
    writeSearchedFile(g_file);

    const std::size_t closed = peakOf(argv[0], "closed");
    const std::size_t preview = peakOf(argv[0], "preview");
    std::printf("Peak memory with the 64 MiB Big5-style table open: Podgląd closed %.1f MiB, "
                "Podgląd open %.1f MiB: %.2f times\n",
                closed / 1048576.0, preview / 1048576.0, closed ? double(preview) / double(closed) : 0.0);

    const WindowBenchmark bench(argc, argv);
    if (bench.hasUnknownArguments())
        return 1;
    benchmark::RegisterBenchmark("BM_SecondSearchLargeTable", BM_SecondSearchLargeTable)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5);
    benchmark::RegisterBenchmark("BM_SearchEmptyTable", BM_SearchEmptyTable)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5);
    RatioReporter reporter({std::pair<std::string, std::string>("BM_SecondSearchLargeTable", "BM_SearchEmptyTable")});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
