/*
 * Checks the routines that edit a grid or convert a cell's text, each against a table of cases.
 * Those that write cells run on a grid filled with "x", and all 256 cells and the labels are
 * compared afterwards, so a write out of place shows as well as a missing one. Those that convert
 * return an optional, left empty when there is no result; NumberToChar also raises a TableError
 * for a text that is not a number.
 */
#include "model/Editing.h"
#include "model/TableError.h"

#include <gtest/gtest.h>

#include <set>

using namespace table;
using namespace std::literals;

namespace {

// A grid whose data cells all hold "x" and whose labels are in place, so that
// a routine writing one cell too many, or a label, shows.
Grid filledGrid()
{
    Grid grid;
    FillHeaders(grid);
    // Every cell gets a text no case writes, so an untouched cell can be told from one written or
    // emptied.
    for (int byte = 0; byte < 256; ++byte)
        grid.setCell(Grid::colOf(byte), Grid::rowOf(byte), "x");
    return grid;
}

const std::string &cellOf(const Grid &grid, int byte)
{
    return grid.Cells(Grid::colOf(byte), Grid::rowOf(byte));
}

// Compares with the labels of a fresh grid. Row 0 and column 0 lie next to the data, where a wrong
// wrap at the edge of a row would write.
void expectLabelsUntouched(const Grid &grid)
{
    Grid labels;
    FillHeaders(labels);
    for (int i = 0; i < Grid::Size; ++i) {
        EXPECT_EQ(grid.Cells(i, 0), labels.Cells(i, 0)) << "column " << i;
        EXPECT_EQ(grid.Cells(0, i), labels.Cells(0, i)) << "row " << i;
    }
}

} // namespace

