/*
 * Runs a Document's commands and checks what its observers are told, what undo brings back and how
 * the multi-byte entries keep step with the other lines. The notice tests do their set-up first
 * and only then attach a Notices, so the list holds nothing but the notices of the commands under
 * test. A Document::Command held by the caller joins several edits into one notice, sent when it
 * goes out of scope. The undo tests work on the one snapshot a document keeps, which a later
 * snapshot replaces, while the tests on disk check what open and save do with real files.
 */
#include "Document.h"

#include "model/TableError.h"
#include "TableFileOnDisk.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using table::Document;
using table::DocumentChange;
using table::Grid;

namespace {

// A table with cells, a multi-byte entry among other lines and a bookmark.
constexpr std::string_view Sample = "41=A\r\n"
                                    "42=B\r\n"
                                    "/=FF\r\n"
                                    "; a comment\r\n"
                                    "8140=AB\r\n"
                                    "(1A2B)Intro\r\n"
                                    "8141=X\r\n";

// Column 0 and row 0 hold the labels, so a byte's cell lies one further each way: 0x41 is column
// 2, row 5.
const std::string &cell(const Document &document, int byte)
{
    return document.Cells(Grid::colOf(byte), Grid::rowOf(byte));
}

// Every notice a document sends, in order.
struct Notices
{
    // The observer keeps a pointer to this object and is never removed. A Notices must therefore
    // stay where it was made, and the document must send nothing once it is gone; the tests
    // declare it after the document, in the same scope.
    explicit Notices(Document &document)
    {
        document.addObserver([this](const DocumentChange &change) { received.push_back(change); });
    }

    // Tests that go on to another step clear this list first, so that the count of notices is that
    // step's alone.
    std::vector<DocumentChange> received;
};

// The multi-byte entries, as "key=text" in hex digits.
std::vector<std::string> entryLines(const Document &document)
{
    // The list is asked for each line together with the other lines, so both have to come from the
    // same state of the document.
    std::vector<std::string> lines;
    for (std::size_t row = 0; row < document.multiByteEntries().size(); ++row)
        lines.emplace_back(document.multiByteEntries().line(row, document.OtherLines()));
    return lines;
}

// Changes the text of one entry and keeps its key. The edit is made on a copy of the list, and the
// document learns of it only when the whole list is handed back.
void setEntryText(Document &document, std::size_t row, std::string_view text)
{
    table::MultiByteList entries = document.multiByteEntries();
    const table::MultiByteEntry entry = entries.entry(row, document.OtherLines());
    ASSERT_TRUE(entries.set(row, entry.key, text));
    document.setMultiByteEntries(std::move(entries));
}

} // namespace

