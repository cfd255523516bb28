#include "Document.h"

#include "text/Unicode.h"

#include <algorithm>
#include <stdexcept>

namespace table {

Document::Document()
{
    FillHeaders(m_grid);
    m_grid.setOnCellsChanged([this](int firstCol, int firstRow, int lastCol, int lastRow) {
        cellsChanged(firstCol, firstRow, lastCol, lastRow);
    });
}

// ---- Notices

Document::Command::Command(Document &document)
    : m_document(document), m_exceptionsBefore(std::uncaught_exceptions())
{
    ++m_document.m_commandDepth;
}

Document::Command::~Command() noexcept(false)
{
    if (--m_document.m_commandDepth > 0)
        return;
    const std::exception_ptr failure = m_document.notify();
    // While the command unwinds, its own exception is the one to report; a
    // second one thrown from here would end the program.
    if (failure && std::uncaught_exceptions() == m_exceptionsBefore)
        std::rethrow_exception(failure);
}

int Document::addObserver(Observer observer)
{
    m_observers.emplace_back(m_nextObserver, std::move(observer));
    return m_nextObserver++;
}

void Document::removeObserver(int id)
{
    std::erase_if(m_observers, [id](const auto &observer) { return observer.first == id; });
}

void Document::changed(unsigned what)
{
    const Command command(*this);
    m_pending.what |= what;
}

void Document::cellsChanged(int firstCol, int firstRow, int lastCol, int lastRow)
{
    const Command command(*this);
    m_pending.what |= DocumentChange::Cells;
    m_pending.firstCol = std::min(m_pending.firstCol, firstCol);
    m_pending.firstRow = std::min(m_pending.firstRow, firstRow);
    m_pending.lastCol = std::max(m_pending.lastCol, lastCol);
    m_pending.lastRow = std::max(m_pending.lastRow, lastRow);
}

void Document::bookmarksEdited(DocumentChange::BookmarkEdit edit)
{
    const Command command(*this);
    // A second edit in one command: the rows are read again, whole.
    m_pending.bookmarkRows = m_pending.has(DocumentChange::Bookmarks) ? DocumentChange::BookmarkEdit{} : edit;
    m_pending.what |= DocumentChange::Bookmarks;
}

std::exception_ptr Document::notify()
{
    if (m_pending.what == 0)
        return nullptr;
    const DocumentChange change = std::exchange(m_pending, {});
    std::exception_ptr failure;
    // An observer may add or remove observers as it is told. One that
    // throws leaves the others still to be told: a view left untold would
    // show a table that is no longer there.
    std::vector<std::pair<int, Observer>> observers;
    try {
        observers = m_observers;
    } catch (...) {
        return std::current_exception();
    }
    for (const auto &[id, observer] : observers) {
        try {
            observer(change);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    return failure;
}

std::string Document::tableText() const
{
    return TableText(m_grid, m_otherLines, m_bookmarks);
}

// ---- File commands

void Document::newTable()
{
    const Command command(*this);
    ClearTable();
    ClearBookmarks();
    m_otherLines.clear();
    setFileName({});
    tableRead(FileLayout(), nullptr);
}

void Document::open(const std::string &name)
{
    // What is not a file is refused before the table is touched.
    CheckTableFile(name);
    const Command command(*this);
    ClearBookmarks();
    ClearTable();
    clearOtherLines();
    setFileName(name);
    try {
        loadTable(name);
    } catch (...) {
        // A file that failed to load is not the one a plain save should
        // write.
        setFileName({});
        throw;
    }
}

template <typename Read>
void Document::read(Read &&readInto)
{
    const Command command(*this);
    BookmarkRows rows;
    // Read into the room the last bookmarks left, where there are none now.
    if (m_bookmarks.empty())
        rows.swap(m_bookmarks);
    MultiByteList entries;
    FileLayout layout;
    // Listed as the lines are read, the entries stand for the other lines
    // only when there were none before.
    if (m_otherLines.empty())
        layout.entries = &entries;
    // What was read before a failure stays, and is taken in as any read is.
    const auto takeIn = [&] {
        appendBookmarks(std::move(rows));
        tableRead(layout, layout.entries ? &entries : nullptr);
    };
    try {
        readInto(rows, layout);
    } catch (...) {
        takeIn();
        throw;
    }
    takeIn();
}

void Document::loadTable(const std::string &name)
{
    if (name.empty())
        return;
    read([&](BookmarkRows &rows, FileLayout &layout) {
        LoadTable(name, m_grid, m_otherLines, rows, &layout);
    });
}

void Document::loadText(std::string_view text)
{
    read([&](BookmarkRows &rows, FileLayout &layout) {
        ReadTable(text, m_grid, m_otherLines, rows, &layout);
    });
}

void Document::tableRead(const FileLayout &layout, MultiByteList *entries)
{
    const Command command(*this);
    // Lines read in are no longer what an entries snapshot was taken from.
    m_entriesSnapshot.reset();
    m_multiByte = entries ? std::move(*entries) : MultiByteList(m_otherLines);
    m_hiddenLineNumbers = layout.linesOfOtherLines(m_multiByte.otherThanEntries());
    entriesChanged();
    if (m_byteOrderMark != layout.byteOrderMark) {
        m_byteOrderMark = layout.byteOrderMark;
        changed(DocumentChange::Encoding);
    }
    setEncoding(layout.encoding());
}

void Document::save() const
{
    if (m_fileName.empty())
        throw std::logic_error("Document::save: no file name");
    saveTo(m_fileName);
}

void Document::saveAs(const std::string &name)
{
    // A failed save keeps the old name: the next plain save must not write
    // to a file the user never saw written.
    saveTo(name);
    setFileName(name);
}

void Document::saveTo(const std::string &name) const
{
    SaveTable(TblFileName(name), m_grid, m_otherLines, m_bookmarks, m_byteOrderMark);
}

void Document::setFileName(std::string name)
{
    if (name == m_fileName)
        return;
    m_fileName = std::move(name);
    changed(DocumentChange::FileName);
}

// ---- Cells

void Document::setCell(int col, int row, std::string_view text)
{
    m_grid.setCell(col, row, text);
}

void Document::setMarker(int col, int row, std::string_view marker, std::string_view line)
{
    const Command command(*this);
    m_grid.setCell(col, row, marker);
    m_grid.setMarkerLine(Grid::byteOf(col, row), line);
}

void Document::setCells(const table::Snapshot &cells)
{
    const Command command(*this);
    table::RestoreSnapshot(m_grid, cells);
}

void Document::ClearTable()
{
    const Command command(*this);
    m_entriesSnapshot.reset();
    table::ClearTable(m_grid, m_snapshot);
}

void Document::clearAll()
{
    const Command command(*this);
    ClearTable();
    setUndo(true);
}

void Document::RestoreSnapshot()
{
    const Command command(*this);
    table::RestoreSnapshot(m_grid, m_snapshot);
    if (m_entriesSnapshot) {
        m_otherLines = std::move(m_entriesSnapshot->otherLines);
        m_multiByte = std::move(m_entriesSnapshot->entries);
        m_hiddenLineNumbers = std::move(m_entriesSnapshot->hiddenLineNumbers);
        m_entriesSnapshot.reset();
        entriesChanged();
    }
    setUndo(false);
}

void Document::takeSnapshot(bool withEntries)
{
    TakeSnapshot(m_grid, m_snapshot);
    if (withEntries)
        m_entriesSnapshot = EntriesSnapshot{m_otherLines, m_multiByte, m_hiddenLineNumbers};
    else
        m_entriesSnapshot.reset();
}

void Document::setUndo(bool offered)
{
    if (offered == m_canUndo)
        return;
    m_canUndo = offered;
    changed(DocumentChange::Undo);
}

void Document::FillSequence(int col, int row, std::uint8_t first, std::uint8_t count)
{
    const Command command(*this);
    table::FillSequence(m_grid, col, row, first, count);
}

void Document::DeleteRun(int col, int row, int count, RunDirection direction)
{
    const Command command(*this);
    table::DeleteRun(m_grid, col, row, count, direction);
}

void Document::numberToChar(int col, int row)
{
    if (const auto text = NumberToChar(m_grid.Cells(col, row)))
        setCell(col, row, *text);
}

void Document::writeAlphabet(const RelativeHit &hit, bool overwrite)
{
    const Command command(*this);
    takeSnapshot(false);
    setUndo(true);
    WriteAlphabet(m_grid, hit, overwrite);
}

void Document::writeCells(const std::vector<std::pair<std::uint8_t, std::string>> &cells)
{
    const Command command(*this);
    takeSnapshot(false);
    setUndo(true);
    for (const auto &[byte, text] : cells)
        m_grid.setCell(Grid::colOf(byte), Grid::rowOf(byte), text);
}

// ---- Other lines and multi-byte entries

void Document::clearOtherLines()
{
    const Command command(*this);
    m_otherLines.clear();
    otherLinesRewritten();
}

void Document::setOtherLines(std::string otherLines)
{
    const Command command(*this);
    m_otherLines = std::move(otherLines);
    otherLinesRewritten();
}

void Document::otherLinesRewritten()
{
    m_entriesSnapshot.reset();
    m_multiByte = MultiByteList(m_otherLines);
    m_hiddenLineNumbers.clear();
    for (const std::size_t place : m_multiByte.otherThanEntries())
        m_hiddenLineNumbers.push_back(place + 1);
    entriesChanged();
}

void Document::entriesChanged()
{
    m_multiByteCounts = m_multiByte.leadCounts(m_otherLines);
    m_controlCodeCounts = m_multiByte.controlCounts(m_otherLines);
    changed(DocumentChange::OtherLines);
}

void Document::setMultiByteEntries(MultiByteList entries)
{
    if (!entries.changed())
        return;
    const Command command(*this);
    entries.apply(m_otherLines);
    m_multiByte = std::move(entries);
    // The lines that are not entries keep their places and their numbers in
    // the file as read: an edit rewrites entries, a removal takes out
    // entries, an added entry goes after all other lines.
    entriesChanged();
}

namespace {

bool putEntry(MultiByteList &list, std::string_view otherLines, std::string_view key, std::string_view text)
{
    const std::optional<std::size_t> row = list.rowOfKey(key, otherLines);
    return row ? list.set(*row, key, text) : list.append(key, text);
}

} // namespace

bool Document::setEntry(std::string_view key, std::string_view text)
{
    MultiByteList list = m_multiByte;
    if (!putEntry(list, m_otherLines, key, text))
        return false;
    setMultiByteEntries(std::move(list));
    return true;
}

std::size_t Document::writeEntries(const std::vector<std::pair<std::string, std::string>> &entries)
{
    const Command command(*this);
    takeSnapshot(true);
    setUndo(true);
    MultiByteList list = m_multiByte;
    std::size_t refused = 0;
    for (const auto &[key, text] : entries)
        refused += putEntry(list, m_otherLines, key, text) ? 0 : 1;
    setMultiByteEntries(std::move(list));
    return refused;
}

// ---- Bookmarks

void Document::ClearBookmarks()
{
    if (m_bookmarks.empty())
        return;
    const std::size_t rows = m_bookmarks.size();
    m_bookmarks.clear();
    bookmarksEdited({DocumentChange::BookmarkEdit::Removed, 0, rows});
}

void Document::appendBookmarks(BookmarkRows rows)
{
    if (rows.empty())
        return;
    const std::size_t first = m_bookmarks.size(), count = rows.size();
    m_bookmarks.append(std::move(rows));
    bookmarksEdited({DocumentChange::BookmarkEdit::Inserted, first, count});
}

void Document::setBookmarks(const BookmarkRows &rows)
{
    if (rows == m_bookmarks)
        return;
    m_bookmarks = rows;
    bookmarksEdited({});
}

void Document::setBookmark(std::size_t row, Bookmark bookmark)
{
    if (m_bookmarks.at(row) == bookmark)
        return;
    m_bookmarks.set(row, bookmark.address, bookmark.content);
    bookmarksEdited({DocumentChange::BookmarkEdit::Changed, row, 1});
}

void Document::insertBookmarks(std::size_t row, std::size_t count)
{
    if (row > m_bookmarks.size())
        throw std::out_of_range("Document::insertBookmarks: row past the end");
    if (count == 0)
        return;
    m_bookmarks.insert(row, count);
    bookmarksEdited({DocumentChange::BookmarkEdit::Inserted, row, count});
}

void Document::removeBookmarks(std::size_t row, std::size_t count)
{
    if (row > m_bookmarks.size() || count > m_bookmarks.size() - row)
        throw std::out_of_range("Document::removeBookmarks: rows past the end");
    if (count == 0)
        return;
    m_bookmarks.erase(row, count);
    bookmarksEdited({DocumentChange::BookmarkEdit::Removed, row, count});
}

// ---- Encoding

void Document::setEncoding(table::Encoding encoding)
{
    if (encoding == m_encoding)
        return;
    m_encoding = encoding;
    changed(DocumentChange::Encoding);
}

} // namespace table
