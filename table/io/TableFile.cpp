#include "io/TableFile.h"

#include "io/FileAccess.h"
#include "text/HexDigits.h"
#include "model/TableError.h"
#include "model/TableLines.h"
#include "text/Utf8.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>

namespace table {

namespace {

// Reads the lines of a text, whole or in pieces that each end a line.
class TableReader
{
public:
    // A text read in pieces starts the file only with its first piece: a
    // layout that has seen a line or the mark is past the start.
    TableReader(Grid &grid, std::string &otherLines, BookmarkRows &bookmarks, FileLayout *layout)
        : m_grid(grid), m_otherLines(otherLines), m_bookmarks(bookmarks), m_layout(layout),
          m_atStart(layout && layout->linesRead() == 0 && !layout->byteOrderMark),
          m_mayBeWhole(!layout || layout->linesRead() == 0)
    {
    }

    void read(std::string_view text)
    {
        m_textEnd = text.data() + text.size();
        if (m_layout && m_atStart && !text.empty()) {
            m_atStart = false;
            text = m_layout->afterByteOrderMark(text);
        }
        // Every piece but the last ends after a LF, so a text with no LF
        // that comes first is the whole file.
        m_lineEnd = m_mayBeWhole ? LineEndOf(text) : LineEnd::Lf;
        if (!text.empty())
            m_mayBeWhole = false;
        if (m_layout)
            readCounting(text);
        else
            ForEachLine(text, m_lineEnd, [this](std::string_view line) __attribute__((always_inline)) {
                if (!apply(line))
                    keepOther(line);
            });
        keepRun();
        writeCells();
    }

private:
    // Whether the bytes after a line are CR LF, the line end the table
    // writes: most lines are copied with their end in one piece.
    [[gnu::always_inline]] bool crLfAfter(std::string_view line) const
    {
        const char *const after = line.data() + line.size();
        return m_textEnd - after >= 2 && after[0] == '\r' && after[1] == '\n';
    }

    // Other lines that follow one another in the text, each ending in CR
    // LF, are kept as one run of the text, appended when the run ends: a
    // table of millions of multi-byte entries is a few appends, not one for
    // each line.
    [[gnu::always_inline]] void keepOther(std::string_view line)
    {
        if (!crLfAfter(line)) {
            keepRun();
            m_otherLines += line;
            m_otherLines += "\r\n";
            return;
        }
        if (line.data() != m_runEnd) {
            keepRun();
            m_runStart = line.data();
        }
        m_runEnd = line.data() + line.size() + 2;
    }
    void keepRun()
    {
        if (m_runEnd != m_runStart)
            m_otherLines.append(m_runStart, std::size_t(m_runEnd - m_runStart));
        m_runStart = m_runEnd = nullptr;
    }
    // The size of the other lines with the run not yet appended.
    std::size_t otherLinesSize() const { return m_otherLines.size() + std::size_t(m_runEnd - m_runStart); }

    // Reads as read() does without a layout, and tells the layout what it
    // has to know: the text is checked for UTF-8, the lines are counted, the
    // runs of other lines noted and the entries listed.
    void readCounting(std::string_view text)
    {
        // The text is whole lines, so no sequence runs on into the next
        // piece; the check takes many bytes at a time, not line by line.
        m_layout->utf8.add(text);
        if (m_layout->entries) {
            MultiByteList::Listing listing(*m_layout->entries);
            const auto offset = [this] { return otherLinesSize(); };
            listing.finish(countLines(text, [&](std::size_t place, std::string_view line) __attribute__((always_inline)) {
                listing.lineKept(place, line, offset);
            }));
        } else {
            countLines(text, [](std::size_t, std::string_view) {});
        }
    }

    // The line loop of readCounting(): `kept(place, line)` is called for
    // each other line before it is kept, `place` its count among the other
    // lines. Returns the other lines read in all. A loop of its own for each
    // kind of `kept`, with the counts in locals and the line's work inlined
    // into it: a call or a value kept in memory for each of millions of
    // lines costs more than the work.
    template <typename Kept>
    [[gnu::always_inline]] std::size_t countLines(std::string_view text, Kept &&kept)
    {
        std::size_t lines = m_layout->linesRead();
        std::size_t otherLines = m_layout->otherLinesRead();
        std::size_t goingOn = m_layout->lineGoingOnTheRun();
        ForEachLine(text, m_lineEnd, [&](std::string_view line) __attribute__((always_inline)) {
            ++lines;
            if (apply(line))
                return;
            if (lines != goingOn)
                m_layout->runStarts(otherLines, lines);
            goingOn = lines + 1;
            kept(otherLines, line);
            ++otherLines;
            keepOther(line);
        });
        m_layout->setLinesRead(lines, otherLines);
        return otherLines;
    }

