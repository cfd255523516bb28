// The game file window over large files.
//
//  - Opening a 1 GiB file in the window against mapping it and reading one
//    screenful: the window must not read what it does not show (ratio
//    printed, window over map). The window opens a file in place of the
//    one it shows, which it lets go only once the new one is open, so that
//    a file that fails to open leaves the old one shown; the same order
//    with the file layer alone is the like-for-like yardstick, and a map
//    of the file with nothing else mapped the second one. The resident
//    memory the open adds is printed too. The open is measured in ten
//    fresh processes (RunInFreshProcesses), with the repetitions of the
//    three interleaved at random, so that a slower spell of the machine
//    falls on all three; --one-process runs every benchmark once.
//  - A full repaint of the view while its scroll bar jumps about the same
//    file: each must fit in a frame (16 ms).
//  - Finding a text through the table in 64 MiB against the relative
//    search's own pass over the same bytes (ratio printed, find over
//    relative search).
//  - A patch of 2,000 changes scattered over the first 16 MiB of the 1 GiB
//    file (as far as IPS reaches): BPS, which reads
//    the file as opened and as changed whole for its checksums, against
//    reading the file twice a piece at a time as it does (ratio printed,
//    patch over reads); IPS, which reads only about the changes, against
//    one read of those pieces.
//  - The pointers to a string found in the 1 GiB file in two formats,
//    against reading the file once a piece at a time.
//
// The files are made in a temporary folder at each run: the 1 GiB one
// sparse, with a few strings at its start and its end.

#include "BenchSupport.h"
#include "WindowBenchmark.h"
#include "io/FileAccess.h"
#include "windows/Forms.h"
#include "tools/GameFile.h"
#include "tools/GamePatch.h"
#include "tools/GamePointers.h"
#include "widgets/GameFileView.h"
#include "tools/RelativeSearch.h"
#include "windows/Unit1.h"
#include "windows/Unit9.h"

#include <QAction>
#include <QApplication>
#include <QScrollBar>

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

std::string g_big;     // 1 GiB
std::string g_search;  // 64 MiB

constexpr std::size_t Screenful = 64 * 32;   // rows of 64 bytes, more than a window shows

std::size_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * std::size_t(::sysconf(_SC_PAGESIZE));
}

void writeBig(const std::string &name)
{
    {
        std::ofstream out(name, std::ios::binary);
        for (int i = 0; i < 64; ++i)
            out << "HELLO WORLD" << '\xFF';
    }
    std::filesystem::resize_file(name, std::uintmax_t(1) << 30);
    std::fstream end(name, std::ios::in | std::ios::out | std::ios::binary);
    end.seekp(-16, std::ios::end);
    end << "THE END" << '\xFF';
}

// Letters and spaces with end tokens, as a game's script looks through its
// table, and "HELLO" in it now and then.
void writeSearch(const std::string &name)
{
    std::mt19937_64 random(5);
    std::string bytes(64u << 20, ' ');
    for (char &b : bytes) {
        const auto r = random() % 32;
        b = r < 26 ? char('A' + r) : r < 30 ? ' ' : '\xFF';
    }
    for (std::size_t at = 1000; at + 5 < bytes.size(); at += 100000)
        bytes.replace(at, 5, "HELLO");
    std::ofstream(name, std::ios::binary) << bytes;
}

struct Window
{
    Window()
    {
        form.show();
        for (int byte = 'A'; byte <= 'Z'; ++byte)
            form.document()->setCell(byte % 16 + 1, byte / 16 + 1, std::string(1, char(byte)));
        form.document()->setCell(0x20 % 16 + 1, 0x20 / 16 + 1, " ");
        form.document()->setCell(16, 16, "{/}");
        form.findChild<QAction *>(QStringLiteral("Plikgry1"))->trigger();
        game = form.findChild<TForm9 *>();
        game->resize(900, 700);
        QApplication::processEvents();
    }

    Forms forms;
    TForm1 &form = *forms.Form1;
    TForm9 *game = nullptr;
};

void BM_MapAndReadScreenful(benchmark::State &state)
{
    for (auto _ : state) {
        const table::MappedFile file(g_big);
        std::string screen(Screenful, '\0');
        file.copy(0, screen.size(), screen.data());
        benchmark::DoNotOptimize(screen.data());
    }
}

void BM_MapInPlaceOfTheShown(benchmark::State &state)
{
    auto shown = std::make_unique<table::MappedFile>(g_big);
    for (auto _ : state) {
        auto next = std::make_unique<table::MappedFile>(g_big);
        std::string screen(Screenful, '\0');
        next->copy(0, screen.size(), screen.data());
        benchmark::DoNotOptimize(screen.data());
        shown = std::move(next);
    }
}

void BM_WindowOpensTheFile(benchmark::State &state)
{
    Window window;
    const std::size_t before = residentBytes();
    for (auto _ : state)
        window.game->openFile(QString::fromStdString(g_big));
    window.game->Widok->viewport()->repaint();
    state.counters["added_MiB"] = double(residentBytes() - before) / double(1 << 20);
}

void BM_RepaintWhileScrolling(benchmark::State &state)
{
    Window window;
    window.game->openFile(QString::fromStdString(g_big));
    QScrollBar *bar = window.game->Widok->verticalScrollBar();
    std::uint32_t place = 1;
    for (auto _ : state) {
        place = place * 1664525u + 1013904223u;
        bar->setValue(int(place % std::uint32_t(bar->maximum() + 1)));
        window.game->Widok->viewport()->repaint();
    }
    state.counters["rows"] = window.game->Widok->visibleRows();
    state.counters["bytes_per_row"] = window.game->Widok->bytesPerRow();
}