// The count is the offset of the last cell, so count + 1 cells are written: from 0x3A, 25 reaches
// 0x3A + 25 = 0x53. The run stops at FF at the latest, and a count of 127 or more always goes that
// far.
TEST(FillSequence, FillsFromTheCellInReadingOrder)
{
    struct Case
    {
        const char *name;
        int start;
        std::uint8_t first, count;
        int last;   // the last byte written; the codes run first, first + 1, ...
    };
    const Case cases[] = {
        {"digits at 00", 0x00, 48, 9, 0x09},
        {"capitals at 3A wrap onto the next rows", 0x3A, 65, 25, 0x53},
        {"digits at FB stop at FF", 0xFB, 48, 9, 0xFF},
        {"small letters at F0 stop at FF", 0xF0, 97, 25, 0xFF},
        {"all codes from 00", 0x00, 0, 200, 0xFF},
        {"all codes from 41", 0x41, 0, 200, 0xFF},
        {"count 0 places one cell", 0x10, 65, 0, 0x10},
        {"count 126 places 127 cells", 0x00, 0, 126, 0x7E},
        {"count 127 never ends the run", 0x00, 0, 127, 0xFF},
        {"count 255 never ends the run", 0x80, 0, 255, 0xFF},
        {"the code wraps after FF", 0x00, 0xF0, 20, 0x14},
        {"at the last cell", 0xFF, 48, 9, 0xFF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Grid grid = filledGrid();
        FillSequence(grid, Grid::colOf(c.start), Grid::rowOf(c.start), c.first, c.count);
        for (int byte = 0; byte < 256; ++byte) {
            // The cast makes the code wrap as the routine's does: first F0 at byte 0x14 gives 0xF0
            // + 0x14 = 0x104, so 0x04.
            const std::string expected = byte >= c.start && byte <= c.last
                                             ? std::string(1, char(std::uint8_t(c.first + (byte - c.start))))
                                             : "x";
            ASSERT_EQ(cellOf(grid, byte), expected) << "byte " << byte;
        }
        expectLabelsUntouched(grid);
    }
}

TEST(FillSequence, AllCodesFromByte00GiveEveryCellItsOwnByte)
{
    Grid grid;
    FillSequence(grid, 1, 1, 0, 200);
    // Needs the "s" literal: a plain "\0" would compare as an empty text.
    EXPECT_EQ(cellOf(grid, 0x00), "\0"s);
    EXPECT_EQ(cellOf(grid, 0x41), "A");
    EXPECT_EQ(cellOf(grid, 0xFF), "\xFF");
    // Byte 00's cell counts too, as it holds one character, a zero.
    EXPECT_EQ(CountEntries(grid), 256);
}

TEST(ParseInteger, ReadsWhatTheIntegerParseAccepts)
{
    // An empty value means the text is refused. Hexadecimal digits may fill all 32 bits, so
    // $FFFFFFFF is -1, while a decimal number must fit the signed range. The lowest value is
    // written as a subtraction because 2147483648 does not fit an int.
    struct Case { std::string_view text; std::optional<std::int32_t> value; };
    const Case cases[] = {
        {"65", 65}, {"260", 260}, {"-1", -1}, {"+7", 7}, {"007", 7}, {"0", 0},
        {" 12", 12}, {"   -3", -3},
        {"$41", 0x41}, {"$ff", 255}, {"0x41", 0x41}, {"0X41", 0x41}, {"x41", 0x41}, {"X41", 0x41},
        {"-$10", -16}, {"+x7F", 127},
        {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        {"$FFFFFFFF", -1}, {"$80000000", -2147483647 - 1}, {"$000000041", 0x41},
        // Not numbers: nothing may follow, nothing but spaces may lead.
        {"", {}}, {" ", {}}, {"-", {}}, {"+", {}}, {"$", {}}, {"0x", {}}, {"x", {}},
        {"12 ", {}}, {"1a", {}}, {"a1", {}}, {"1.5", {}}, {"\t5", {}}, {"--1", {}}, {"- 1", {}},
        {"$-1", {}}, {"$g", {}}, {"00x1", {}}, {"5\0"sv, {}},
        // Out of range.
        {"2147483648", {}}, {"-2147483649", {}}, {"4294967296", {}}, {"$100000000", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseInteger(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumberToChar, GivesTheLowByteOfShortNumbers)
{
    // An empty result means the cell is left alone. Only the low byte is kept: 260 is 0x104 and
    // gives 0x04. The limit is on the length of the text, so "$41" is converted and "0x41" is not.
    struct Case { std::string text; std::optional<std::string> result; };
    const Case cases[] = {
        {"65", "A"}, {"260", "\x04"}, {"-1", "\xFF"}, {"$41", "A"}, {"x41", "A"},
        {"7", "\x07"}, {" 12", "\x0C"}, {"0", "\0"s}, {"255", "\xFF"}, {"-$1", "\xFF"},
        // Longer than 3 characters: left alone, valid or not too big.
        {"1234", {}}, {"0x41", {}}, {"  65", {}}, {"0065", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NumberToChar(c.text), c.result) << '"' << c.text << '"';
}

TEST(NumberToChar, RaisesTheConversionErrorWithTheText)
{
    // "12345x" is longer than 3 characters and still raises the error, so the text is parsed
    // before its length is looked at.
    for (const std::string &text : {""s, "abc"s, "12345x"s, "\xB9"s}) {
        try {
            NumberToChar(text);
            // Reached only when no error was raised.
            ADD_FAILURE() << '"' << text << "\" was taken for a number";
        } catch (const TableError &error) {
            EXPECT_EQ(error.what(), "'" + text + "' is not a valid integer value");
            // The error comes from a cell's text, so it names no file.
            EXPECT_EQ(error.fileName(), "");
        }
    }
}

// Here n is the number of cells itself, unlike the count of FillSequence, and the run does not
// wrap: 5 along from 3E empties 3E and 3F and leaves 40. Zero or less empties nothing.
TEST(DeleteRun, EmptiesUpToTheTableEdge)
{
    struct Case
    {
        const char *name;
        int start, n;
        RunDirection direction;
        std::set<int> emptied;
    };
    const auto along = RunDirection::AlongRow;
    const auto down = RunDirection::DownColumn;
    const Case cases[] = {
        {"16 along row 0", 0x00, 16, along, {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                                             0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F}},
        {"16 down column 0", 0x00, 16, down, {0x00, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80,
                                              0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0}},
        {"5 along from 3E stop at the row's end", 0x3E, 5, along, {0x3E, 0x3F}},
        {"4 down from E7 stop at the last row", 0xE7, 4, down, {0xE7, 0xF7}},
        {"more than 16 along", 0x00, 20, along, {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                                                 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F}},
        {"more than 16 down from the last cell", 0xFF, 1000, down, {0xFF}},
        {"one", 0x55, 1, along, {0x55}},
        {"zero", 0x55, 0, along, {}},
        {"negative", 0x55, -3, down, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Grid grid = filledGrid();
        DeleteRun(grid, Grid::colOf(c.start), Grid::rowOf(c.start), c.n, c.direction);
        for (int byte = 0; byte < 256; ++byte)
            ASSERT_EQ(cellOf(grid, byte), c.emptied.count(byte) ? "" : "x") << "byte " << byte;
        expectLabelsUntouched(grid);
    }
}

TEST(CountEntries, CountsEveryCellWithText)
{
    Grid grid;
    FillHeaders(grid);
    EXPECT_EQ(CountEntries(grid), 0);   // labels are no entries
    // A zero byte is a text of one character and counts as an entry.
    grid.setCell(1, 1, "\0"s);
    grid.setCell(16, 16, "{/}");
    grid.setCell(5, 9, "abc");
    EXPECT_EQ(CountEntries(grid), 3);
    // Emptying a cell takes it out of the count again.
    grid.setCell(5, 9, "");
    EXPECT_EQ(CountEntries(grid), 2);
    EXPECT_EQ(CountEntries(filledGrid()), 256);
}

// The word brings its own leading space, so it can follow the number directly. It goes by the
// whole count, not the last digit: 1 and 21 differ, as do 2 and 22.
TEST(EntryWord, FollowsTheCount)
{
    const std::pair<int, std::string_view> cases[] = {
        {0, " znaków"}, {1, " znak"}, {2, " znaki"}, {4, " znaki"}, {5, " znaków"},
        {21, " znaków"}, {22, " znaków"}, {256, " znaków"},
    };
    for (const auto &[count, word] : cases)
        EXPECT_EQ(EntryWord(count), word) << count;
}
