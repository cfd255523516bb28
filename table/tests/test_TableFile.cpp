#include "TableFileOnDisk.h"

#include "text/HexDigits.h"
#include "tools/TableCheck.h"
#include "model/TableLines.h"

#include "io/FileAccess.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

using namespace table;
using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

Table read(std::string_view text)
{
    Table table;
    ReadTable(text, table.grid, table.otherLines, table.bookmarks);
    return table;
}

// A list made as the lines were read holds what parsing the lines kept
// afterwards finds: every entry at its row, and the count of each first byte.
void expectListedAsParsed(const MultiByteList &listed, std::string_view otherLines)
{
    const std::vector<MultiByteEntry> parsed = MultiByteEntries(otherLines);
    ASSERT_EQ(listed.size(), parsed.size());
    for (std::size_t row = 0; row < parsed.size(); ++row)
        ASSERT_EQ(listed.entry(row, otherLines), parsed[row]) << row;
    std::array<std::size_t, 256> counts{};
    for (const MultiByteEntry &entry : parsed)
        ++counts[static_cast<std::uint8_t>(entry.key[0])];
    EXPECT_EQ(listed.leadCounts(otherLines), counts);
    EXPECT_EQ(listed.otherThanEntries(), MultiByteList(otherLines).otherThanEntries());
}

} // namespace

TEST(ReadTable, LineEnds)
{
    struct Case { std::string text; std::map<int, std::string> entries; };
    const Case cases[] = {
        {"41=a\n42=b", {{0x41, "a"}, {0x42, "b"}}},
        {"41=a\r\n42=b\r\n", {{0x41, "a"}, {0x42, "b"}}},
        {"41=a\r\n\r\n42=b\n\n", {{0x41, "a"}, {0x42, "b"}}},
        // A CR not followed by LF stays in its line, which goes on.
        {"41=a\rb\r\n42=\rb", {{0x41, "a\rb"}, {0x42, "\rb"}}},
        {"41=a\r\r\n42=b\r\n43=\r\n", {{0x41, "a\r"}, {0x42, "b"}}},
        {"41=a\n42=b\r", {{0x41, "a"}, {0x42, "b\r"}}},
        // With CRs and no LF at all, CR ends the lines (old Mac files).
        {"41=a\r42=b\r\r43=c", {{0x41, "a"}, {0x42, "b"}, {0x43, "c"}}},
        {"41=a\r", {{0x41, "a"}}},
        // 00 and 1A are ordinary bytes, not ends of line or of file.
        {"41=\0\x1A" "b\n42=b\x1A\n43=c"s, {{0x41, "\0\x1A" "b"s}, {0x42, "b\x1A"}, {0x43, "c"}}},
    };
    for (const Case &c : cases) {
        const Table table = read(c.text);
        EXPECT_EQ(table.entries(), c.entries) << testing::PrintToString(c.text);
        EXPECT_EQ(table.otherLines, "");
    }
}

TEST(ReadTable, EntryLines)
{
    struct Case { std::string line; int byte; std::string value; };
    const Case cases[] = {
        {"4A=\xB9", 0x4A, "\xB9"},   // a Windows-1250 letter, stored as is
        {"4a=x", 0x4A, "x"},
        {"4A==", 0x4A, "="},
        {"4A=a=b", 0x4A, "a=b"},
        {"4A=x ", 0x4A, "x "},
        {"00=(a)", 0x00, "(a)"},
        {"fF=/", 0xFF, "/"},
    };
    for (const Case &c : cases) {
        const Table table = read(c.line);
        EXPECT_EQ(table.entries(), (std::map<int, std::string>{{c.byte, c.value}})) << c.line;
        EXPECT_EQ(table.otherLines, "") << c.line;
        EXPECT_TRUE(table.bookmarks.empty()) << c.line;
    }
}

TEST(ReadTable, LaterLinesWinAndAnEmptyValueEmptiesTheCell)
{
    Table table;
    table.setCell(0x4A, "before");
    table.setCell(0x41, "before");
    ReadTable("4A=\n41=x\n41=y\n", table.grid, table.otherLines, table.bookmarks);
    EXPECT_EQ(table.entries(), (std::map<int, std::string>{{0x41, "y"}}));
    EXPECT_EQ(table.otherLines, "");

    // Lines with a CR in them and lines without, in either order.
    const Table mixed = read("41=a\rb\n41=c\n42=d\n42=e\rf\n43=g\rh\n44=i\rj\n43=k\n/43\n*=44\n44=l\rm\n");
    EXPECT_EQ(mixed.entries(),
              (std::map<int, std::string>{{0x41, "c"}, {0x42, "e\rf"}, {0x43, "{/}"}, {0x44, "l\rm"}}));
}