void BM_FindTextThroughTheTable(benchmark::State &state)
{
    // "HELLO" as the table writes it: here the letters are their own bytes.
    const table::GameFile file(g_search);
    const table::Codec codec({{"H", "H"}, {"E", "E"}, {"L", "L"}, {"O", "O"}});
    std::size_t hits = 0;
    for (auto _ : state)
        hits = file.find(codec.encode("HELLO", table::Encoding::Utf8).bytes).size();
    state.counters["hits"] = double(hits);
}

void BM_RelativeSearch(benchmark::State &state)
{
    const table::MappedFile file(g_search);
    const table::RelativeWord word("HELLO");
    std::size_t hits = 0;
    for (auto _ : state)
        hits = table::RelativeSearch(file.bytes(), word).size();
    state.counters["hits"] = double(hits);
}

// The 1 GiB file with 2,000 changes of 4 bytes spread over its first
// 16 MiB, unsaved.
std::unique_ptr<table::GameFile> g_changed;

void readPieces(const table::GameFile &file, std::uint64_t step, std::size_t size)
{
    for (std::uint64_t at = 0; at < file.size(); at += step)
        benchmark::DoNotOptimize(file.read(at, size).data());
}

void BM_BpsOfTheChanges(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(table::MakeBps(*g_changed).data());
}

void BM_ReadTheFileTwice(benchmark::State &state)
{
    for (auto _ : state) {
        readPieces(*g_changed, 4u << 20, 4u << 20);
        readPieces(*g_changed, 4u << 20, 4u << 20);
    }
}

void BM_IpsOfTheChanges(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(table::MakeIps(*g_changed).data());
}

void BM_ReadTheChangedPieces(benchmark::State &state)
{
    // Each change with the bytes about it that a record may take in.
    for (auto _ : state)
        for (const auto &[start, end] : g_changed->changedSinceOpened())
            benchmark::DoNotOptimize(g_changed->read(start > 0 ? start - 1 : 0, end - start + 17).data());
}

void BM_FindPointersInTheFile(benchmark::State &state)
{
    table::PointerFormat formats[2];
    formats[1].bigEndian = true;
    for (auto _ : state)
        benchmark::DoNotOptimize(table::FindPointers(*g_changed, 0x4C4C, formats, 1000).size());
}

void BM_ReadTheFileOnce(benchmark::State &state)
{
    for (auto _ : state)
        readPieces(*g_changed, 4u << 20, 4u << 20);
}

void registerFileTools()
{
    g_changed = std::make_unique<table::GameFile>(g_big);
    std::mt19937_64 random(31);
    for (int i = 0; i < 2000; ++i)
        g_changed->write(random() % ((16u << 20) - 4), "ABCD");
    const std::pair<const char *, void (*)(benchmark::State &)> wholeFile[] = {
        {"BM_BpsOfTheChanges", BM_BpsOfTheChanges},
        {"BM_ReadTheFileTwice", BM_ReadTheFileTwice},
        {"BM_FindPointersInTheFile", BM_FindPointersInTheFile},
        {"BM_ReadTheFileOnce", BM_ReadTheFileOnce},
    };
    for (const auto &[name, function] : wholeFile)
        benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
    benchmark::RegisterBenchmark("BM_IpsOfTheChanges", BM_IpsOfTheChanges)
        ->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(3);
    benchmark::RegisterBenchmark("BM_ReadTheChangedPieces", BM_ReadTheChangedPieces)
        ->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(3);
}

} // namespace

int main(int argc, char **argv)
{
    // Given first, so that an argument of the caller's may still turn it off.
    std::vector<char *> arguments(argv, argv + argc);
    char interleaved[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleaved);
    arguments.push_back(nullptr);
    argc = int(arguments.size()) - 1;
    argv = arguments.data();
    // The open's ratio over ten fresh processes: some processes run slower
    // than others, and the worst is what a user may meet.
    if (const auto exitCode
        = RunInFreshProcesses(argc, argv, 10, "BM_WindowOpensTheFile|BM_MapInPlaceOfTheShown|BM_MapAndReadScreenful"))
        return *exitCode;
    const WindowBenchmark bench(argc, argv);
    if (bench.hasUnknownArguments())
        return 1;
    const TemporaryFolder folder;
    g_big = (folder.path() / "big.bin").string();
    writeBig(g_big);
    g_search = (folder.path() / "search.bin").string();
    writeSearch(g_search);

    benchmark::RegisterBenchmark("BM_WindowOpensTheFile", BM_WindowOpensTheFile)
        ->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
    benchmark::RegisterBenchmark("BM_MapInPlaceOfTheShown", BM_MapInPlaceOfTheShown)
        ->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
    benchmark::RegisterBenchmark("BM_MapAndReadScreenful", BM_MapAndReadScreenful)
        ->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5);
    benchmark::RegisterBenchmark("BM_RepaintWhileScrolling", BM_RepaintWhileScrolling)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
    benchmark::RegisterBenchmark("BM_FindTextThroughTheTable", BM_FindTextThroughTheTable)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
    benchmark::RegisterBenchmark("BM_RelativeSearch", BM_RelativeSearch)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
    registerFileTools();
    RatioReporter reporter(std::vector<std::pair<std::string, std::string>>{
        {"BM_BpsOfTheChanges", "BM_ReadTheFileTwice"},
        {"BM_IpsOfTheChanges", "BM_ReadTheChangedPieces"},
        {"BM_FindPointersInTheFile", "BM_ReadTheFileOnce"},
        {"BM_WindowOpensTheFile", "BM_MapInPlaceOfTheShown"},
        {"BM_WindowOpensTheFile", "BM_MapAndReadScreenful"},
        {"BM_FindTextThroughTheTable", "BM_RelativeSearch"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    g_changed.reset();   // before its folder goes
    return 0;
}