    // Applies one line. Returns false when the line is one the table keeps
    // as an other line.
    [[gnu::always_inline]] bool apply(std::string_view line)
    {
        const TableLine parsed = ParseLine(line);
        switch (parsed.kind) {
        case LineKind::Marker:
            markerRead(parsed.byte, parsed.marker, !parsed.text.empty(), line);
            return true;
        case LineKind::Bookmark:
            m_bookmarks.appendRead(line, parsed.address.size(), crLfAfter(line));
            return true;
        case LineKind::Entry:
            setCell(parsed.byte, parsed.text);
            // The cell was last read from an entry line, whatever read it
            // from a marker line earlier in this piece.
            m_marked[std::size_t(parsed.byte) / 64] &= ~(std::uint64_t(1) << parsed.byte % 64);
            return true;
        case LineKind::Blank:
            return true;
        case LineKind::Other:
            break;
        }
        return false;
    }

    // Out of the line loop: markers are few, and the loop's counters stay
    // in registers only while its body is small.
    // The parsed line's fields come one by one: a struct passed to a call
    // would have to be built in memory for every line.
    [[gnu::noinline]] void markerRead(int byte, char marker, bool more, std::string_view line)
    {
        setCell(byte, marker == '/' ? std::string_view("{/}") : std::string_view("{*}"));
        // A line with more than the marker goes back as it was read.
        m_marked[byte / 64] |= std::uint64_t(1) << byte % 64;
        m_markerLines[std::size_t(byte)].assign(more ? line : std::string_view());
    }

    // A large table sets each cell thousands of times over, and only the
    // last text counts: a cell's text is noted as a view into the text being
    // read, and copied into the grid once, when the text is done.
    void setCell(int byte, std::string_view text)
    {
        m_texts[std::size_t(byte)] = text;
        m_written[byte / 64] |= std::uint64_t(1) << byte % 64;
    }
    // A cell's marker line is the one it was last read from, none for a
    // cell last read from an entry line, whatever it held before.
    void writeCells()
    {
        for (int word = 0; word < 4; ++word) {
            const std::uint64_t marked = std::exchange(m_marked[word], 0);
            for (std::uint64_t bits = std::exchange(m_written[word], 0); bits; bits &= bits - 1) {
                const int byte = word * 64 + std::countr_zero(bits);
                const std::string_view text = m_texts[std::size_t(byte)];
                m_grid.setCell(Grid::colOf(byte), Grid::rowOf(byte), text);
                // An entry line read after the marker line left no marker
                // (an entry line is not worth a mark of its own: there are
                // millions of them).
                const bool marker = (marked & (std::uint64_t(1) << byte % 64))
                                    && (text == "{/}" || text == "{*}");
                if (marker || !m_grid.markerLine(byte).empty())
                    m_grid.setMarkerLine(byte, marker ? m_markerLines[std::size_t(byte)] : std::string());
            }
        }
    }