TEST(ReadTable, MarkerLines)
{
    // A line with nothing after its digits is written in the writer's form;
    // one with a label or any other text after them, as it was read.
    struct Case { std::string line; int byte; std::string cell; std::string saved; };
    const Case cases[] = {
        {"/FF", 0xFF, "{/}", "/=FF\r\n"},
        {"/=FF", 0xFF, "{/}", "/=FF\r\n"},
        {"/=FF junk", 0xFF, "{/}", "/=FF junk\r\n"},
        {"/ff=[end]\\n\\n", 0xFF, "{/}", "/ff=[end]\\n\\n\r\n"},
        {"/FF=<END>", 0xFF, "{/}", "/FF=<END>\r\n"},
        {"*FE=<LINE>", 0xFE, "{*}", "*FE=<LINE>\r\n"},
        {"*=0a", 0x0A, "{*}", "*=0A\r\n"},
        {"*7F", 0x7F, "{*}", "*=7F\r\n"},
    };
    for (const Case &c : cases) {
        const Table table = read(c.line);
        EXPECT_EQ(table.entries(), (std::map<int, std::string>{{c.byte, c.cell}})) << c.line;
        EXPECT_EQ(table.otherLines, "") << c.line;
        EXPECT_EQ(table.text(), c.saved) << c.line;
    }
}

TEST(ReadTable, MarkerLineGoesBackOnlyWhileItsCellHoldsTheMarker)
{
    // The last line for a cell decides, also when the lines come in pieces.
    const std::string labelled = "/FF=<END>\n";
    for (const std::string &later : {"/FF\n"s, "FF=x\n"s, "*FF=<LINE>\n"s}) {
        Table whole = read(labelled + later);
        Table pieces;
        ReadTable(labelled, pieces.grid, pieces.otherLines, pieces.bookmarks);
        ReadTable(later, pieces.grid, pieces.otherLines, pieces.bookmarks);
        const std::string expected = later == "/FF\n" ? "/=FF\r\n" : later == "FF=x\n" ? "FF=x\r\n" : "*FF=<LINE>\r\n";
        EXPECT_EQ(whole.text(), expected) << later;
        EXPECT_EQ(pieces.text(), expected) << later;
    }

    // Another text forgets the line: a marker typed again is the user's own.
    Table table = read(labelled);
    table.setCell(0xFF, "{/}");
    EXPECT_EQ(table.text(), "/FF=<END>\r\n");
    table.setCell(0xFF, "x");
    table.setCell(0xFF, "{/}");
    EXPECT_EQ(table.text(), "/=FF\r\n");

    // Clearing the table and undoing the clear gives the line back.
    table = read(labelled + "41=A\n");
    Snapshot snapshot;
    ClearTable(table.grid, snapshot);
    EXPECT_EQ(table.text(), "");
    RestoreSnapshot(table.grid, snapshot);
    EXPECT_EQ(table.text(), "41=A\r\n/FF=<END>\r\n");
}

TEST(ReadTable, BookmarkLines)
{
    // "(" wins over an "=" in the third place, and the address is never
    // split at an "=".
    const Table table = read("(1A2B)Intro\n()Intro\n(a)b)c\n(x)\n(A=x)y=z\n");
    const BookmarkList expected = {
        {"1A2B", "Intro"}, {"", "Intro"}, {"a", "b)c"}, {"x", ""}, {"A=x", "y=z"}};
    EXPECT_EQ(table.bookmarks, expected);
    EXPECT_TRUE(table.entries().empty());
    EXPECT_EQ(table.otherLines, "");
    // The bookmark without content is not written.
    EXPECT_EQ(table.text(), "(1A2B)Intro\r\n()Intro\r\n(a)b)c\r\n(A=x)y=z\r\n");
}

TEST(ReadTable, LinesItDoesNotUnderstandAreKeptVerbatim)
{
    const std::string kept[] = {
        " 4A=x", "4A = x", "x", "ab", "  ", "\t", "4A", "909192=w",
        // Digits that are not hex digits, or too few of them.
        "G1=x", "4G=x", "/GG", "/=G1", "/A=x", "/", "*", "/=", "/=F", "*A",
        // A bookmark that never closes.
        "(abc",
    };
    std::string text = "41=A\n";
    std::string expectedOther;
    for (const std::string &line : kept) {
        text += line + "\n";
        expectedOther += line + "\r\n";
    }
    const Table table = read(text);
    EXPECT_EQ(table.entries(), (std::map<int, std::string>{{0x41, "A"}}));
    EXPECT_TRUE(table.bookmarks.empty());
    EXPECT_EQ(table.otherLines, expectedOther);
    EXPECT_EQ(table.text(), "41=A\r\n" + expectedOther);
}