// Each case runs twice on a fresh document, once alone and once inside a caller's Command. Both
// runs must end in one notice with the same flags. newTable is listed without Undo: it takes a
// snapshot but does not offer it.
TEST(Document, EachCommandSendsOneNoticeOfWhatItChanged)
{
    using What = DocumentChange::What;
    // Writes "A" at byte 0x10, as the snapshot test further down shows. One case captures it by
    // reference, so it has to outlive the table of cases.
    const table::RelativeHit hit{0, std::uint8_t(0x10), std::nullopt};
    const struct
    {
        const char *name;
        std::function<void(Document &)> command;
        // The flags joined with "|". They are compared as a whole, so a flag too many fails a case
        // just as a missing one does.
        unsigned what;
    } cases[] = {
        {"set a cell", [](Document &d) { d.setCell(3, 2, "x"); }, What::Cells},
        {"set every cell", [](Document &d) { d.setCells({}); }, What::Cells},
        {"fill", [](Document &d) { d.FillSequence(1, 1, 48, 9); }, What::Cells},
        {"delete a run", [](Document &d) { d.DeleteRun(1, 5, 4, table::RunDirection::AlongRow); }, What::Cells},
        {"number to character", [](Document &d) { d.numberToChar(1, 1); }, What::Cells},
        {"clear all", [](Document &d) { d.clearAll(); }, What::Cells | What::Undo},
        {"write an alphabet", [&](Document &d) { d.writeAlphabet(hit, true); }, What::Cells | What::Undo},
        {"write proposals", [](Document &d) { d.writeCells({{0x80, "th"}, {0x81, "he"}}); }, What::Cells | What::Undo},
        {"new table", [](Document &d) { d.newTable(); },
         What::Cells | What::OtherLines | What::Bookmarks | What::FileName},
        {"read more lines", [](Document &d) { d.loadText("43=C\r\n"); }, What::Cells | What::OtherLines},
        {"replace the other lines", [](Document &d) { d.setOtherLines("8142=Y\r\n"); }, What::OtherLines},
        {"edit an entry", [](Document &d) { setEntryText(d, 0, "CD"); }, What::OtherLines},
        {"append bookmarks", [](Document &d) { d.appendBookmarks({{"1", "a"}, {"2", "b"}}); }, What::Bookmarks},
        {"edit a bookmark", [](Document &d) { d.setBookmark(0, {"1A2B", "Outro"}); }, What::Bookmarks},
        {"insert bookmarks", [](Document &d) { d.insertBookmarks(1, 2); }, What::Bookmarks},
        {"remove a bookmark", [](Document &d) { d.removeBookmarks(0, 1); }, What::Bookmarks},
        {"replace the bookmarks", [](Document &d) { d.setBookmarks({}); }, What::Bookmarks},
        {"clear the bookmarks", [](Document &d) { d.ClearBookmarks(); }, What::Bookmarks},
        {"switch the encoding", [](Document &d) { d.setEncoding(table::Encoding::Utf8); }, What::Encoding},
        {"name the file", [](Document &d) { d.setFileName("b.tbl"); }, What::FileName},
    };
    for (const auto &c : cases)
        for (const bool withinCallersCommand : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (withinCallersCommand ? ", within a caller's command" : ""));
            // Made anew for each run, so that no command finds the table as another left it.
            Document document;
            document.loadText(Sample);
            // With a name already set, newTable has one to clear and so reports FileName too.
            document.setFileName("a.tbl");
            // Gives numberToChar something to convert: "65" becomes "A", where an empty cell would
            // raise an error.
            document.setCell(1, 1, "65");
            Notices notices(document);
            if (withinCallersCommand) {
                // Holds the notice back until the closing brace below. That is why the list must
                // still be empty inside this block and hold one notice after it.
                const Document::Command command(document);
                c.command(document);
                EXPECT_TRUE(notices.received.empty());
            } else {
                c.command(document);
            }
            // Stops the test here when nothing came, since the next line reads the first element.
            ASSERT_EQ(notices.received.size(), 1u);
            EXPECT_EQ(notices.received[0].what, c.what);
        }
}

