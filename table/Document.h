#pragma once

#include "model/Bookmarks.h"
#include "codec/Codec.h"
#include "model/Editing.h"
#include "model/Grid.h"
#include "model/MultiByte.h"
#include "tools/RelativeSearch.h"
#include "io/TableFile.h"
#include "text/Utf8.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace table {

// What one command changed in a document, sent once when the command ends.
struct DocumentChange
{
    enum What : unsigned {
        Cells = 1u << 0,        // see the rectangle below
        OtherLines = 1u << 1,   // the multi-byte entries and hidden lines with them
        Bookmarks = 1u << 2,
        Encoding = 1u << 3,     // the encoding or the byte order mark
        FileName = 1u << 4,
        Undo = 1u << 5,         // whether undo is offered
    };

    // What a command did to the bookmark rows: `count` rows inserted or
    // removed at `row`, or changed from it; Replaced when the list changed
    // otherwise, or more than once, and every row is to be read again.
    struct BookmarkEdit
    {
        enum Kind : unsigned char { Replaced, Inserted, Removed, Changed };
        Kind kind = Replaced;
        std::size_t row = 0;
        std::size_t count = 0;

        friend bool operator==(const BookmarkEdit &, const BookmarkEdit &) = default;
    };

    unsigned what = 0;
    // Every cell written lies from (firstCol, firstRow) to (lastCol, lastRow).
    int firstCol = Grid::Size, firstRow = Grid::Size, lastCol = -1, lastRow = -1;
    // With Bookmarks.
    BookmarkEdit bookmarkRows;

    bool has(What part) const { return (what & part) != 0; }
};

// The table as the user sees it: the cells, the other lines with the
// multi-byte entries among them, the bookmarks, the encoding, the undo
// snapshot and the file name. Every change goes through its methods, which
// keep the rules that tie these together, so that no caller has to:
//  - one notice for each command, sent when it ends, also when it ends by
//    an exception (what it had changed by then stays changed);
//  - the snapshot that undo restores, taken by the commands that empty or
//    rewrite the table;
//  - the entries list, the entry counts of each lead byte and the hidden
//    lines' numbers follow the other lines.
// The document reads and writes no file but through the table file layer,
// and knows nothing of windows.
class Document
{
public:
    using Observer = std::function<void(const DocumentChange &)>;

    // While a Command lives, the document gathers every change into one
    // notice, sent when the outermost Command ends. Each method runs as its
    // own command; a caller that makes one user command of several methods
    // holds one around them.
    //
    // Every observer is told, even when one before it threw. The first
    // observer's exception leaves the outermost Command's end, unless an
    // exception is already on its way out of the command: that one is the
    // command's failure, and the observer's is dropped. Hence the end may
    // throw: hold a Command only where an exception can travel (a local, not
    // a member of something whose destructor must not throw).
    class Command
    {
    public:
        explicit Command(Document &document);
        ~Command() noexcept(false);
        Command(const Command &) = delete;
        Command &operator=(const Command &) = delete;

    private:
        Document &m_document;
        int m_exceptionsBefore;
    };

    Document();
    // Observers point into the document.
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    // Observers are told in the order they were added (see Command for one
    // that throws). The id removes it again.
    int addObserver(Observer observer);
    void removeObserver(int id);

    // ---- Reading the table

    const Grid &grid() const { return m_grid; }
    const std::string &Cells(int col, int row) const { return m_grid.Cells(col, row); }
    const std::string &OtherLines() const { return m_otherLines; }
    const BookmarkRows &bookmarks() const { return m_bookmarks; }
    const table::Snapshot &Snapshot() const { return m_snapshot; }
    const std::string &FileName() const { return m_fileName; }
    table::Encoding encoding() const { return m_encoding; }
    bool byteOrderMark() const { return m_byteOrderMark; }
    bool canUndo() const { return m_canUndo; }

    // The multi-byte entries among the other lines.
    const MultiByteList &multiByteEntries() const { return m_multiByte; }
    // How many multi-byte entries begin with each byte.
    const std::array<std::size_t, 256> &multiByteCounts() const { return m_multiByteCounts; }
    // How many control codes begin with each byte.
    const std::array<std::size_t, 256> &controlCodeCounts() const { return m_controlCodeCounts; }
    // The file line numbers of the other lines that are not multi-byte
    // entries, in their order: what neither the cells nor the entries show.
    const std::vector<std::size_t> &hiddenLineNumbers() const { return m_hiddenLineNumbers; }

    // The table as a save writes it, less any byte order mark.
    std::string tableText() const;

    // ---- File commands