TEST(ReadTable, BlankLinesOnlyGiveAnEmptyFile)
{
    const Table table = read("\n \r\n\r\n \n\n ");
    EXPECT_TRUE(table.entries().empty());
    EXPECT_EQ(table.otherLines, "");
    EXPECT_TRUE(table.bookmarks.empty());
    EXPECT_EQ(table.text(), "");
}

// A byte order mark starts the file, not its first line: that line is read
// as what it is, and the mark is written back at the start.
TEST(ReadTable, ByteOrderMark)
{
    struct Case
    {
        const char *name;
        std::string text;
        bool mark;
        std::map<int, std::string> entries;
        std::string otherLines;
        std::string saved;
    };
    const std::string bom = "\xEF\xBB\xBF";
    const Case cases[] = {
        {"before an entry", bom + "41=A\r\n8140=x\r\n", true, {{0x41, "A"}}, "8140=x\r\n",
         bom + "41=A\r\n8140=x\r\n"},
        {"before a marker", bom + "/FF\n", true, {{0xFF, "{/}"}}, "", bom + "/=FF\r\n"},
        {"before an other line", bom + "; x\n", true, {}, "; x\r\n", bom + "; x\r\n"},
        {"alone", bom, true, {}, "", bom},
        {"none", "41=A\n", false, {{0x41, "A"}}, "", "41=A\r\n"},
        // Only at the very start; elsewhere the bytes are the line's.
        {"on a later line", "41=A\n" + bom + "42=B\n", false, {{0x41, "A"}}, bom + "42=B\r\n",
         "41=A\r\n" + bom + "42=B\r\n"},
        {"twice", bom + bom + "41=A\n", true, {}, bom + "41=A\r\n", bom + bom + "41=A\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Table table;
        FileLayout layout;
        ReadTable(c.text, table.grid, table.otherLines, table.bookmarks, &layout);
        EXPECT_EQ(layout.byteOrderMark, c.mark);
        EXPECT_EQ(table.entries(), c.entries);
        EXPECT_EQ(table.otherLines, c.otherLines);
        EXPECT_EQ(TableText(table.grid, table.otherLines, table.bookmarks, layout.byteOrderMark), c.saved);
    }
    // A read with no layout to note it in keeps the mark in the first line,
    // as before, so that a save without the mark loses no byte.
    EXPECT_EQ(read(bom + "41=A\n").otherLines, bom + "41=A\r\n");

    // A text read in pieces (each ending a line) starts the file with its
    // first piece only: a mark that starts a later piece is its line's.
    for (const std::string &first : {std::string("41=A\n"), bom}) {
        SCOPED_TRACE(first == bom ? "after a mark" : "after a line");
        Table table;
        FileLayout layout;
        ReadTable(first, table.grid, table.otherLines, table.bookmarks, &layout);
        ReadTable(bom + "42=B\n", table.grid, table.otherLines, table.bookmarks, &layout);
        EXPECT_EQ(layout.byteOrderMark, first == bom);
        EXPECT_EQ(table.otherLines, bom + "42=B\r\n");
    }

    // A first line that is kept and begins with the mark's bytes, with no
    // entry written before it, is saved after a mark: read back, it is the
    // same line, and the next save the same text.
    for (const std::string &line : {bom, bom + " ", bom + "; x"}) {
        SCOPED_TRACE(line.size());
        Table first;
        FileLayout firstLayout;
        ReadTable("\n" + line + "\n(a)b\n", first.grid, first.otherLines, first.bookmarks, &firstLayout);
        ASSERT_FALSE(firstLayout.byteOrderMark);
        const std::string saved = TableText(first.grid, first.otherLines, first.bookmarks, false);
        EXPECT_EQ(saved, bom + line + "\r\n(a)b\r\n");
        Table again;
        FileLayout againLayout;
        ReadTable(saved, again.grid, again.otherLines, again.bookmarks, &againLayout);
        EXPECT_EQ(again.otherLines, first.otherLines);
        EXPECT_EQ(TableText(again.grid, again.otherLines, again.bookmarks, againLayout.byteOrderMark), saved);
    }
}

// The encoding a file is shown in comes from all of its bytes, also those
// of lines a later line overwrites.
TEST(ReadTable, EncodingOfTheFile)
{
    struct Case
    {
        const char *name;
        std::string text;
        Encoding expected;
    };
    const Case cases[] = {
        {"empty", "", Encoding::Windows1250},
        {"ASCII only", "41=A\n; x\n(1)b\n", Encoding::Windows1250},
        {"UTF-8 in an entry", "41=\xC4\x85\n", Encoding::Utf8},
        {"UTF-8 in an other line", "8140=\xE3\x81\x82\n", Encoding::Utf8},
        {"UTF-8 in a bookmark", "(1)\xC5\xBC\n", Encoding::Utf8},
        {"UTF-8 overwritten", "27=\xE2\x80\x99\n27='\n", Encoding::Utf8},
        {"Windows-1250", "B9=\xB9\n", Encoding::Windows1250},
        {"UTF-8 and one bad byte", "41=\xC4\x85\n42=\xB9\n", Encoding::Windows1250},
        {"a sequence cut by a line end", "41=\xC4\n\x85\n", Encoding::Windows1250},
        {"byte order mark", "\xEF\xBB\xBF" "41=A\n", Encoding::Utf8},
        {"byte order mark over bad bytes", "\xEF\xBB\xBF" "B9=\xB9\n", Encoding::Utf8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Table table;
        FileLayout layout;
        ReadTable(c.text, table.grid, table.otherLines, table.bookmarks, &layout);
        EXPECT_EQ(layout.encoding(), c.expected);
    }
}

// The entries a read lists as it keeps the other lines are those found in
// the lines afterwards, also where a lone CR, a mark or a missing last LF
// changes how the lines are cut, and where runs of one first byte are
// broken by other lines, other keys or the same digits in another case.
TEST(ReadTable, MultiByteEntriesListedAsRead)
{
    const std::string texts[] = {
        "",
        "8140=a\n; c\n41=A\n8141=b\r\n0012A4=c\nxyz",
        "\xEF\xBB\xBF" "8140=\xE3\x81\x82\r\n(1)x\n814=odd\n8g40=x\n",
        "81\r40=a\n; x\r\r\n8140=\r\n 8140=y\nA4=\n",
        "8140=a\n8141=b\n; c\n8142=d\n81G0=e\n81405=f\n814041=g\n8143=h\nA440=i\n8144=j\n",
        "a1a1=x\nA1A2=y\na1A3=z\nA1a4=w\n00000=v\n0000=u\n\x00\x00" "00=t\n"s,
        "\x00\x00" "00=t\n8140=a\n"s,
        // Control codes are listed too; none goes on a run of entries.
        "8140=a\n$81=b\n8141=c\n$F0=[area],%2X\n$F0A=x\n$F0A0=y\n$=z\n$f1=w\n8142=d\n",
    };
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        Table table;
        MultiByteList listed;
        FileLayout layout;
        layout.entries = &listed;
        ReadTable(text, table.grid, table.otherLines, table.bookmarks, &layout);
        expectListedAsParsed(listed, table.otherLines);
    }
}

TEST(ReadTable, LineNumbersOfOtherLines)
{
    // Lines 1 to 10: blank and ignored lines count too.
    const std::string text = "; one\n41=A\n\n; four\r\n; five\n \n(1)x\n8140=y\n42=B\n; ten";
    Table table;
    FileLayout layout;
    ReadTable(text, table.grid, table.otherLines, table.bookmarks, &layout);
    EXPECT_EQ(table.otherLines, "; one\r\n; four\r\n; five\r\n8140=y\r\n; ten\r\n");
    const std::size_t expected[] = {1, 4, 5, 8, 10};
    EXPECT_EQ(layout.linesOfOtherLines({0, 1, 2, 3, 4}), std::vector<std::size_t>(std::begin(expected), std::end(expected)));
    EXPECT_EQ(layout.linesOfOtherLines({1, 3, 4}), (std::vector<std::size_t>{4, 8, 10}));
    EXPECT_EQ(layout.linesOfOtherLines({}), std::vector<std::size_t>{});
    EXPECT_EQ(layout.linesRead(), 10u);
}

TEST(TableText, CellsInByteOrderThenOtherLinesThenBookmarks)
{
    Table table;
    FillHeaders(table.grid);   // labels are never written
    table.setCell(0x41, "A");
    table.setCell(0x0A, "line");
    table.setCell(0xFF, "{*}");
    table.setCell(0x00, "{/}");
    table.setCell(0xAB, "z");
    table.setCell(0x10, "{/}x");
    table.otherLines = "kept\r\n  x\r\n";
    table.bookmarks = {{"1A", "Intro"}, {"addr", ""}, {"", "c"}, {"a=b", "d"}};

    EXPECT_EQ(table.text(), "/=00\r\n0A=line\r\n10={/}x\r\n41=A\r\nAB=z\r\n*=FF\r\n"
                            "kept\r\n  x\r\n"
                            "(1A)Intro\r\n()c\r\n(a=b)d\r\n");

    const Table back = read(table.text());
    EXPECT_EQ(back.entries(), table.entries());
    EXPECT_EQ(back.otherLines, table.otherLines);
    EXPECT_EQ(back.bookmarks, (BookmarkList{{"1A", "Intro"}, {"", "c"}, {"a=b", "d"}}));
}

TEST(TableText, OnlyLineFeedsInCellsAreLostOnReadingBack)
{
    Table table;
    table.setCell(0x41, "a\0b\x1A"s);
    table.setCell(0x42, "a\nb");
    table.setCell(0x43, "a\rb");
    table.setCell(0x44, "\r");
    table.otherLines = "x\ry\r\n";
    EXPECT_EQ(table.text(), "41=a\0b\x1A\r\n42=a\nb\r\n43=a\rb\r\n44=\r\r\nx\ry\r\n"s);

    const Table back = read(table.text());
    EXPECT_EQ(back.entries(), (std::map<int, std::string>{
                                  {0x41, "a\0b\x1A"s}, {0x42, "a"}, {0x43, "a\rb"}, {0x44, "\r"}}));
    EXPECT_EQ(back.otherLines, "b\r\nx\ry\r\n");
}

TEST(TableText, CrsThatEndNoLineSaveBackAsRead)
{
    // A binary opened by mistake, or a CR typed into a cell: a save gives
    // back every CR that is not part of a CR LF.
    const std::string text = "41=a\rb\r\n; x\ry\r\n\r\r\n(1\r)c\rd\r\n"s;
    EXPECT_EQ(read(text).text(), text);

    // CR alone ends the lines of a file that has no LF; a save writes CR LF.
    const Table mac = read("41=a\r; other\r(1)x\r42=\r\r");
    EXPECT_EQ(mac.text(), "41=a\r\n; other\r\n(1)x\r\n");
}

TEST(TableText, LongLinesAndManyBookmarksRoundTrip)
{
    Table table;
    table.setCell(0x4A, std::string(5000, 'x'));
    for (int i = 0; i < 1000; ++i)
        table.bookmarks.append(std::string(300, 'a') + "=" + std::to_string(i), std::string(200, 'c'));
    table.otherLines = std::string(4000, 'o') + "\r\n";

    const Table back = read(table.text());
    EXPECT_EQ(back.entries(), table.entries());
    EXPECT_EQ(back.otherLines, table.otherLines);
    EXPECT_EQ(back.bookmarks, table.bookmarks);
}

TEST(TblFileName, AddsTheExtensionUnlessItIsThereInLowerCase)
{
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\t\\game.tbl", "C:\\t\\game.tbl"},
        {"C:\\t\\game", "C:\\t\\game.tbl"},
        {"C:\\t\\game.tab", "C:\\t\\game.tab.tbl"},
        {"C:\\t\\game.TBL", "C:\\t\\game.TBL.tbl"},
        {"C:\\a.tbl\\game", "C:\\a.tbl\\game.tbl"},
        {"/home/u/a.tbl/game", "/home/u/a.tbl/game.tbl"},
        {"game.tbl.bak", "game.tbl.bak.tbl"},
    };
    for (const auto &[name, written] : cases)
        EXPECT_EQ(TblFileName(name), written) << name;
}

