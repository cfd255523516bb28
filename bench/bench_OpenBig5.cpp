// Opening a Big5-style table through the window against the table library's
// own load of the same file. The file holds about 64 MiB of entries with
// two-byte keys (thousands of "A440=..." lines), every one of them a
// multi-byte entry: the window reads it, shows the marks of the bytes that
// begin entries, and opens the list of the entries. The ratio printed at
// the end is the window's wall time over the library's, medians of five
// repetitions: on a virtual machine the first touch of fresh memory can
// slow a whole repetition several times over, on either side.

#include "BenchSupport.h"
#include "Forms.h"
#include "StringGrid.h"
#include "TableFile.h"
#include "Unit1.h"
#include "Unit4.h"

#include <QAction>
#include <QApplication>

#include <fstream>

namespace {

std::string g_input;

// Keys 8140 to FEFE over and over, each with one CJK character in UTF-8.
void writeInput(const std::filesystem::path &dir)
{
    constexpr std::size_t targetSize = 64u << 20;
    const char *digits = "0123456789ABCDEF";
    g_input = (dir / "big5.tbl").string();
    std::ofstream out(g_input, std::ios::binary);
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
            }
        out << piece;
        written += piece.size();
    }
}

void BM_LoadTable(benchmark::State &state)
{
    for (auto _ : state) {
        table::Grid grid;
        std::string otherLines;
        table::BookmarkList bookmarks;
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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const TemporaryFolder folder;
    writeInput(folder.path());
    benchmark::RegisterBenchmark("BM_WindowOpensTheTable", BM_WindowOpensTheTable)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5);
    benchmark::RegisterBenchmark("BM_LoadTable", BM_LoadTable)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(5);
    RatioReporter reporter(std::vector<std::pair<std::string, std::string>>{
        {"BM_WindowOpensTheTable", "BM_LoadTable"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
