/*
 * Carries out the editing commands on the grid's data cells and counts the cells that have text.
 * Filling and deleting hold a Grid::Batch, so a view hears of each command once. NumberToChar
 * builds on ParseInteger and writes nothing itself: its caller gets the new text, or nothing when
 * the cell is to stay.
 */
#include "model/Editing.h"

#include "model/TableError.h"

#include <algorithm>
#include <cstdint>

namespace table {

void FillSequence(Grid &grid, int col, int row, std::uint8_t first, std::uint8_t count)
{
    const Grid::Batch batch(grid);
    std::uint8_t code = first;
    std::int8_t placed = 0;
    for (;;) {
        grid.setCell(col, row, std::string(1, static_cast<char>(code)));
        // With a count of 2 the run stops after the third cell, when placed is 3. The counter
        // steps from 127 to -128, so for a count of 127 or more only the last data cell ends the
        // run.
        placed = static_cast<std::int8_t>(placed + 1);
        if (col == Grid::LastData && row == Grid::LastData)
            return;
        if (int(placed) > int(count))
            return;
        // Wraps from FF to 00 when the first byte is higher than the starting cell's own.
        ++code;
        if (++col > Grid::LastData) {
            col = Grid::FirstData;
            ++row;
        }
    }
}

std::optional<std::int32_t> ParseInteger(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    } else if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    }
    // Also ends a text that is only a sign or a prefix, such as "-" or "0x".
    if (i == text.size())
        return std::nullopt;

    // Decimal may reach 2^31 only as a negative number; hexadecimal may use
    // every bit of the 32 and wraps into the negative range.
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        // The limit is tested after each digit, so value stays far below what 64 bits hold,
        // however long the text is.
        value = value * std::uint64_t(base) + std::uint64_t(digit);
        if (value > limit)
            return std::nullopt;
    }
    // Negated as unsigned, where wrapping is defined: "-$1" becomes FFFFFFFF, that is -1, and
    // "-2147483648" keeps its bits 80000000.
    auto bits = static_cast<std::uint32_t>(value);
    if (negative)
        bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
}

std::optional<std::string> NumberToChar(const std::string &text)
{
    const auto number = ParseInteger(text);
    if (!number)
        throw TableError("'" + text + "' is not a valid integer value");
    // The length counts spaces, sign and prefix: "$41" gives "A", while "0x41" changes nothing. It
    // is tested after parsing, so a long text that is no number still raises the error.
    if (text.size() > 3)
        return std::nullopt;
    // "300" is 12C in hexadecimal and gives byte 2C; "-1" gives FF.
    return std::string(1, static_cast<char>(static_cast<std::uint32_t>(*number) & 0xFFu));
}

void DeleteRun(Grid &grid, int col, int row, int n, RunDirection direction)
{
    const Grid::Batch batch(grid);
    for (int k = 0; k < n; ++k) {
        const int c = direction == RunDirection::AlongRow ? col + k : col;
        const int r = direction == RunDirection::DownColumn ? row + k : row;
        // Unlike FillSequence the run does not go on in the next row: from column 15, five cells
        // along the row empty only columns 15 and 16.
        if (!Grid::isDataCell(c, r))
            return;
        grid.setCell(c, r, {});
    }
}

int CountEntries(const Grid &grid)
{
    int count = 0;
    for (int row = Grid::FirstData; row <= Grid::LastData; ++row)
        for (int col = Grid::FirstData; col <= Grid::LastData; ++col)
            count += grid.Cells(col, row).empty() ? 0 : 1;
    return count;
}

std::string_view EntryWord(int count)
{
    if (count == 1)
        return " znak";
    if (count >= 2 && count <= 4)
        return " znaki";
    return " znak\xC3\xB3w";
}

} // namespace table