// A notice describes a bookmark edit as a kind, a first row and a number of rows. One run of rows
// can be told this way; replacing the list or making two edits in one command gives the default
// Edit instead.
TEST(Document, TheNoticeSaysWhichBookmarkRowsChanged)
{
    using Edit = DocumentChange::BookmarkEdit;
    const struct
    {
        const char *name;
        // Run on a document with three bookmarks: one from Sample and the two appended below.
        std::function<void(Document &)> command;
        // From the number of rows there were.
        std::function<Edit(std::size_t)> edit;
    } cases[] = {
        {"append", [](Document &d) { d.appendBookmarks({{"1", "a"}, {"2", "b"}}); },
         [](std::size_t rows) { return Edit{Edit::Inserted, rows, 2}; }},
        {"read a bookmark line", [](Document &d) { d.loadText("(9)z\r\n"); },
         [](std::size_t rows) { return Edit{Edit::Inserted, rows, 1}; }},
        {"edit one", [](Document &d) { d.setBookmark(1, {"1A2B", "Outro"}); },
         [](std::size_t) { return Edit{Edit::Changed, 1, 1}; }},
        {"insert", [](Document &d) { d.insertBookmarks(1, 2); }, [](std::size_t) { return Edit{Edit::Inserted, 1, 2}; }},
        {"remove", [](Document &d) { d.removeBookmarks(0, 1); }, [](std::size_t) { return Edit{Edit::Removed, 0, 1}; }},
        {"clear", [](Document &d) { d.ClearBookmarks(); }, [](std::size_t rows) { return Edit{Edit::Removed, 0, rows}; }},
        {"new table", [](Document &d) { d.newTable(); }, [](std::size_t rows) { return Edit{Edit::Removed, 0, rows}; }},
        {"replace", [](Document &d) { d.setBookmarks({{"5", "e"}}); }, [](std::size_t) { return Edit{}; }},
        {"two edits in one command",
         [](Document &d) {
             // Both edits are reported in a single notice, and one run of rows cannot describe a
             // change at row 0 followed by an insertion there.
             const Document::Command command(d);
             d.setBookmark(0, {"7", "g"});
             d.insertBookmarks(0, 1);
         },
         [](std::size_t) { return Edit{}; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Document document;
        document.loadText(Sample);
        document.appendBookmarks({{"3", "c"}, {"4", "d"}});
        // Counted before the command, as the expected edit depends on it: with 3 rows, appending
        // two gives Inserted at 3 and clearing gives Removed from 0, 3 rows.
        const std::size_t rows = document.bookmarks().size();
        // One case edits row 1, so there must be at least two rows.
        ASSERT_GE(rows, 2u);
        Notices notices(document);
        c.command(document);
        ASSERT_EQ(notices.received.size(), 1u);
        EXPECT_TRUE(notices.received[0].has(DocumentChange::Bookmarks));
        EXPECT_EQ(notices.received[0].bookmarkRows, c.edit(rows));
    }
}

// Giving a document the value it already holds is no change, and neither is inserting or removing
// zero rows. Each call here would send its own notice if it counted as one.
TEST(Document, ACommandThatChangesNothingSendsNoNotice)
{
    Document document;
    document.loadText(Sample);
    Notices notices(document);
    document.setEncoding(document.encoding());
    document.setBookmarks(document.bookmarks());
    document.setBookmark(0, document.bookmarks()[0]);
    document.setMultiByteEntries(document.multiByteEntries());
    document.setFileName(document.FileName());
    // Row 1 is just past Sample's only bookmark, a valid place to insert; with a count of 0
    // nothing happens.
    document.insertBookmarks(1, 0);
    document.removeBookmarks(0, 0);
    EXPECT_TRUE(notices.received.empty());
}

TEST(Document, TheNoticeNamesTheCellsWritten)
{
    Document document;
    Notices notices(document);
    document.FillSequence(3, 2, 48, 9);   // ten digits from (3, 2): to (12, 2)
    ASSERT_EQ(notices.received.size(), 1u);
    // The range is inclusive at both ends. A count of 9 writes ten cells, so the last column is 3
    // + 9 = 12, still within the row.
    const DocumentChange &change = notices.received[0];
    EXPECT_EQ(change.firstCol, 3);
    EXPECT_EQ(change.firstRow, 2);
    EXPECT_EQ(change.lastCol, 12);
    EXPECT_EQ(change.lastRow, 2);
}

// An exception does not take back what a command had done by then, so observers must hear of it or
// their views would show the old table.
TEST(Document, ACommandThatFailsSendsOneNoticeOfWhatItHadChanged)
{
    Document document;
    document.loadText(Sample);
    // Gives the failed open a name to lose; the notice below must carry FileName because of it.
    document.setFileName("a.tbl");
    Notices notices(document);

    // Open clears the table, names the file, fails to read it and forgets
    // the name again.
    EXPECT_THROW(document.open("no such file.tbl"), table::TableError);
    ASSERT_EQ(notices.received.size(), 1u);
    EXPECT_EQ(notices.received[0].what, DocumentChange::Cells | DocumentChange::OtherLines
                                            | DocumentChange::Bookmarks | DocumentChange::FileName);
    // The old table does not come back after a failed open: name, cells, bookmarks and entries are
    // all empty.
    EXPECT_EQ(document.FileName(), "");
    EXPECT_EQ(cell(document, 0x41), "");
    EXPECT_TRUE(document.bookmarks().empty());
    EXPECT_EQ(document.multiByteEntries().size(), 0u);

    // A caller's command whose second step fails: the first one's change is
    // told once.
    notices.received.clear();
    // A text that numberToChar cannot convert, so that the second step of the command below fails.
    document.setCell(1, 1, "not a number");
    // Drops the notice of the line above, which was only preparation.
    notices.received.clear();
    EXPECT_THROW(
        {
            const Document::Command command(document);
            document.setCell(2, 1, "x");
            document.numberToChar(1, 1);
        },
        table::TableError);
    ASSERT_EQ(notices.received.size(), 1u);
    EXPECT_EQ(notices.received[0].what, DocumentChange::Cells);
    // The first step stays in force although the command failed.
    EXPECT_EQ(document.Cells(2, 1), "x");
}

// An observer that fails (a view that runs out of memory) must not end the
// program: every observer is still told, and its error leaves the command,
// unless the command is failing already, whose own error goes on.
TEST(Document, AnObserverThatThrowsLeavesTheCommandOrGivesWay)
{
    Document document;
    document.loadText(Sample);
    // Counts the notices the first view was told of, including those whose error is not seen. The
    // number in its message tells which notice an error belongs to.
    int throwing = 0;
    document.addObserver([&](const DocumentChange &) {
        throw std::runtime_error("first view " + std::to_string(++throwing));
    });
    // Its message never comes out below: when several observers throw, the first error is the one
    // passed on.
    document.addObserver([](const DocumentChange &) { throw std::runtime_error("second view"); });
    // Added last, so it hears a notice only if the document goes on after both views before it
    // have thrown.
    Notices notices(document);
    // Hides the helper of the same name outside this test, which is why the open below is written
    // with "::errorOf". It returns the message of the exception, or "none".
    const auto errorOf = [](const std::function<void()> &action) -> std::string {
        try {
            action();
        } catch (const std::exception &error) {
            return error.what();
        }
        return "none";
    };

    EXPECT_EQ(errorOf([&] { document.setCell(1, 1, "a"); }), "first view 1");
    EXPECT_EQ(errorOf([&] {
        // Two edits give one notice, so the count goes from 1 to 2, not 3. The view's error comes
        // out as the Command goes out of scope.
        const Document::Command command(document);
        document.setCell(1, 1, "b");
        document.setEncoding(table::Encoding::Utf8);
    }), "first view 2");
    // Open fails (no such file) and the views fail as they hear of it.
    expectProblem(::errorOf([&] { document.open("no such file.tbl"); }), table::FileProblem::NotFound);
    EXPECT_EQ(errorOf([&] {
        const Document::Command command(document);
        document.setCell(1, 1, "c");
        // The Command ends while this error is already on its way. The views are told and throw
        // for the fourth time, but the caller gets "command".
        throw std::logic_error("command");
    }), "command");
    // The number is 5 because the failed open and the failed command above were notices 3 and 4,
    // though the errors of the views gave way there.
    EXPECT_EQ(errorOf([&] { document.setCell(1, 1, "d"); }), "first view 5");

    ASSERT_EQ(notices.received.size(), 5u);
    EXPECT_EQ(notices.received[1].what, DocumentChange::Cells | DocumentChange::Encoding);
    // An observer's error does not undo the edit it was told of.
    EXPECT_EQ(document.Cells(1, 1), "d");
}

TEST(Document, ObserversComeAndGo)
{
    Document document;
    int first = 0, second = 0;
    int firstId = 0;
    // The observer removes itself by its id. It captures firstId by reference, as the id is known
    // only once addObserver has returned, which is before the first notice.
    firstId = document.addObserver([&](const DocumentChange &) {
        ++first;
        document.removeObserver(firstId);   // while being told
    });
    // Must still hear the notice during which the observer before it goes away, and the next one:
    // two in all.
    document.addObserver([&](const DocumentChange &) { ++second; });
    document.setCell(1, 1, "a");
    document.setCell(1, 1, "b");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

// ---- Undo

TEST(Document, ClearAllAndUndoBringBackEveryCell)
{
    Document document;
    document.loadText(Sample);
    // Taken straight from the grid, without the document's own undo, so there is something
    // independent to compare with.
    const table::Snapshot before = [&] {
        table::Snapshot cells;
        table::TakeSnapshot(document.grid(), cells);
        return cells;
    }();
    EXPECT_FALSE(document.canUndo());
    document.clearAll();
    EXPECT_TRUE(document.canUndo());
    EXPECT_EQ(document.Snapshot(), before);
    EXPECT_EQ(cell(document, 0x41), "");
    EXPECT_EQ(document.Cells(11, 0), "A");   // the labels stay
    document.RestoreSnapshot();
    EXPECT_FALSE(document.canUndo());
    // All 256 cells are compared, as a cell left out of the snapshot would otherwise go unnoticed.
    for (int byte = 0; byte < 256; ++byte)
        EXPECT_EQ(cell(document, byte), before[std::size_t(byte)]) << byte;
}

TEST(Document, OnlyTheCommandsThatEmptyOrRewriteTheTableTakeTheSnapshot)
{
    Document document;
    document.loadText(Sample);
    document.clearAll();
    // Sample's cells as they were before the clear. The table is brought back to them before each
    // later command that takes a snapshot, so this one value serves for comparison.
    const table::Snapshot taken = document.Snapshot();

    // Editing commands neither take a snapshot nor change whether undo is
    // offered.
    document.setCell(1, 1, "x");
    // Writes 26 cells, the letters A to Z from byte 0x10 to 0x29.
    document.FillSequence(1, 2, 65, 25);
    document.DeleteRun(1, 2, 3, table::RunDirection::DownColumn);
    document.setCells({});
    EXPECT_EQ(document.Snapshot(), taken);
    EXPECT_TRUE(document.canUndo());

    // Writing a search's letters takes it and offers undo.
    document.RestoreSnapshot();
    // The table was just restored, so the snapshot taken here equals the first one.
    document.writeAlphabet({0, std::uint8_t(0x10), std::nullopt}, true);
    EXPECT_TRUE(document.canUndo());
    EXPECT_EQ(document.Snapshot(), taken);
    EXPECT_EQ(cell(document, 0x10), "A");
    document.RestoreSnapshot();
    EXPECT_EQ(cell(document, 0x10), "");
    EXPECT_EQ(cell(document, 0x41), "A");
    // Writing texts into cells too.
    document.writeCells({{0x80, "th"}, {0x41, "the"}});
    // 0x80 was empty and 0x41 held "A". Undo has to empty the one and put the old text back in the
    // other.
    EXPECT_TRUE(document.canUndo());
    EXPECT_EQ(cell(document, 0x80), "th");
    document.RestoreSnapshot();
    EXPECT_EQ(cell(document, 0x80), "");
    EXPECT_EQ(cell(document, 0x41), "A");
}

TEST(Document, EntriesWrittenTogetherComeBackWithUndoAndOnlyThen)
{
    Document document;
    document.loadText("41=A\r\n; note\r\n8140=a\r\n$F0=[end]\r\n");
    const std::string lines = document.OtherLines();
    // An entry typed: written in its place or added, with no snapshot.
    EXPECT_TRUE(document.setEntry("\x81\x40", "b"));
    // No entry has this key, so it goes to the end, after the control code's line. 8140 above was
    // there already and keeps its place.
    EXPECT_TRUE(document.setEntry("\x81\x41", "c"));
    // A text with a line break would not fit on one line of the table, so it is refused and the
    // lines stay as they were.
    EXPECT_FALSE(document.setEntry("\x81\x42", "two\r\nlines"));
    EXPECT_FALSE(document.canUndo());
    EXPECT_EQ(document.OtherLines(), "; note\r\n8140=b\r\n$F0=[end]\r\n8141=c\r\n");

    // The state undo must return to: the lines with the typed entries in them, not those first
    // loaded.
    const std::string typed = document.OtherLines();
    const auto hidden = document.hiddenLineNumbers();
    // Written together: one snapshot with the entries; a key that is also a
    // control code's is an entry of its own.
    EXPECT_EQ(document.writeEntries({{"\x81\x40", "x"}, {std::string("\xF0\x00", 2), "y"}, {"\x81\x43", "bad\n"}}), 1u);
    EXPECT_TRUE(document.canUndo());
    // 8140 is rewritten in place and F000 is added at the end beside $F0; the text with a line
    // break is not written. F000's key is built with its length, as its second byte is zero.
    EXPECT_EQ(document.OtherLines(), "; note\r\n8140=x\r\n$F0=[end]\r\n8141=c\r\nF000=y\r\n");
    // Byte 0x41, edited after the entries were written. Undo goes back to the moment before
    // writeEntries, so this edit goes too and "A" returns.
    document.setCell(2, 5, "q");
    document.RestoreSnapshot();
    EXPECT_EQ(document.OtherLines(), typed);
    EXPECT_EQ(document.hiddenLineNumbers(), hidden);
    // 8140, 8141 and the $F0 control code, which is listed as an entry as well.
    EXPECT_EQ(document.multiByteEntries().size(), 3u);
    EXPECT_EQ(cell(document, 0x41), "A");

    // Undo of any other command leaves the entries.
    document.writeEntries({{"\x81\x40", "z"}});
    // Its snapshot takes the place of the one with the entries and holds cells only, so undo
    // leaves "8140=z" as it is.
    document.clearAll();
    document.RestoreSnapshot();
    EXPECT_EQ(cell(document, 0x41), "A");
    EXPECT_NE(document.OtherLines().find("8140=z"), std::string::npos);
    EXPECT_NE(lines, document.OtherLines());
}

TEST_F(TableFileOnDisk, Document_OpenTakesTheSnapshotWithoutOfferingUndo)
{
    const std::string name = path("b.tbl");
    write(name, "61=a\r\n(1)x\r\n; kept\r\n");
    Document document;
    document.loadText(Sample);
    // Empties the table and offers undo. The open that follows replaces the snapshot, so "A" at
    // 0x41 cannot come back, but the offer remains.
    document.clearAll();
    document.open(name);
    EXPECT_EQ(document.FileName(), name);
    EXPECT_EQ(cell(document, 0x61), "a");
    // Undo is still offered from the clear all, and brings back the cells
    // as the open found them: empty. What the file brought stays.
    EXPECT_TRUE(document.canUndo());
    document.RestoreSnapshot();
    EXPECT_EQ(cell(document, 0x61), "");
    EXPECT_EQ(cell(document, 0x41), "");
    EXPECT_EQ(document.OtherLines(), "; kept\r\n");
    EXPECT_EQ(document.bookmarks(), (table::BookmarkList{{"1", "x"}}));

    document.setCell(Grid::colOf(0x62), Grid::rowOf(0x62), "q");
    // Takes the cells, "q" among them, into the snapshot, yet offers no undo; the restore above
    // had already used up the earlier offer.
    document.newTable();
    EXPECT_EQ(document.Snapshot()[0x62], "q");
    EXPECT_FALSE(document.canUndo());
    EXPECT_EQ(document.FileName(), "");
    EXPECT_TRUE(document.OtherLines().empty());
}

TEST_F(TableFileOnDisk, Document_SavesWhatItOpened)
{
    const std::string name = path("c.tab");
    write(name, std::string(table::ByteOrderMark) + "41=ą\r\n8140=あ\r\n(1)x\r\n");
    Document document;
    // The encoding and the byte order mark come from the file and are kept for saving, so the
    // non-ASCII texts are written back as they were read.
    document.open(name);
    EXPECT_EQ(document.encoding(), table::Encoding::Utf8);
    EXPECT_TRUE(document.byteOrderMark());
    document.setCell(Grid::colOf(0x42), Grid::rowOf(0x42), "b");
    document.save();
    // The name does not end in ".tbl", so the extension is added: "c.tab" is saved as "c.tab.tbl".
    // Cells come first, then the other lines, then the bookmarks.
    EXPECT_EQ(contents(name + ".tbl"),
              std::string(table::ByteOrderMark) + "41=ą\r\n42=b\r\n8140=あ\r\n(1)x\r\n");

    Notices notices(document);
    document.saveAs(path("d"));
    // The name is kept as it was given, though the file written is "d.tbl".
    EXPECT_EQ(document.FileName(), path("d"));
    EXPECT_EQ(contents(path("d.tbl")), contents(name + ".tbl"));
    ASSERT_EQ(notices.received.size(), 1u);
    EXPECT_EQ(notices.received[0].what, DocumentChange::FileName);

    // A save that fails (its folder is a file) leaves the name as it was.
    notices.received.clear();
    EXPECT_THROW(document.saveAs(path("d.tbl") + "/e"), table::TableError);
    EXPECT_EQ(document.FileName(), path("d"));
    EXPECT_TRUE(notices.received.empty());
}

// ---- The entries follow the other lines

TEST(Document, TheEntriesFollowTheOtherLines)
{
    Document document;
    document.loadText(Sample);
    EXPECT_EQ(entryLines(document), (std::vector<std::string>{"8140=AB", "8141=X"}));
    // Counted by the first byte of the key: 8140 and 8141 both fall under 0x81.
    EXPECT_EQ(document.multiByteCounts()[0x81], 2u);
    // The comment is line 4 of the text read.
    EXPECT_EQ(document.hiddenLineNumbers(), (std::vector<std::size_t>{4}));

    // An entry removed and one added: the lines, the counts and the list
    // follow; the comment keeps its number in the file.
    table::MultiByteList entries = document.multiByteEntries();
    entries.remove(0);
    ASSERT_TRUE(entries.append("\x82\x40", "Z"));
    // The document takes up the removed and the added entry only here; until then they are in the
    // copy alone.
    document.setMultiByteEntries(std::move(entries));
    EXPECT_EQ(document.OtherLines(), "; a comment\r\n8141=X\r\n8240=Z\r\n");
    EXPECT_EQ(entryLines(document), (std::vector<std::string>{"8141=X", "8240=Z"}));
    EXPECT_EQ(document.multiByteCounts()[0x81], 1u);
    EXPECT_EQ(document.multiByteCounts()[0x82], 1u);
    // The comment is now the first of the other lines but keeps 4, its number in the text read,
    // which editing entries does not change.
    EXPECT_EQ(document.hiddenLineNumbers(), (std::vector<std::size_t>{4}));

    // Other lines given whole: the lines that are not entries are numbered
    // among them.
    document.setOtherLines("A0A1=p\r\n# one\r\n# two\r\n");
    EXPECT_EQ(entryLines(document), (std::vector<std::string>{"A0A1=p"}));
    EXPECT_EQ(document.multiByteCounts()[0x81], 0u);
    EXPECT_EQ(document.multiByteCounts()[0xA0], 1u);
    EXPECT_EQ(document.hiddenLineNumbers(), (std::vector<std::size_t>{2, 3}));

    // Clears what is derived from the other lines along with them: the list, the counts and the
    // line numbers.
    document.newTable();
    EXPECT_EQ(document.multiByteEntries().size(), 0u);
    EXPECT_EQ(document.multiByteCounts()[0xA0], 0u);
    EXPECT_TRUE(document.hiddenLineNumbers().empty());
    EXPECT_TRUE(document.OtherLines().empty());
}