TEST(TextPositions, CountFromOne)
{
    EXPECT_EQ(TextFrom(4, "4A=x y"), "x y");
    EXPECT_EQ(TextFrom(4, "4A="), "");
    EXPECT_EQ(TextFrom(9, "4A"), "");
    EXPECT_EQ(TextFrom(1, "ab"), "ab");

    EXPECT_EQ(TextBetween(2, "(a)b"), "a");
    EXPECT_EQ(TextBetween(4, "(abc)"), "abc");
    EXPECT_EQ(TextBetween(1, "()x"), "");
    EXPECT_EQ(TextBetween(0, "()x"), "");
    EXPECT_EQ(TextBetween(9, "(ab"), "ab");
}

TEST_F(TableFileOnDisk, LoadAppendsToWhatIsThere)
{
    write(path("t.tbl"), "41=A\r\nfoo\n(1)x");
    Table table;
    table.setCell(0x42, "keep");
    table.otherLines = "old\r\n";
    table.bookmarks = {{"0", "old"}};

    LoadTable("", table.grid, table.otherLines, table.bookmarks);
    EXPECT_EQ(table.otherLines, "old\r\n");

    LoadTable(path("t.tbl"), table.grid, table.otherLines, table.bookmarks);
    EXPECT_EQ(table.entries(), (std::map<int, std::string>{{0x41, "A"}, {0x42, "keep"}}));
    EXPECT_EQ(table.otherLines, "old\r\nfoo\r\n");
    EXPECT_EQ(table.bookmarks, (BookmarkList{{"0", "old"}, {"1", "x"}}));
}

