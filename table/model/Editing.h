#pragma once

#include "model/Grid.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace table {

// Writes consecutive one-byte texts, starting with `first`, from data cell
// (col, row) on in reading order: along the row, then from column 1 of the
// next. It places count + 1 cells while count stays below 127; with a count of
// 127 or more the placed counter (a signed byte) never passes it, so the run
// goes on to byte FF. It never writes past byte FF.
void FillSequence(Grid &grid, int col, int row, std::uint8_t first, std::uint8_t count);

// Parses a whole number the way the number-to-character command reads a cell:
// leading spaces, an optional sign, then decimal digits, or hexadecimal digits
// after "$", "x" or "0x"; nothing may follow. Decimal must fit a signed 32-bit
// value; hexadecimal may use all 32 bits. Empty when the text is no number.
std::optional<std::int32_t> ParseInteger(std::string_view text);

// The cell's new text if the number-to-character command changes it: the
// byte of the number's low 8 bits, for texts of at most 3 characters. Empty
// for a longer number. Raises TableError("'<text>' is not a valid integer
// value") when the text is no number.
std::optional<std::string> NumberToChar(const std::string &text);

enum class RunDirection { AlongRow, DownColumn };

// Empties up to n data cells from (col, row), stopping at the table's edge.
// n below 1 empties nothing.
void DeleteRun(Grid &grid, int col, int row, int n, RunDirection direction);

// How many data cells have text.
int CountEntries(const Grid &grid);

// " znak" for 1, " znaki" for 2 to 4, " znaków" otherwise (UTF-8).
std::string_view EntryWord(int count);

} // namespace table