    Grid &m_grid;
    std::string &m_otherLines;
    BookmarkRows &m_bookmarks;
    FileLayout *m_layout;
    bool m_atStart;
    bool m_mayBeWhole;
    LineEnd m_lineEnd = LineEnd::Lf;
    const char *m_textEnd = nullptr;   // of the text being read
    const char *m_runStart = nullptr, *m_runEnd = nullptr;   // see keepOther
    std::array<std::string_view, 256> m_texts;
    std::array<std::uint64_t, 4> m_written{};
    // The cells last read from a marker line, and those lines where they
    // held more than the marker (copies: the read buffer is refilled).
    std::array<std::uint64_t, 4> m_marked{};
    std::array<std::string, 256> m_markerLines;
};

// Produces the file's text piece by piece into `out` (anything with
// append(const char *, size_t)), so that a save can stream it to the disk
// instead of building a second copy of a large table in memory.
template <typename Out>
void writeTableText(const Grid &grid, std::string_view otherLines,
                    const BookmarkRows &bookmarks, bool byteOrderMark, Out &out)
{
    const auto put = [&out](std::string_view piece) { out.append(piece.data(), piece.size()); };
    // A file that begins with the mark's bytes is read as having the mark.
    // When the text would begin with them anyway (a first line kept as it
    // was read, with no entry written before it), a mark goes first, so that
    // the line reads back whole instead of losing them.
    const auto noEntries = [&grid] {
        for (int byte = 0; byte < 256; ++byte)
            if (!grid.Cells(Grid::colOf(byte), Grid::rowOf(byte)).empty())
                return false;
        return true;
    };
    if (byteOrderMark || (otherLines.starts_with(ByteOrderMark) && noEntries()))
        put(ByteOrderMark);
    for (int byte = 0; byte < 256; ++byte) {
        const std::string &cell = grid.Cells(Grid::colOf(byte), Grid::rowOf(byte));
        if (cell.empty())
            continue;
        const char high = HexDigitText(static_cast<std::uint8_t>(byte / 16))[0];
        const char low = HexDigitText(static_cast<std::uint8_t>(byte % 16))[0];
        if (cell == "{/}" || cell == "{*}") {
            const std::string &line = grid.markerLine(byte);
            if (!line.empty() && line[0] == cell[1]) {
                put(line);
                put("\r\n");
                continue;
            }
            const char marker[] = {cell[1], '=', high, low, '\r', '\n'};
            put({marker, sizeof marker});
        } else {
            const char key[] = {high, low, '='};
            put({key, sizeof key});
            put(cell);
            put("\r\n");
        }
    }
    put(otherLines);
    bookmarks.forEachSaved(put);
}

// The room a save's buffer needs: the size of the table's text (at least;
// a marker line is shorter than an entry line), or `enough` where the text is
// larger, which then goes out through the buffer in several fillings.
std::size_t bufferSize(const Grid &grid, std::string_view otherLines, const BookmarkRows &bookmarks,
                       std::size_t enough)
{
    std::size_t size = ByteOrderMark.size() + otherLines.size();
    for (int byte = 0; byte < 256; ++byte)
        size += grid.Cells(Grid::colOf(byte), Grid::rowOf(byte)).size() + grid.markerLine(byte).size() + 5;
    if (size < enough)
        size += bookmarks.savedSize();
    return std::min(size, enough);
}

// Collects small pieces into one buffer and writes large ones straight
// through, so a save costs few system calls and no copy of the whole text.
class FileWriter
{
public:
    static constexpr std::size_t MaxCapacity = 1 << 20;

    // `size`: the whole text's size, so that a small save takes no more room
    // than it needs.
    FileWriter(AtomicFile &file, std::size_t size)
        : m_file(file), m_capacity(std::min(size, MaxCapacity)),
          m_buffer(std::make_unique_for_overwrite<char[]>(m_capacity))
    {
    }