TEST_F(TableFileOnDisk, ByteOrderMarkAndLineNumbersAcrossPieces)
{
    // Large enough to be read in pieces: the mark is taken off the first
    // only, and lines are counted on from piece to piece.
    std::string text = "\xEF\xBB\xBF" "41=A\r\n";
    for (int i = 0; i < 300000; ++i)
        text += "42=B\r\n";
    text += "; last\r\n";
    write(path("big.tbl"), text);
    Table table;
    FileLayout layout;
    LoadTable(path("big.tbl"), table.grid, table.otherLines, table.bookmarks, &layout);
    EXPECT_TRUE(layout.byteOrderMark);
    EXPECT_EQ(table.cell(0x41), "A");
    EXPECT_EQ(table.otherLines, "; last\r\n");
    EXPECT_EQ(layout.linesOfOtherLines({0}), std::vector<std::size_t>{300002});

    SaveTable(path("out.tbl"), table.grid, table.otherLines, table.bookmarks, true);
    EXPECT_EQ(contents(path("out.tbl")), "\xEF\xBB\xBF" "41=A\r\n42=B\r\n; last\r\n");
}

TEST_F(TableFileOnDisk, MultiByteEntriesListedAcrossPieces)
{
    // Runs of one first byte, now and then another line, over several
    // pieces: the list's marks, counts and rows are right where a piece
    // cuts a run.
    std::string text;
    for (int i = 0; text.size() < (3u << 20); ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "%02X%02X=x%d\r\n", 0x81 + i / 700 % 3, 0x40 + i % 150, i);
        text += line;
        if (i % 997 == 0)
            text += "; comment\r\n";
        if (i % 1999 == 0)
            text += "41=A\r\n";
    }
    write(path("big.tbl"), text);
    Table table;
    MultiByteList listed;
    FileLayout layout;
    layout.entries = &listed;
    LoadTable(path("big.tbl"), table.grid, table.otherLines, table.bookmarks, &layout);
    expectListedAsParsed(listed, table.otherLines);
}

