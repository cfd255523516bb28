// Opening a Big5-style table through the window against the table library's
// own load of the same file. The file holds about 64 MiB of entries with
// two-byte keys (thousands of "A440=..." lines), every one of them a
// multi-byte entry: the window reads it, shows the marks of the bytes that
// begin entries, and opens the list of the entries. The ratio printed at
// the end is the window's wall time over the library's, medians of five
// repetitions: on a virtual machine the first touch of fresh memory can
// slow a whole repetition several times over, on either side (where the
// guest hands freed memory back to its host, the host must find and clear
// it again at that touch).
//
// Then the list of the entries is scrolled as its scroll bar is dragged:
// the same jumps and repaints over the 6.7 million entries of that file and
// over a table of 1,000 entries, whose ratio shows what the size costs.
//
// By default the open is measured in ten fresh processes
// (RunInFreshProcesses), and the median and worst ratio printed;
// --one-process runs every benchmark once.

#include "BenchSupport.h"
#include "WindowBenchmark.h"
#include "windows/Forms.h"
#include "widgets/StringGrid.h"
#include "io/TableFile.h"
#include "windows/Unit1.h"
#include "windows/Unit4.h"

#include <QAction>
#include <QApplication>
#include <QScrollBar>

#include <cstdint>

namespace {

std::string g_input;   // 64 MiB
std::string g_small;   // 1,000 entries

void BM_LoadTable(benchmark::State &state)
{
    for (auto _ : state) {
        table::Grid grid;
        std::string otherLines;
        table::BookmarkRows bookmarks;
        table::LoadTable(g_input, grid, otherLines, bookmarks);
        benchmark::DoNotOptimize(otherLines.data());
    }
}

void BM_WindowOpensTheTable(benchmark::State &state)
{
    Forms forms;
    TForm1 &form = *forms.Form1;
    form.show();
    QApplication::processEvents();
    auto *list = form.findChild<QAction *>(QStringLiteral("Wpisywielobajtowe1"));
    for (auto _ : state) {
        // Opened as a dropped file is: the grid, its marks drawn, then the
        // list of the entries shown and drawn.
        form.WMDropFiles({QString::fromStdString(g_input)});
        QApplication::processEvents();
        form.Tablica->viewport()->repaint();
        list->trigger();
        auto *editor = form.findChild<TForm4 *>();
        QApplication::processEvents();
        editor->Lista->viewport()->repaint();

        state.PauseTiming();
        editor->BitBtn3Click();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["entries"] = double(form.multiByteEntries().size());
}

// The list of a table's entries, its scroll bar dragged to 100 places
// spread over it, each drawn.
void scrollList(benchmark::State &state, const std::string &input)
{
    Forms forms;
    TForm1 &form = *forms.Form1;
    form.show();
    form.WMDropFiles({QString::fromStdString(input)});
    form.findChild<QAction *>(QStringLiteral("Wpisywielobajtowe1"))->trigger();
    auto *editor = form.findChild<TForm4 *>();
    QApplication::processEvents();
    QScrollBar *bar = editor->Lista->verticalScrollBar();
    std::uint32_t place = 1;
    for (auto _ : state)
        for (int jump = 0; jump < 100; ++jump) {
            place = place * 1664525u + 1013904223u;
            bar->setValue(int(place % std::uint32_t(bar->maximum() + 1)));
            editor->Lista->viewport()->repaint();
        }
    state.counters["rows"] = double(editor->Lista->model()->rowCount());
    editor->BitBtn3Click();
}

void BM_ScrollLargeList(benchmark::State &state)
{
    scrollList(state, g_input);
}

void BM_ScrollSmallList(benchmark::State &state)
{
    scrollList(state, g_small);
}

} // namespace

int main(int argc, char **argv)
{
    // The open's ratio over ten fresh processes: some processes run slower
    // than others, and the worst is what a user may meet.
    if (const auto exitCode = RunInFreshProcesses(argc, argv, 10, "BM_WindowOpensTheTable|BM_LoadTable"))
        return *exitCode;
    const WindowBenchmark bench(argc, argv);
    if (bench.hasUnknownArguments())
        return 1;
    const TemporaryFolder folder;
    g_input = (folder.path() / "big5.tbl").string();
    WriteBig5StyleTable(g_input, 64u << 20);
    g_small = (folder.path() / "small.tbl").string();
    WriteBig5StyleTable(g_small, 64u << 20, 1000);
    benchmark::RegisterBenchmark("BM_WindowOpensTheTable", BM_WindowOpensTheTable)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5);
    benchmark::RegisterBenchmark("BM_LoadTable", BM_LoadTable)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5);
    benchmark::RegisterBenchmark("BM_ScrollLargeList", BM_ScrollLargeList)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(5);
    benchmark::RegisterBenchmark("BM_ScrollSmallList", BM_ScrollSmallList)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(5);
    RatioReporter reporter(std::vector<std::pair<std::string, std::string>>{
        {"BM_WindowOpensTheTable", "BM_LoadTable"}, {"BM_ScrollLargeList", "BM_ScrollSmallList"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