    // A new, empty table: the snapshot is taken, the bookmarks, the other
    // lines and the file name are emptied; Windows-1250 with no mark.
    void newTable();
    // Opens the named file in place of the table (after the snapshot). What
    // is not a regular file is refused before anything changes. When the
    // read fails, what was read stays and the file name is left empty, so
    // that the next save asks for one; the error goes on to the caller.
    void open(const std::string &name);
    // Reads the named file (nothing for an empty name) or a table's text
    // into the table, adding to what is there, as LoadTable reads it. The
    // encoding and the mark become those of what was read.
    void loadTable(const std::string &name);
    void loadText(std::string_view text);
    // Writes the table to TblFileName(FileName); the file name must not be
    // empty.
    void save() const;
    // Saves under `name`, which becomes the file name once the save has
    // succeeded.
    void saveAs(const std::string &name);
    void setFileName(std::string name);

    // ---- Cells

    void setCell(int col, int row, std::string_view text);
    // A marker (see Grid::markerLine) with the line it was read from, so
    // that it is written back with its label.
    void setMarker(int col, int row, std::string_view marker, std::string_view line);
    // Every data cell at once, byte 00 first.
    void setCells(const table::Snapshot &cells);
    // Takes the snapshot, then empties every data cell.
    void ClearTable();
    // Clear all: ClearTable, and undo is offered.
    void clearAll();
    // Undo: the snapshot goes back into the cells; undo is no longer offered.
    void RestoreSnapshot();
    // The editing commands, at data cell (col, row).
    void FillSequence(int col, int row, std::uint8_t first, std::uint8_t count);
    void DeleteRun(int col, int row, int count, RunDirection direction);
    // The number-to-character command on one cell; see NumberToChar.
    void numberToChar(int col, int row);
    // Writes a relative search's letters into the cells (WriteAlphabet),
    // after taking the snapshot: undo is offered.
    void writeAlphabet(const RelativeHit &hit, bool overwrite);
    // Writes each text into its byte's cell, after taking the snapshot:
    // undo is offered.
    void writeCells(const std::vector<std::pair<std::uint8_t, std::string>> &cells);

    // ---- Other lines and multi-byte entries

    // The other lines replaced: the entries are listed from them, and the
    // lines that are not entries are numbered as if they were the file.
    void setOtherLines(std::string otherLines);
    // A changed list of the entries, made from multiByteEntries(), written
    // into the other lines.
    void setMultiByteEntries(MultiByteList entries);
    // The entry with key `key` (two bytes or more) takes `text`; added when
    // there is none. False, changing nothing, when it can have no line.
    bool setEntry(std::string_view key, std::string_view text);
    // Each text into its key's entry, after taking the snapshot with the
    // entries as they were, so that undo takes them back too: undo is
    // offered. The number that can have no line, and are left out.
    std::size_t writeEntries(const std::vector<std::pair<std::string, std::string>> &entries);

    // ---- Bookmarks

    void ClearBookmarks();
    void appendBookmarks(BookmarkRows rows);
    void setBookmarks(const BookmarkRows &rows);
    void setBookmark(std::size_t row, Bookmark bookmark);
    void insertBookmarks(std::size_t row, std::size_t count);
    void removeBookmarks(std::size_t row, std::size_t count);

    // ---- Encoding

    // How the table's bytes are shown and typed; no byte changes.
    void setEncoding(table::Encoding encoding);

private:
    void changed(unsigned what);
    void cellsChanged(int firstCol, int firstRow, int lastCol, int lastRow);
    void bookmarksEdited(DocumentChange::BookmarkEdit edit);
    // Tells every observer; the first exception an observer threw, if any.
    std::exception_ptr notify();
    void clearOtherLines();
    // After a read: the encoding, the mark, the entries and the hidden
    // lines as the read found them.
    void tableRead(const FileLayout &layout, MultiByteList *entries);
    // After the other lines changed by other means than a read.
    void otherLinesRewritten();
    // After the entries changed: their counts, the notice.
    void entriesChanged();
    template <typename Read>
    void read(Read &&readInto);
    void setUndo(bool offered);
    // The cells into the snapshot; the entries too only for a command that
    // writes entries, as undo of any other leaves them.
    void takeSnapshot(bool withEntries);
    void saveTo(const std::string &name) const;

    Grid m_grid;
    std::string m_otherLines;
    BookmarkRows m_bookmarks;
    table::Snapshot m_snapshot;
    // The other lines and their listing when the snapshot was taken, for a
    // snapshot that holds the entries.
    struct EntriesSnapshot
    {
        std::string otherLines;
        MultiByteList entries;
        std::vector<std::size_t> hiddenLineNumbers;
    };
    std::optional<EntriesSnapshot> m_entriesSnapshot;
    std::string m_fileName;
    table::Encoding m_encoding = table::Encoding::Windows1250;
    bool m_byteOrderMark = false;
    bool m_canUndo = false;

    MultiByteList m_multiByte;
    std::array<std::size_t, 256> m_multiByteCounts{};
    std::array<std::size_t, 256> m_controlCodeCounts{};
    std::vector<std::size_t> m_hiddenLineNumbers;

    std::vector<std::pair<int, Observer>> m_observers;
    int m_nextObserver = 0;
    int m_commandDepth = 0;
    DocumentChange m_pending;
};

} // namespace table
