#pragma once

#include "Bookmarks.h"
#include "Grid.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace table {

// What a table file holds besides the grid's cells.
//   otherLines: every line the reader does not interpret, each followed by
//               CR LF, in the order read.
//   bookmarks:  the bookmark rows in file order.

// Reads the lines of `text` into the grid, appending to otherLines and
// bookmarks. Nothing is cleared first. Lines end at LF or CR LF; a CR not
// followed by LF is dropped; every other byte belongs to the line.
void ReadTable(std::string_view text, Grid &grid, std::string &otherLines,
               BookmarkList &bookmarks);

// The whole file as written: entries and markers in byte order, then the
// other lines, then the bookmarks that have content. Every line ends in CR LF.
std::string TableText(const Grid &grid, std::string_view otherLines,
                      const BookmarkList &bookmarks);

// Reads the named file (does nothing for an empty name). On a read error the
// lines read so far stay applied, and TableError is raised.
void LoadTable(const std::string &name, Grid &grid, std::string &otherLines,
               BookmarkList &bookmarks);

// Writes TableText to the named file without ever leaving it half written:
// the text goes to a temporary file in the same folder, is flushed to disk and
// renamed over the target. On failure the old file is intact, the temporary
// file is gone and TableError is raised. An existing file keeps its mode.
void SaveTable(const std::string &name, const Grid &grid, std::string_view otherLines,
               const BookmarkList &bookmarks);

// The name a save writes: `name` if it ends in ".tbl" (exact case), otherwise
// `name` followed by ".tbl".
std::string TblFileName(const std::string &name);

// Positions count from 1. TextFrom: from p to the end (empty past the end).
// TextBetween: from position 2 to p (empty if p < 2).
// The reader cuts its lines with these.
std::string_view TextFrom(std::size_t p, std::string_view line);
std::string_view TextBetween(std::size_t p, std::string_view line);

} // namespace table
