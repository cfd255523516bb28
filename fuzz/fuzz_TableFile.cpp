// Reads any bytes as a table file (its byte order mark too), writes the
// table back, then reads and
// writes that text again: the second text must equal the first, or the
// reader and the writer disagree about some line. On the way it checks that
// no line writes into the label cells, that reading the text in two
// pieces cut after a LF gives the same table, and that the multi-byte
// entries listed as the lines are read are those that parsing the kept
// lines afterwards finds.
//
// Then the same bytes go through the disk: written to a file, loaded with
// LoadTable (which must read what ReadTable reads from memory), saved with
// SaveTable (which must write exactly the text of TableText) and loaded
// again (which must give back the table that was saved). The files live in a
// folder in memory where there is one (/dev/shm), so that the save's fsync
// costs nothing; TMPDIR names another.

#include "model/Grid.h"
#include "model/MultiByte.h"
#include "io/TableFile.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void fault(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

struct Table
{
    table::Grid grid;
    std::string otherLines;
    table::BookmarkRows bookmarks;
    table::FileLayout layout;
    table::MultiByteList entries;   // listed as read

    Table() { layout.entries = &entries; }
    Table(const Table &) = delete;
    Table &operator=(const Table &) = delete;

    bool operator==(const Table &other) const
    {
        for (int col = 0; col < table::Grid::Size; ++col)
            for (int row = 0; row < table::Grid::Size; ++row)
                if (grid.Cells(col, row) != other.grid.Cells(col, row))
                    return false;
        return otherLines == other.otherLines && bookmarks == other.bookmarks
               && layout.byteOrderMark == other.layout.byteOrderMark;
    }

    std::string text() const { return table::TableText(grid, otherLines, bookmarks, layout.byteOrderMark); }

    void checkLabels() const
    {
        for (int i = 0; i < table::Grid::Size; ++i)
            if (!grid.Cells(i, 0).empty() || !grid.Cells(0, i).empty())
                fault("a line was written into a label cell");
    }

    void checkEntries() const
    {
        const std::vector<table::MultiByteEntry> parsed = table::MultiByteEntries(otherLines);
        if (entries.size() != parsed.size())
            fault("the entries listed as read are not those of the lines");
        std::array<std::size_t, 256> counts{};
        for (std::size_t row = 0; row < parsed.size(); ++row) {
            if (!(entries.entry(row, otherLines) == parsed[row]))
                fault("an entry listed as read is not that of its line");
            ++counts[static_cast<std::uint8_t>(parsed[row].key[0])];
        }
        if (entries.leadCounts(otherLines) != counts)
            fault("the first bytes counted as read are not those of the lines");
    }
};

void read(Table &table, std::initializer_list<std::string_view> pieces)
{
    for (const std::string_view piece : pieces)
        table::ReadTable(piece, table.grid, table.otherLines, table.bookmarks, &table.layout);
    table.checkLabels();
    table.checkEntries();
}

void load(Table &table, const std::string &name)
{
    table::LoadTable(name, table.grid, table.otherLines, table.bookmarks, &table.layout);
    table.checkLabels();
    table.checkEntries();
}

std::filesystem::path makeFolder()
{
    std::error_code error;
    const char *tmpdir = std::getenv("TMPDIR");
    const std::string base = tmpdir && *tmpdir ? tmpdir
                             : std::filesystem::is_directory("/dev/shm", error)
                                 ? "/dev/shm"
                                 : std::filesystem::temp_directory_path().string();
    std::string pattern = base + "/fuzz_TableFile.XXXXXX";
    if (!::mkdtemp(pattern.data()))
        fault("no folder for the files");
    return pattern;
}

const std::filesystem::path &folder()
{
    static const std::filesystem::path made = makeFolder();
    // Registered after the path, so it runs before the path is destroyed.
    static const bool removedAtExit = [] {
        return std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        }) == 0;
    }();
    static_cast<void>(removedAtExit);
    return made;
}

void writeFile(const std::string &name, std::string_view bytes)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush())
        fault("the input could not be written to a file");
}

std::string readFile(const std::string &name)
{
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    Table fromMemory;
    read(fromMemory, {text});
    const std::string first = fromMemory.text();

    const std::size_t lf = text.rfind('\n', size / 2);
    if (lf != std::string_view::npos) {
        Table inTwo;
        read(inTwo, {text.substr(0, lf + 1), text.substr(lf + 1)});
        if (!(inTwo == fromMemory))
            fault("the text read in two pieces gives another table");
    }

    Table again;
    read(again, {first});
    if (again.text() != first)
        fault("a second save differs from the first");

    // The same through the disk.
    const std::string input = (folder() / "input.tab").string();
    const std::string output = (folder() / "output.tbl").string();
    writeFile(input, text);
    Table loaded;
    load(loaded, input);
    if (!(loaded == fromMemory) || loaded.layout.linesRead() != fromMemory.layout.linesRead())
        fault("LoadTable reads another table than ReadTable");
    table::SaveTable(output, loaded.grid, loaded.otherLines, loaded.bookmarks, loaded.layout.byteOrderMark);
    if (readFile(output) != first)
        fault("SaveTable writes another text than TableText");
    Table reloaded;
    load(reloaded, output);
    if (!(reloaded == again))
        fault("the saved file loads back to another table");
    return 0;
}