    void append(const char *data, std::size_t size)
    {
        if (size > m_capacity - m_used) {
            flush();
            if (size >= m_capacity) {
                m_file.write({data, size});
                return;
            }
        }
        std::memcpy(m_buffer.get() + m_used, data, size);
        m_used += size;
    }
    void flush()
    {
        m_file.write({m_buffer.get(), m_used});
        m_used = 0;
    }

private:
    AtomicFile &m_file;
    std::size_t m_capacity;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_used = 0;
};

// Bookmarks may run to millions too, and so may the layout's notes of the
// other lines. After the first piece of a large file, room is made for
// `scale` times what it held (the rest of the file at the same rate) and
// advised for large pages; a guess, but one that spares most of the copying
// and the small fresh pages, and a file that holds more only grows the lists
// as it would have anyway.
void reserveForTheRest(std::size_t scale, BookmarkRows &bookmarks, std::size_t rowsBefore,
                       std::size_t textBefore, FileLayout *layout)
{
    const std::size_t rows = (bookmarks.size() - rowsBefore) * scale;
    const std::size_t bytes = (bookmarks.textSize() - textBefore) * scale;
    bookmarks.reserve(rows + rows / 8, bytes + bytes / 8);
    for (const auto &[data, size] : {bookmarks.spareRows(), bookmarks.spareText()})
        AdviseHugePages(data, size);
    if (!layout)
        return;
    layout->reserveRuns(scale);
    if (layout->entries) {
        layout->entries->reserveOtherThanEntries(scale);
        for (const auto &[data, size] : layout->entries->spareRoom())
            AdviseHugePages(data, size);
    }
}

} // namespace

void FileLayout::reserveRuns(std::size_t scale)
{
    const std::size_t runs = m_runs.size() * scale;
    m_runs.reserve(runs + runs / 8);
    AdviseHugePages(m_runs.data() + m_runs.size(), (m_runs.capacity() - m_runs.size()) * sizeof m_runs[0]);
}

std::vector<std::size_t> FileLayout::linesOfOtherLines(const std::vector<std::size_t> &places) const
{
    std::vector<std::size_t> lines;
    lines.reserve(places.size());
    // Hundreds of thousands of hidden lines in a large table: fresh memory,
    // whose small pages would cost a fault each.
    AdviseHugePages(lines.data(), places.size() * sizeof(std::size_t));
    auto run = m_runs.begin();
    for (const std::size_t place : places) {
        while (run != m_runs.end() && std::next(run) != m_runs.end() && std::next(run)->first <= place)
            ++run;
        lines.push_back(run == m_runs.end() || run->first > place ? 0 : run->second + (place - run->first));
    }
    return lines;
}

Encoding FileLayout::encoding() const
{
    return byteOrderMark || (utf8.valid() && utf8.multiByte()) ? Encoding::Utf8 : Encoding::Windows1250;
}

std::string_view FileLayout::afterByteOrderMark(std::string_view text)
{
    byteOrderMark = text.starts_with(ByteOrderMark);
    if (byteOrderMark)
        text.remove_prefix(ByteOrderMark.size());
    return text;
}

void ReadTable(std::string_view text, Grid &grid, std::string &otherLines,
               BookmarkRows &bookmarks, FileLayout *layout)
{
    const Grid::Batch batch(grid);
    TableReader(grid, otherLines, bookmarks, layout).read(text);
}

std::string TableText(const Grid &grid, std::string_view otherLines,
                      const BookmarkRows &bookmarks, bool byteOrderMark)
{
    std::string text;
    text.reserve(bufferSize(grid, otherLines, bookmarks, std::size_t(-1)));
    writeTableText(grid, otherLines, bookmarks, byteOrderMark, text);
    return text;
}

void LoadTable(const std::string &name, Grid &grid, std::string &otherLines,
               BookmarkRows &bookmarks, FileLayout *layout)
{
    if (name.empty())
        return;
    const Grid::Batch batch(grid);
    FileReader file(name);

    constexpr std::size_t chunk = 1 << 20;
    const std::size_t fileSize = file.size();
    // A small file needs no more than its size (and a byte to see its end):
    // a whole chunk would be most of the cost of opening it.
    std::string buffer(fileSize > 0 && fileSize < chunk ? fileSize + 1 : chunk, '\0');
    // Room for the other lines is made up front, as growing them step by
    // step would copy millions of lines again and again: the file's size
    // (address space only, the pages never used are never touched).
    if (fileSize > chunk) {
        otherLines.reserve(otherLines.size() + fileSize);
        AdviseHugePages(otherLines.data() + otherLines.size(), fileSize);
        if (layout && layout->entries)
            layout->entries->reserveForText(fileSize);
    }

    TableReader reader(grid, otherLines, bookmarks, layout);
    bool firstChunk = true;
    const std::size_t bookmarksBefore = bookmarks.size();
    const std::size_t bookmarkTextBefore = bookmarks.textSize();
    ReadLinesInPieces(file, buffer, [&](std::string_view lines) {
        reader.read(lines);
        if (std::exchange(firstChunk, false) && fileSize > chunk && !lines.empty())
            reserveForTheRest(fileSize / lines.size(), bookmarks, bookmarksBefore, bookmarkTextBefore, layout);
    });
}

void SaveTable(const std::string &name, const Grid &grid, std::string_view otherLines,
               const BookmarkRows &bookmarks, bool byteOrderMark)
{
    AtomicFile file(name);
    FileWriter writer(file, bufferSize(grid, otherLines, bookmarks, FileWriter::MaxCapacity));
    writeTableText(grid, otherLines, bookmarks, byteOrderMark, writer);
    writer.flush();
    file.commit();
}

void CheckTableFile(const std::string &name)
{
    ExpectRegularFile(name);
}

std::string TblFileName(const std::string &name)
{
    return name.ends_with(".tbl") ? name : name + ".tbl";
}

} // namespace table