TEST_F(TableFileOnDisk, LargeFileLoadsAsItsWholeTextReads)
{
    // Large files are read in pieces: lines, and a CR LF, that straddle a
    // piece's end and a line longer than a piece must come out whole.
    std::string text = "41=first\r\n4A=first\r\n";
    for (int i = 0; text.size() < (1u << 20) - 100; ++i)
        text += i % 3 == 0 ? "(" + std::to_string(i) + ")b\r\n" : "other " + std::to_string(i) + "\r\n";
    text += std::string((1u << 20) - 1 - text.size(), 'x');
    text += "\r\n";        // the CR is the last byte of the first megabyte
    text += "4A=" + std::string(1500000, 'y') + "\n(long)" + std::string(70000, 'z') + "\rz\n";
    text += "(a)after\r\n41=last";
    ASSERT_EQ(text[(1u << 20) - 1], '\r');

    write(path("big.tbl"), text);
    Table fromFile;
    LoadTable(path("big.tbl"), fromFile.grid, fromFile.otherLines, fromFile.bookmarks);
    const Table fromText = read(text);
    EXPECT_EQ(fromFile.entries(), fromText.entries());
    EXPECT_EQ(fromFile.otherLines, fromText.otherLines);
    EXPECT_EQ(fromFile.bookmarks, fromText.bookmarks);
    EXPECT_EQ(fromFile.cell(0x41), "last");
    EXPECT_EQ(fromFile.bookmarks[fromFile.bookmarks.size() - 1], (Bookmark{"a", "after"}));
}

