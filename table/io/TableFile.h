#pragma once

#include "model/Bookmarks.h"
#include "model/Grid.h"
#include "model/MultiByte.h"
#include "text/Utf8.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace table {

// What a table file holds besides the grid's cells.
//   otherLines: every line the reader does not interpret, each followed by
//               CR LF, in the order read.
//   bookmarks:  the bookmark rows in file order.

// What a read learns of the file itself, for a caller that writes it back
// or points the user into it. A read given one starts at the file's start.
class FileLayout
{
public:
    // The file began with a byte order mark (EF BB BF). It belongs to no
    // line; a save given it writes it back at the start.
    bool byteOrderMark = false;
    // Whether the file's bytes (the mark aside) are UTF-8.
    Utf8Check utf8;
    // Where given, the multi-byte entries and control codes among the other
    // lines are listed into it as the lines are read, sparing a second pass
    // over them. The list stands for the other lines only when they were
    // empty before the read.
    MultiByteList *entries = nullptr;

    // The encoding the file is shown in: UTF-8 when it began with a byte
    // order mark, or when its bytes are UTF-8 with at least one sequence of
    // more than one byte; Windows-1250 otherwise.
    Encoding encoding() const;
    // The file's first text with its byte order mark, where it has one,
    // noted and taken off.
    std::string_view afterByteOrderMark(std::string_view text);

    // The line numbers in the file (from 1) of other lines, given their
    // places among the other lines (from 0) in rising order: one walk over
    // the file's runs of other lines.
    std::vector<std::size_t> linesOfOtherLines(const std::vector<std::size_t> &places) const;

    // The reader's count, once for each text it reads: the lines read in
    // all, and how many of them it kept as other lines.
    void setLinesRead(std::size_t lines, std::size_t otherLines)
    {
        m_lines = lines;
        m_otherLines = otherLines;
    }
    std::size_t linesRead() const { return m_lines; }
    std::size_t otherLinesRead() const { return m_otherLines; }
    // The line number (from 1) that the next other line must have to go on
    // the last run of other lines on consecutive lines of the file; 0 when
    // there is no run yet.
    std::size_t lineGoingOnTheRun() const
    {
        return m_runs.empty() ? 0 : m_runs.back().second + (m_otherLines - m_runs.back().first);
    }
    // A run starts: the other line at `place` (from 0) is line `line`.
    void runStarts(std::size_t place, std::size_t line) { m_runs.emplace_back(place, line); }
    // Room for `scale` times the runs noted so far, and an eighth more: what
    // a large read expects after its first piece, so that the runs are not
    // copied as they grow.
    void reserveRuns(std::size_t scale);

private:
    std::size_t m_lines = 0;
    std::size_t m_otherLines = 0;
    // Runs of other lines on consecutive lines of the file: the place of a
    // run's first line and its line number. A file of other lines alone is
    // one run, however long.
    std::vector<std::pair<std::size_t, std::size_t>> m_runs;
};

// Reads the lines of `text` into the grid, appending to otherLines and
// bookmarks. Nothing is cleared first. Lines end at LF or CR LF; a CR not
// followed by LF belongs to its line, as does every other byte; a text with
// CRs and no LF at all has CR as its line end. With a
// layout, a byte order mark at the start of the text is taken off and noted
// there, the lines are counted and the text is checked for UTF-8.
void ReadTable(std::string_view text, Grid &grid, std::string &otherLines,
               BookmarkRows &bookmarks, FileLayout *layout = nullptr);

// The whole file as written: the byte order mark if asked for (or if the
// text would begin with its bytes anyway, see writeTableText), entries and
// markers in byte order, then the other lines, then the bookmarks that have
// content. Every line ends in CR LF.
std::string TableText(const Grid &grid, std::string_view otherLines,
                      const BookmarkRows &bookmarks, bool byteOrderMark = false);

// Reads the named file (does nothing for an empty name), as ReadTable reads
// its whole text. On a read error the lines read so far stay applied, and
// TableError is raised. Only a regular file is read (FileReader,
// FileAccess.h): anything else (a folder, a named pipe, a device) raises
// TableError before any line is read. CheckTableFile raises that same error
// without reading the file, for a caller that must know before it clears its
// table; a name that does not exist passes, and LoadTable reports it.
void LoadTable(const std::string &name, Grid &grid, std::string &otherLines,
               BookmarkRows &bookmarks, FileLayout *layout = nullptr);

void CheckTableFile(const std::string &name);

// Writes TableText to the named file without ever leaving it half written:
// the text goes to a temporary file in the same folder, is flushed to disk and
// put over the target (AtomicFile, FileAccess.h). On failure the old file is
// intact, the temporary file is gone and TableError is raised. An existing
// file keeps what the system keeps of it (its mode, on POSIX).
void SaveTable(const std::string &name, const Grid &grid, std::string_view otherLines,
               const BookmarkRows &bookmarks, bool byteOrderMark = false);

// The name a save writes: `name` if it ends in ".tbl" (exact case), otherwise
// `name` followed by ".tbl".
std::string TblFileName(const std::string &name);

// Positions count from 1. TextFrom: from p to the end (empty past the end).
// TextBetween: from position 2 to p (empty if p < 2).
// The reader cuts its lines with these.
// Inline: the reader cuts millions of lines.
inline std::string_view TextFrom(std::size_t p, std::string_view line)
{
    const std::size_t start = p < 1 ? 0 : p - 1;
    return start < line.size() ? line.substr(start) : std::string_view();
}

inline std::string_view TextBetween(std::size_t p, std::string_view line)
{
    if (p < 2 || line.size() < 2)
        return {};
    return line.substr(1, p - 1);
}

} // namespace table
