/*
 * Checks the hex digit helpers and the grid that holds one text for each byte value. Row 0 and
 * column 0 of the grid carry the header digits, and the 256 data cells lie at 1 to 16 both ways,
 * with the high digit choosing the row and the low digit the column. Each write reaches a change
 * callback, at once or, inside a batch, as one rectangle when the outermost batch ends. The later
 * tests run the routines that fill, clear, restore and describe the grid on top of these rules,
 * reading the result back through the cells or through a log of the notices.
 */
#include "model/Grid.h"
#include "text/HexDigits.h"

#include <gtest/gtest.h>

#include <functional>

#include <stdexcept>
#include <vector>

using namespace table;
using namespace std::string_literals;

TEST(HexDigits, TextOfEveryDigit)
{
    const std::string digits = "0123456789ABCDEF";
    for (std::uint8_t n = 0; n < 16; ++n)
        EXPECT_EQ(HexDigitText(n), std::string(1, digits[n])) << int(n);
}

TEST(HexDigits, ValueTakesEitherCaseAndRejectsTheRest)
{
    struct Case { std::string_view text; std::optional<std::uint8_t> value; };
    const Case cases[] = {
        {"f", 15}, {"F", 15}, {"7", 7}, {"0", 0}, {"9", 9}, {"a", 10}, {"A", 10},
        // Neighbours of the digit ranges, and texts that are not one character.
        {"/", {}}, {":", {}}, {"@", {}}, {"G", {}}, {"`", {}}, {"g", {}},
        {"", {}}, {"1F", {}}, {" ", {}}, {std::string_view("\0", 1), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HexDigitValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(HexDigits, NumberIsPaddedUpperCaseAndNeverCut)
{
    // The second argument is a least width: 1F4A0 gains three zeros to reach 8 digits, while the
    // 11 digits of 123456789AB stay whole.
    EXPECT_EQ(HexNumber(0, 8), "00000000");
    EXPECT_EQ(HexNumber(0x1f4a0, 8), "0001F4A0");
    EXPECT_EQ(HexNumber(0x123456789ABULL, 8), "123456789AB");
    EXPECT_EQ(HexNumber(~std::uint64_t(0), 0), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(HexNumber(0xE9, 2), "E9");
}

TEST(HexDigits, BytesReadInPairsWithTheFirstFault)
{
    // On a fault, bytes holds the pairs completed before it and fault is an index into the text.
    // For a lone last digit that index is the text's length, where the missing digit would stand:
    // "4A8" gives the byte 4A and fault 3.
    struct Case { std::string_view digits; std::string bytes; std::optional<std::size_t> fault; };
    const Case cases[] = {
        {"", "", {}},
        {"4a81", "\x4A\x81", {}},
        {"FFff00", "\xFF\xFF\x00"s, {}},
        // The first character that is no digit, high or low in its pair;
        // bytes ≥ 0x80 are no digits either.
        {"4G81", "", 1},
        {"4A8", "\x4A", 3},
        {"G", "", 0},
        {"4A\xE9", "\x4A", 2},
        {"4A 81", "\x4A", 2},
        // A lone last digit, after a fault that comes first.
        {"4", "", 1},
        {"Z4A8", "", 0},
    };
    for (const Case &c : cases) {
        const HexReading read = ReadHexBytes(c.digits);
        EXPECT_EQ(read.bytes, c.bytes) << '"' << c.digits << '"';
        EXPECT_EQ(read.fault, c.fault) << '"' << c.digits << '"';
    }
}

TEST(Grid, AddressesBytesColumnFirst)
{
    // 0x4A has low digit 10 and high digit 4, and each is moved on by one to make room for the
    // headers: column 11, row 5.
    EXPECT_EQ(Grid::colOf(0x4A), 11);
    EXPECT_EQ(Grid::rowOf(0x4A), 5);
    EXPECT_EQ(Grid::byteOf(11, 5), 0x4A);

    Grid grid;
    for (int byte = 0; byte < 256; ++byte) {
        const int col = Grid::colOf(byte), row = Grid::rowOf(byte);
        ASSERT_TRUE(Grid::isDataCell(col, row));
        ASSERT_EQ(Grid::byteOf(col, row), byte);
        // The text is the byte's own number, so two bytes sharing a cell would show up below as a
        // wrong text for the earlier one.
        grid.setCell(col, row, std::to_string(byte));
    }
    // Each byte landed in a cell of its own.
    for (int byte = 0; byte < 256; ++byte)
        EXPECT_EQ(grid.Cells(Grid::colOf(byte), Grid::rowOf(byte)), std::to_string(byte));
    EXPECT_EQ(grid.Cells(0, 0), "");

    EXPECT_FALSE(Grid::isDataCell(0, 1));
    EXPECT_FALSE(Grid::isDataCell(1, 0));
    EXPECT_FALSE(Grid::isDataCell(17, 16));
}

TEST(Grid, RejectsCellsOutsideTheGrid)
{
    Grid grid;
    EXPECT_THROW(grid.Cells(17, 1), std::out_of_range);
    EXPECT_THROW(grid.Cells(1, -1), std::out_of_range);
    EXPECT_THROW(grid.setCell(1, 17, "x"), std::out_of_range);
}

namespace {

// A changed rectangle, with both corners included.
struct Notice
{
    int firstCol, firstRow, lastCol, lastRow;
    friend bool operator==(const Notice &, const Notice &) = default;
};

// Records every change notice a grid sends.
struct NoticeLog
{
    // The callback keeps this log's address, so the log must stay where it is and outlive the last
    // write to the grid.
    explicit NoticeLog(Grid &grid)
    {
        grid.setOnCellsChanged([this](int firstCol, int firstRow, int lastCol, int lastRow) {
            notices.push_back({firstCol, firstRow, lastCol, lastRow});
        });
    }
    std::vector<Notice> notices;
};

} // namespace

TEST(Grid, ReportsEveryWriteAfterItIsDone)
{
    Grid grid;
    std::vector<std::pair<int, std::string>> seen;
    // The cell is read back inside the callback, so a notice sent before the write would record
    // the old text.
    grid.setOnCellsChanged([&](int col, int row, int, int) {
        seen.emplace_back(Grid::byteOf(col, row), grid.Cells(col, row));
    });
    grid.setCell(11, 5, "x");
    grid.setCell(11, 5, "x");   // an unchanged text is still a write
    grid.setCell(1, 1, "");

    const std::vector<std::pair<int, std::string>> expected = {
        {0x4A, "x"}, {0x4A, "x"}, {0x00, ""}};
    EXPECT_EQ(seen, expected);
}

TEST(Grid, BatchSendsOneNoticeCoveringItsWrites)
{
    Grid grid;
    NoticeLog log(grid);
    {
        const Grid::Batch outer(grid);
        grid.setCell(11, 5, "x");
        {
            // The end of this inner batch must send nothing, since the outer one is still open;
            // its write is added to the outer rectangle.
            const Grid::Batch inner(grid);
            grid.setCell(3, 9, "y");
        }
        grid.setCell(12, 2, "z");
        EXPECT_TRUE(log.notices.empty());
    }
    // The writes at (11,5), (3,9) and (12,2) span columns 3 to 12 and rows 2 to 9.
    EXPECT_EQ(log.notices, (std::vector<Notice>{{3, 2, 12, 9}}));

    // A batch with no writes says nothing; one left by an exception still
    // reports what was written before it.
    log.notices.clear();
    { const Grid::Batch empty(grid); }
    EXPECT_TRUE(log.notices.empty());
    try {
        const Grid::Batch failing(grid);
        grid.setCell(16, 16, "w");
        throw std::runtime_error("stop");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(log.notices, (std::vector<Notice>{{16, 16, 16, 16}}));
}

// A view that fails as it is told must not end the program: its error
// leaves the batch, or gives way to the error the batch is already ending by.
TEST(Grid, ACallbackThatThrowsLeavesTheBatchOrGivesWay)
{
    Grid grid;
    grid.setOnCellsChanged([](int, int, int, int) { throw std::runtime_error("view"); });
    // The action opens its batch within its own scope, so the batch ends inside the try and an
    // error raised by its notice is caught here too.
    const auto errorOf = [](const std::function<void()> &action) -> std::string {
        try {
            action();
        } catch (const std::exception &error) {
            return error.what();
        }
        return "none";
    };
    // The batch ends normally here, so the view's error has to pass out of its destructor, which
    // the language allows only if that is not noexcept.
    EXPECT_EQ(errorOf([&] {
        const Grid::Batch batch(grid);
        grid.setCell(1, 1, "x");
    }), "view");
    // Here the batch ends during unwinding, when a second exception leaving its destructor would
    // call std::terminate; the view's error is dropped and the command's goes on.
    EXPECT_EQ(errorOf([&] {
        const Grid::Batch batch(grid);
        grid.setCell(1, 1, "y");
        throw std::logic_error("command");
    }), "command");
    EXPECT_EQ(grid.Cells(1, 1), "y");
}

TEST(Grid, RoutinesThatWriteManyCellsSendOneNotice)
{
    Grid grid;
    NoticeLog log(grid);
    Snapshot snapshot;
    FillHeaders(grid);
    ClearTable(grid, snapshot);
    RestoreSnapshot(grid, snapshot);
    // The headers fill only row 0 and column 0, but the smallest rectangle around both is the
    // whole grid. Clearing and restoring touch data cells alone, so theirs start at 1,1.
    const std::vector<Notice> expected = {{0, 0, 16, 16}, {1, 1, 16, 16}, {1, 1, 16, 16}};
    EXPECT_EQ(log.notices, expected);
}

TEST(Grid, ACopyTakesTheCellsButNotTheNotices)
{
    Grid grid;
    NoticeLog log(grid);
    grid.setCell(2, 2, "a");
    log.notices.clear();

    Grid copy = grid;
    copy.setCell(2, 2, "b");
    EXPECT_TRUE(log.notices.empty());

    // Assigned to, the grid keeps its own view informed.
    grid = copy;
    // Assignment replaces the cells but keeps the target's callback, which gets one notice for the
    // whole grid.
    EXPECT_EQ(grid.Cells(2, 2), "b");
    EXPECT_EQ(log.notices, (std::vector<Notice>{{0, 0, 16, 16}}));
}

TEST(Grid, HeadersLabelBothRulersOnly)
{
    Grid grid;
    FillHeaders(grid);
    const std::string digits = "0123456789ABCDEF";
    for (int i = 1; i <= 16; ++i) {
        EXPECT_EQ(grid.Cells(i, 0), std::string(1, digits[i - 1]));
        EXPECT_EQ(grid.Cells(0, i), std::string(1, digits[i - 1]));
    }
    EXPECT_EQ(grid.Cells(16, 0), "F");
    EXPECT_EQ(grid.Cells(0, 16), "F");
    EXPECT_EQ(grid.Cells(0, 0), "");
    for (int byte = 0; byte < 256; ++byte)
        EXPECT_EQ(grid.Cells(Grid::colOf(byte), Grid::rowOf(byte)), "");
}

TEST(Grid, ClearThenRestoreGivesBackTheTableExactly)
{
    Grid grid;
    FillHeaders(grid);
    // Every third byte gets a text, so the clear and the restore both meet full and empty cells.
    for (int byte = 0; byte < 256; byte += 3)
        grid.setCell(Grid::colOf(byte), Grid::rowOf(byte), std::to_string(byte) + "t");
    const Grid before = grid;

    Snapshot snapshot;
    ClearTable(grid, snapshot);
    for (int byte = 0; byte < 256; ++byte) {
        EXPECT_EQ(grid.Cells(Grid::colOf(byte), Grid::rowOf(byte)), "");
        EXPECT_EQ(snapshot[byte], before.Cells(Grid::colOf(byte), Grid::rowOf(byte)));
    }
    for (int i = 0; i < Grid::Size; ++i) {
        EXPECT_EQ(grid.Cells(i, 0), before.Cells(i, 0));
        EXPECT_EQ(grid.Cells(0, i), before.Cells(0, i));
    }

    // Edits made after the clear, in cells that were empty and full before.
    grid.setCell(Grid::colOf(1), Grid::rowOf(1), "new");
    grid.setCell(Grid::colOf(3), Grid::rowOf(3), "new");
    // Restoring writes the empty texts too: byte 1 must become blank again, just as byte 3 must
    // get back "3t".
    RestoreSnapshot(grid, snapshot);

    for (int col = 0; col < Grid::Size; ++col)
        for (int row = 0; row < Grid::Size; ++row)
            EXPECT_EQ(grid.Cells(col, row), before.Cells(col, row)) << col << ',' << row;
}

TEST(Grid, PositionTextShowsByteAndText)
{
    Grid grid;
    grid.setCell(Grid::colOf(0xA3), Grid::rowOf(0xA3), "ab");
    const std::string spaces(13, ' ');
    EXPECT_EQ(PositionText(grid, 16, 1), spaces + "$0F=\xB0\xB0");
    // The literal is split because a hex escape takes in every hex digit that follows, and a and b
    // are hex digits.
    EXPECT_EQ(PositionText(grid, 4, 11), spaces + "$A3=\xB0" "ab\xB0");

    // The menu bar is given the start of a long text only.
    const std::string limit(PositionTextLimit, 'x');
    grid.setCell(1, 1, limit);
    EXPECT_EQ(PositionText(grid, 1, 1), spaces + "$00=\xB0" + limit + "\xB0");
    // A text of exactly the limit is shown whole; the y is the first character beyond it, so a cut
    // made one place late would show.
    grid.setCell(1, 1, limit + "y" + std::string(1 << 20, 'z'));
    EXPECT_EQ(PositionText(grid, 1, 1), spaces + "$00=\xB0" + limit + "...\xB0");
}
