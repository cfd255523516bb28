// Typing into a cell of the grid with Podgląd open: 100 keys a run, typed
// into the cell editor as key events, as a user types them (a letter, then
// Backspace, so that the cell ends each run as it began), each followed by
// what the window does before the next key. Each key writes the cell, and
// the preview decodes its bytes and a file with the table as it now is.
// Once on the 64 MiB Big5-style table (6.7 million entries), once on a
// table of its first 256 entries: the ratio printed at the end is what the
// size of the table costs a key, and should stay near 1. An iteration is
// one run of 100 keys.
//
//     bench_TypeInPreview   (five runs of three iterations each)

#include "BenchSupport.h"
#include "WindowBenchmark.h"
#include "windows/Forms.h"
#include "widgets/StringGrid.h"
#include "windows/Unit1.h"
#include "windows/Unit6.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <cstdio>
#include <fstream>

namespace {

std::string g_large;   // 64 MiB
std::string g_small;   // 256 entries
std::string g_file;    // what the preview shows through the table

constexpr int KeysPerRun = 100;

void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void press(QWidget *widget, Qt::Key key, const QString &text)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &event);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

void typeWithPreview(benchmark::State &state, const std::string &input)
{
    Forms forms;
    TForm1 &form = *forms.Form1;
    form.show();
    form.WMDropFiles({QString::fromStdString(input)});
    form.findChild<QAction *>(QStringLiteral("Podglad1"))->trigger();
    auto *preview = form.findChild<TForm6 *>();
    preview->openFile(QString::fromStdString(g_file));
    for (const QChar c : QStringLiteral("8140 41 A440"))
        press(preview->Bajty, Qt::Key_unknown, c);
    form.Tablica->setCurrentIndex(form.Tablica->model()->index(0x41 / 16 + 1, 0x41 % 16 + 1));
    settle();
    QLineEdit *editor = form.Tablica->cellEditor();
    for (auto _ : state)
        for (int key = 0; key < KeysPerRun; ++key) {
            if (key % 2 == 0)
                press(editor, Qt::Key_X, QStringLiteral("x"));
            else
                press(editor, Qt::Key_Backspace, QString());
            settle();
        }
    state.counters["entries"] = double(form.multiByteEntries().size());
}

void BM_TypeLargeTable(benchmark::State &state)
{
    typeWithPreview(state, g_large);
}

void BM_TypeSmallTable(benchmark::State &state)
{
    typeWithPreview(state, g_small);
}

} // namespace

int main(int argc, char **argv)
{
    const WindowBenchmark bench(argc, argv);
    if (bench.hasUnknownArguments())
        return 1;
    const TemporaryFolder folder;
    g_large = (folder.path() / "big5.tbl").string();
    WriteBig5StyleTable(g_large, 64u << 20);
    g_small = (folder.path() / "small.tbl").string();
    WriteBig5StyleTable(g_small, 64u << 20, 256);
    // A game file of the table's own bytes: two-byte keys, then a few
    // bytes no key matches.
    g_file = (folder.path() / "game.bin").string();
    {
        std::ofstream out(g_file, std::ios::binary);
        for (int i = 0; i < 64; ++i)
            out << "\x81\x40\xA4\x40\x41\x07";
    }
    benchmark::RegisterBenchmark("BM_TypeLargeTable", BM_TypeLargeTable)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5);
    benchmark::RegisterBenchmark("BM_TypeSmallTable", BM_TypeSmallTable)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5);
    RatioReporter reporter({std::pair<std::string, std::string>("BM_TypeLargeTable", "BM_TypeSmallTable")});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
