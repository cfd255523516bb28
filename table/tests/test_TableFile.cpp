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
        const Table table = readText(c.text);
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
        const Table table = readText(c.line);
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
    const Table mixed = readText("41=a\rb\n41=c\n42=d\n42=e\rf\n43=g\rh\n44=i\rj\n43=k\n/43\n*=44\n44=l\rm\n");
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
        const Table table = readText(c.line);
        EXPECT_EQ(table.entries(), (std::map<int, std::string>{{c.byte, c.cell}})) << c.line;
        EXPECT_EQ(table.otherLines, "") << c.line;
        EXPECT_EQ(table.text(), c.saved) << c.line;
    }
}

TEST(ReadTable, MarkerLineGoesBackOnlyWhileItsCellHoldsTheMarker)
{
    // The last line for a cell decides, also when the lines come in pieces.
    const std::string labelled = "/FF=<END>\n";
    for (const std::string &later : {"/FF\n"s, "FF=x\n"s, "*FF=<LINE>\n"s, "FF={/}\n"s, "FF=x\nFF={/}\n"s}) {
        Table whole = readText(labelled + later);
        Table pieces;
        ReadTable(labelled, pieces.grid, pieces.otherLines, pieces.bookmarks);
        ReadTable(later, pieces.grid, pieces.otherLines, pieces.bookmarks);
        const std::string expected = later == "FF=x\n" ? "FF=x\r\n" : later == "*FF=<LINE>\n" ? "*FF=<LINE>\r\n" : "/=FF\r\n";
        EXPECT_EQ(whole.text(), expected) << later;
        EXPECT_EQ(pieces.text(), expected) << later;
    }

    // Another text forgets the line: a marker typed again is the user's own.
    Table table = readText(labelled);
    table.setCell(0xFF, "{/}");
    EXPECT_EQ(table.text(), "/FF=<END>\r\n");
    table.setCell(0xFF, "x");
    table.setCell(0xFF, "{/}");
    EXPECT_EQ(table.text(), "/=FF\r\n");

    // Clearing the table and undoing the clear gives the line back.
    table = readText(labelled + "41=A\n");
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
    const Table table = readText("(1A2B)Intro\n()Intro\n(a)b)c\n(x)\n(A=x)y=z\n");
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
    const Table table = readText(text);
    EXPECT_EQ(table.entries(), (std::map<int, std::string>{{0x41, "A"}}));
    EXPECT_TRUE(table.bookmarks.empty());
    EXPECT_EQ(table.otherLines, expectedOther);
    EXPECT_EQ(table.text(), "41=A\r\n" + expectedOther);
}

TEST(ReadTable, BlankLinesOnlyGiveAnEmptyFile)
{
    const Table table = readText("\n \r\n\r\n \n\n ");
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
    EXPECT_EQ(readText(bom + "41=A\n").otherLines, bom + "41=A\r\n");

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

    const Table back = readText(table.text());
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

    const Table back = readText(table.text());
    EXPECT_EQ(back.entries(), (std::map<int, std::string>{
                                  {0x41, "a\0b\x1A"s}, {0x42, "a"}, {0x43, "a\rb"}, {0x44, "\r"}}));
    EXPECT_EQ(back.otherLines, "b\r\nx\ry\r\n");
}

TEST(TableText, CrsThatEndNoLineSaveBackAsRead)
{
    // A binary opened by mistake, or a CR typed into a cell: a save gives
    // back every CR that is not part of a CR LF.
    const std::string text = "41=a\rb\r\n; x\ry\r\n\r\r\n(1\r)c\rd\r\n"s;
    EXPECT_EQ(readText(text).text(), text);

    // CR alone ends the lines of a file that has no LF; a save writes CR LF.
    const Table mac = readText("41=a\r; other\r(1)x\r42=\r\r");
    EXPECT_EQ(mac.text(), "41=a\r\n; other\r\n(1)x\r\n");
}

TEST(TableText, LongLinesAndManyBookmarksRoundTrip)
{
    Table table;
    table.setCell(0x4A, std::string(5000, 'x'));
    for (int i = 0; i < 1000; ++i)
        table.bookmarks.append(std::string(300, 'a') + "=" + std::to_string(i), std::string(200, 'c'));
    table.otherLines = std::string(4000, 'o') + "\r\n";

    const Table back = readText(table.text());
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
