// The tile window on a file of a gibibyte (sparse): the resident memory its
// opening adds, and a full repaint of the glyph view while its scroll bar
// jumps about the file, against decoding the same screenful of glyphs
// alone. Offscreen unless another platform is asked for.
//
// Usage: bench_Tiles

#include "TableDocument.h"
#include "WindowBenchmark.h"
#include "io/FileAccess.h"
#include "tiles/Tiles.h"
#include "widgets/TileView.h"
#include "windows/Unit10.h"

#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

double residentMiB()
{
    std::ifstream statm("/proc/self/statm");
    double size = 0, resident = 0;
    statm >> size >> resident;
    return resident * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

using Clock = std::chrono::steady_clock;

} // namespace

int main(int argc, char **argv)
{
    WindowBenchmark bench(argc, argv);
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("big.bin"));
    std::ofstream(name.toStdString()) << "A";
    std::filesystem::resize_file(name.toStdString(), std::uintmax_t(1) << 30);

    TableDocument document;
    QWidget main;
    TForm10 window(document, &main, [](const std::function<void()> &command) { command(); });
    window.settingsFile = dir.filePath(QStringLiteral("kafelki.ini"));
    window.resize(900, 700);
    window.show();
    QApplication::processEvents();
    const double before = residentMiB();
    window.openFile(name);
    QApplication::processEvents();
    window.Widok->viewport()->repaint();
    const double opened = residentMiB();

    QScrollBar *bar = window.Widok->verticalScrollBar();
    const int repaints = 300;
    auto start = Clock::now();
    for (int i = 0; i < repaints; ++i) {
        bar->setValue(int(QRandomGenerator::global()->bounded(bar->maximum() + 1)));
        window.Widok->viewport()->repaint();
    }
    const double repaint = std::chrono::duration<double>(Clock::now() - start).count() / repaints;

    // The same screenful, read and decoded with nothing drawn.
    const table::MappedFile file(name.toStdString());
    const table::GlyphLayout layout = window.Widok->glyphLayout();
    const std::size_t count = window.Widok->visibleCount();
    std::size_t decoded = 0;
    start = Clock::now();
    for (int i = 0; i < repaints; ++i) {
        const std::size_t first = std::size_t(QRandomGenerator::global()->bounded(bar->maximum() + 1))
                                  * std::size_t(window.Widok->glyphsPerRow());
        std::string bytes(count * layout.bytes(), '\0');
        file.copy(first * layout.bytes(), bytes.size(), bytes.data());
        decoded += table::DecodeGlyphs(bytes, 0, count, layout).size();
    }
    const double decode = std::chrono::duration<double>(Clock::now() - start).count() / repaints;
    if (!window.Widok->viewport()->isVisible())
        std::printf("the view is not shown: the repaint measures nothing\n");
    std::printf("a gibibyte opened in the tile window: %.1f MiB resident added (goal < 64)\n", opened - before);
    std::printf("repaint while scrolling (%zu glyphs shown): %.3f ms (goal < 16); decoding them alone %.3f ms; "
                "ratio %.1f\n",
                count, repaint * 1000, decode * 1000, repaint / decode);
    return decoded ? 0 : 1;
}