TEST_F(TableFileOnDisk, EncodingOfLargeFilesAsOfTheirWholeText)
{
    // Files of several megabytes, read and checked piece by piece: the
    // answer is the one the whole text gives, wherever the bytes that decide
    // it stand.
    std::string lines;
    while (lines.size() < (6u << 20))
        lines += "8140=plain\r\n(1)bookmark\r\n41=A\r\n";
    const std::string mark = "\xEF\xBB\xBF";
    struct Case
    {
        const char *what;
        std::string text;
        Encoding encoding;
    };
    const Case cases[] = {
        {"ASCII", lines, Encoding::Windows1250},
        {"the mark", mark + lines, Encoding::Utf8},
        {"one character at the end", lines + "42=\xC4\x85", Encoding::Utf8},
        {"one character cut at the end", lines + "42=\xC4", Encoding::Windows1250},
        {"one character at the start", "42=\xD0\xB6\n" + lines, Encoding::Utf8},
        {"a Windows-1250 byte after UTF-8", "42=\xD0\xB6\n" + lines + "43=\xB9\r\n", Encoding::Windows1250},
        {"the mark and a Windows-1250 byte", mark + lines + "43=\xB9", Encoding::Utf8},
        {"a character split by a line end", lines + "42=\xC4\n\x85\n", Encoding::Windows1250},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        write(path("large.tbl"), c.text);
        Table fromFile;
        FileLayout fileLayout;
        LoadTable(path("large.tbl"), fromFile.grid, fromFile.otherLines, fromFile.bookmarks, &fileLayout);
        Table fromText;
        FileLayout textLayout;
        ReadTable(c.text, fromText.grid, fromText.otherLines, fromText.bookmarks, &textLayout);
        EXPECT_EQ(fileLayout.encoding(), c.encoding);
        EXPECT_EQ(textLayout.encoding(), c.encoding);
        EXPECT_EQ(fileLayout.utf8.valid(), textLayout.utf8.valid());
        EXPECT_EQ(fileLayout.byteOrderMark, textLayout.byteOrderMark);
        EXPECT_EQ(fromFile.otherLines.size(), fromText.otherLines.size());
    }
}

TEST_F(TableFileOnDisk, ReadErrorsNameTheFile)
{
    fs::create_directory(m_dir / "folder");
    const std::pair<std::string, FileProblem> cases[] = {
        {path("missing.tbl"), FileProblem::NotFound},
        {path("missing/t.tbl"), FileProblem::NotFound},
        {path("folder"), FileProblem::NotRegularFile},
    };
    for (const auto &[name, problem] : cases) {
        // Captured by its own name: clang before 16 cannot capture a binding.
        const std::string &file = name;
        for (const TableError &error :
             {errorOf([&] { LoadTable(file, m_table.grid, m_table.otherLines, m_table.bookmarks); }),
              errorOf([&] { MappedFile mapped(file); })}) {
            SCOPED_TRACE(name);
            expectProblem(error, problem);
            EXPECT_EQ(error.fileName(), name);
        }
        // The check before a load raises the same without reading anything;
        // a missing file is left to the load.
        if (problem == FileProblem::NotRegularFile)
            expectProblem(errorOf([&] { CheckTableFile(file); }), problem);
        else
            EXPECT_NO_THROW(CheckTableFile(file));
    }
    EXPECT_TRUE(m_table.entries().empty());
}

TEST_F(TableFileOnDisk, MappedFileHoldsTheBytes)
{
    const std::string bytes = "\x00\r\n\x1A\xFF"s + std::string(100000, 'x');
    write(path("data.bin"), bytes);
    write(path("empty.bin"), "");
    EXPECT_EQ(MappedFile(path("data.bin")).bytes(), bytes);
    EXPECT_EQ(MappedFile(path("empty.bin")).bytes(), "");
}

TEST_F(TableFileOnDisk, SaveReplacesTheText)
{
    m_table.setCell(0x41, "A");
    m_table.bookmarks = {{"1", "x"}};
    const std::string target = path("t.tbl");
    write(target, "old old old old");

    SaveTable(target, m_table.grid, m_table.otherLines, m_table.bookmarks);
    EXPECT_EQ(contents(target), "41=A\r\n(1)x\r\n");
    EXPECT_EQ(names(), std::set<std::string>{"t.tbl"});
}

TEST_F(TableFileOnDisk, NamesWithPolishLetters)
{
    // UTF-8 in the library, whatever the system's own form of names.
    const std::string folder = "zażółć", name = folder + "/gęślą jaźń.tbl";
    fs::create_directory(m_dir / pathOf(folder));
    m_table.setCell(0x41, "Ą");
    SaveTable(path(name), m_table.grid, m_table.otherLines, m_table.bookmarks);   // a new file
    m_table.setCell(0x42, "Ż");
    SaveTable(path(name), m_table.grid, m_table.otherLines, m_table.bookmarks);   // over it
    EXPECT_EQ(names(), (std::set<std::string>{folder, name}));
    EXPECT_EQ(contents(path(name)), "41=Ą\r\n42=Ż\r\n");

    Table loaded;
    LoadTable(path(name), loaded.grid, loaded.otherLines, loaded.bookmarks);
    EXPECT_EQ(loaded.entries(), m_table.entries());
    EXPECT_EQ(MappedFile(path(name)).bytes(), "41=Ą\r\n42=Ż\r\n");
    EXPECT_EQ(errorOf([&] { MappedFile(path(folder + "/gęś.tbl")); }).fileName(), path(folder + "/gęś.tbl"));
}

