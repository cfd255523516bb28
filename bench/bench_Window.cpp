// The table's large files through the main window (offscreen), against the
// table library alone on the same work:
// - opening a 64 MiB table with the menu's open command, against LoadTable
//   into a fresh table (both let go of the table read before);
// - with a cell of 64 MiB in the table: painting the grid, selecting that
//   cell from another one, typing in the cell beside it, and the position
//   read-out for it, each of which must answer at once;
// - the window's peak memory with the 64 MiB table open, above the idle
//   window, measured first in a fresh process.
//
// By default the open is measured in ten fresh processes (RunInFreshProcesses),
// each reporting the memory too; --one-process runs every benchmark once:
//
//     bench_Window [--one-process] [--benchmark_repetitions=3]

#include "BenchSupport.h"
#include "WindowBenchmark.h"
#include "windows/Forms.h"
#include "widgets/StringGrid.h"
#include "io/TableFile.h"
#include "windows/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <cstdio>
#include <functional>
#include <fstream>

namespace fs = std::filesystem;

namespace {

std::string g_input;      // the 64 MiB table
std::string g_longCell;   // a table whose cell 41 holds 64 MiB

// Runs what the window has to do after a command: posted events, repaints.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

std::unique_ptr<Forms> makeWindow()
{
    auto forms = std::make_unique<Forms>();
    forms->Form1->show();
    settle();
    return forms;
}

void open(TForm1 &form, const std::string &name)
{
    form.askOpenFileName = [&name] { return QString::fromStdString(name); };
    form.findChild<QAction *>(QStringLiteral("Otw1"))->trigger();
    settle();
}

QModelIndex indexOf(TForm1 &form, int byte)
{
    return form.Tablica->model()->index(byte / 16 + 1, byte % 16 + 1);
}

void BM_LoadTable(benchmark::State &state)
{
    for (auto _ : state) {
        table::Grid grid;
        std::string otherLines;
        table::BookmarkRows bookmarks;
        table::LoadTable(g_input, grid, otherLines, bookmarks);
    }
}
BENCHMARK(BM_LoadTable)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_OpenInWindow(benchmark::State &state)
{
    const auto forms = makeWindow();
    for (auto _ : state)
        open(*forms->Form1, g_input);
}
BENCHMARK(BM_OpenInWindow)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_LongCellPaint(benchmark::State &state)
{
    const auto forms = makeWindow();
    open(*forms->Form1, g_longCell);
    for (auto _ : state)
        forms->Form1->Tablica->viewport()->repaint();
}
BENCHMARK(BM_LongCellPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// Times moving onto the long cell (41) from the cell beside it (42), by
// `moveTo` given a byte; the move away is not timed.
void timeMovesOntoTheLongCell(benchmark::State &state, const std::function<void(TForm1 &, int)> &moveTo)
{
    const auto forms = makeWindow();
    TForm1 &form = *forms->Form1;
    open(form, g_longCell);
    for (auto _ : state) {
        state.PauseTiming();
        moveTo(form, 0x42);
        settle();
        state.ResumeTiming();
        moveTo(form, 0x41);
        settle();
    }
}

void BM_LongCellSelect(benchmark::State &state)
{
    timeMovesOntoTheLongCell(state, [](TForm1 &form, int byte) {
        form.Tablica->setCurrentIndex(indexOf(form, byte));
    });
}
BENCHMARK(BM_LongCellSelect)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LongCellTypeBeside(benchmark::State &state)
{
    const auto forms = makeWindow();
    TForm1 &form = *forms->Form1;
    open(form, g_longCell);
    form.Tablica->setCurrentIndex(indexOf(form, 0x42));
    settle();
    int key = 0;
    for (auto _ : state) {
        // Types a letter, then takes it back.
        const bool letter = key++ % 2 == 0;
        QKeyEvent press(QEvent::KeyPress, letter ? Qt::Key_X : Qt::Key_Backspace, Qt::NoModifier,
                        letter ? QStringLiteral("x") : QString());
        QApplication::sendEvent(form.Tablica->cellEditor(), &press);
        settle();
    }
}
BENCHMARK(BM_LongCellTypeBeside)->Unit(benchmark::kMillisecond)->UseRealTime();

// The read-out alone, as the grid's select event writes it.
void BM_LongCellReadOut(benchmark::State &state)
{
    timeMovesOntoTheLongCell(state, [](TForm1 &form, int byte) {
        form.TablicaSelectCell(byte % 16 + 1, byte / 16 + 1);
    });
}
BENCHMARK(BM_LongCellReadOut)->Unit(benchmark::kMillisecond)->UseRealTime();

void reportMemory()
{
    const std::size_t fileSize = fs::file_size(g_input);
    const auto forms = makeWindow();
    const std::size_t idle = PeakResident();
    open(*forms->Form1, g_input);
    const std::size_t open = PeakResident();
    std::printf("Peak memory: idle window %.1f MiB, with the %.1f MiB table open %.1f MiB: "
                "%.1f MiB above idle = %.2f times the file\n",
                idle / 1048576.0, fileSize / 1048576.0, open / 1048576.0,
                (open - idle) / 1048576.0, double(open - idle) / double(fileSize));
}

} // namespace

int main(int argc, char **argv)
{
    // The open's ratio over ten fresh processes: some processes run slower
    // than others, and the worst is what a user may meet.
    if (const auto exitCode = RunInFreshProcesses(argc, argv, 10, "BM_LoadTable|BM_OpenInWindow"))
        return *exitCode;
    const WindowBenchmark bench(argc, argv);
    if (bench.hasUnknownArguments())
        return 1;

    const TemporaryFolder folder;
    g_input = WriteLargeTable(folder.path());
    g_longCell = (folder.path() / "long.tbl").string();
    {
        std::ofstream out(g_longCell, std::ios::binary);
        const std::string block(1 << 20, 'y');
        out << "00=a\r\n42=b\r\n41=";
        for (int i = 0; i < 64; ++i)
            out << block;
        out << "\r\n";
    }

    reportMemory();   // first, while the process has seen nothing larger

    RatioReporter reporter({std::pair<std::string, std::string>("BM_OpenInWindow", "BM_LoadTable")});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
