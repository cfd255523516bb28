// The table's files on disk: loading in pieces, what cannot be read,
// saving, names, and the corpus of real tables read and saved back.

#include "TableFileOnDisk.h"

#include "io/FileAccess.h"
#include "model/TableLines.h"
#include "tools/TableCheck.h"

#include <filesystem>
#include <map>
#include <set>

using namespace table;
using namespace std::string_literals;
namespace fs = std::filesystem;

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
    const Table fromText = readText(text);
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
        const std::string text2 = readText(text1).text();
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