TEST_F(TableFileOnDisk, SaveFailsWhenTheFolderIsMissing)
{
    expectSaveFails(path("missing/t.tbl"), FileProblem::NotFound);
}

TEST(Corpus, EveryFileSavesTheSameAfterOneRoundTrip)
{
    int files = 0;
    for (const auto &entry : fs::recursive_directory_iterator(MORVANE_CORPUS_DIR)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".tbl")
            continue;
        ++files;
        SCOPED_TRACE(entry.path().string());
        Table first;
        LoadTable(entry.path().string(), first.grid, first.otherLines, first.bookmarks);
        const std::string text1 = first.text();
        const std::string text2 = read(text1).text();
        EXPECT_EQ(text1, text2);
    }
    EXPECT_GE(files, 19);
}

// Every line of every table in the corpus comes back from a save, in the
// writer's form (upper-case digits, a bare marker as "/=XX"), except what
// the check calls a problem; and the check finds problems only in the
// tables that have them.
TEST(Corpus, SavedWithNothingLostAndCheckedClean)
{
    const std::map<std::string, std::set<TableProblem::Kind>> withProblems = {
        {"Sanqui-romhacking--patch.tbl", {TableProblem::Kind::KeyTwice}},   // 27 twice
        {"own--duplicate-keys.tbl", {TableProblem::Kind::KeyTwice}},
        {"asar--table-old.tbl", {TableProblem::Kind::NotWholeBytes}},       // "A=12345678"
    };
    for (const auto &entry : fs::directory_iterator(MORVANE_CORPUS_DIR)) {
        if (entry.path().extension() != ".tbl")
            continue;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string file{std::istreambuf_iterator<char>(in), {}};
        Table table;
        FileLayout layout;
        ReadTable(file, table.grid, table.otherLines, table.bookmarks, &layout);
        const std::string_view text = std::string_view(file).substr(layout.byteOrderMark ? 3 : 0);

        std::set<std::size_t> problemLines;
        std::set<TableProblem::Kind> problemKinds;
        for (const TableProblem &problem : CheckTable(text, layout.encoding()))
            if (!problem.isNote()) {
                problemLines.insert(problem.line);
                problemKinds.insert(problem.kind);
            }
        const auto expected = withProblems.find(name);
        EXPECT_EQ(problemKinds, expected == withProblems.end() ? std::set<TableProblem::Kind>() : expected->second);

        std::multiset<std::string> saved;
        const std::string savedText = table.text();
        ForEachLine(savedText, LineEndOf(savedText), [&](std::string_view line) { saved.emplace(line); });
        std::size_t number = 0;
        ForEachLine(text, LineEndOf(text), [&](std::string_view line) {
            ++number;
            const TableLine parsed = ParseLine(line);
            std::string written(line);
            switch (parsed.kind) {
            case LineKind::Blank:
                return;
            case LineKind::Entry:
                written = HexBytes(std::string(1, char(parsed.byte))) + "=" + std::string(parsed.text);
                break;
            case LineKind::Marker:
                if (parsed.text.empty())
                    written = std::string{parsed.marker, '='} + HexBytes(std::string(1, char(parsed.byte)));
                break;
            case LineKind::Bookmark:
            case LineKind::Other:
                break;
            }
            if (problemLines.contains(number))
                return;
            const auto found = saved.find(written);
            EXPECT_NE(found, saved.end()) << "line " << number << " " << written;
            if (found != saved.end())
                saved.erase(found);
        });
    }
}

TEST(Corpus, RealTablesLoadAsExpected)
{
    const auto load = [](const std::string &name) {
        Table table;
        LoadTable(std::string(MORVANE_CORPUS_DIR) + "/" + name, table.grid, table.otherLines,
                  table.bookmarks);
        return table;
    };

    // LF ends, a bare end marker, keys longer than one byte kept as other lines.
    const Table armips = load("armips--encoding.tbl");
    EXPECT_EQ(armips.cell(0x20), " ");
    EXPECT_EQ(armips.cell(0x80), "{/}");
    EXPECT_EQ(armips.otherLines, "909192=w\xC3\xB6rl\r\nA0A1A2A3A4=w\xC3\xB6rld\r\nB0B1=\xC3\xB6rld\r\n");

    // CR LF ends and "3D==".
    EXPECT_EQ(load("Sanqui-romhacking--patch.tbl").cell(0x3D), "=");

    // Lower-case keys and a marker with text after its digits.
    const Table mgs = load("mgsgbLz--table.tbl");
    EXPECT_EQ(mgs.cell(0x0A), "A");
    EXPECT_EQ(mgs.cell(0xFF), "{/}");
}
