#include "model/Bookmarks.h"
#include "io/TableFile.h"

#include <gtest/gtest.h>

#include <random>

using namespace table;

namespace {

// What a save writes of a list: the rows with content, each as its line.
std::string savedText(const BookmarkList &list)
{
    std::string text;
    for (const Bookmark &row : list)
        if (!row.content.empty())
            text += "(" + row.address + ")" + row.content + "\r\n";
    return text;
}

std::string savedText(const BookmarkRows &rows)
{
    std::string text;
    rows.forEachSaved([&](std::string_view piece) { text += piece; });
    EXPECT_EQ(text.size(), rows.savedSize());
    return text;
}

} // namespace

// Every edit the document makes, done at random to the rows read from a
// file and to a plain list read from the same file: the rows must hold, and
// save, what the plain list does, through edits that leave most of the text
// unused (and make it again), and on a copy taken halfway that must not
// follow the edits made after it.
TEST(BookmarkRows, EditsMatchAPlainList)
{
    std::mt19937 random(7);
    const auto someText = [&](bool mayBeEmpty) {
        std::string text(random() % 6 + (mayBeEmpty ? 0 : 1), 'a');
        for (char &c : text)
            c = "ab=)\x1A"[random() % 5];
        return text;
    };
    // Line ends of every kind, and a last line without one.
    const std::string file = "(1)one\r\n41=x\n(2)\n(3)three\n; other\r\n(4)fo)ur\r\r\n(5)five";
    Grid grid;
    std::string otherLines;
    BookmarkRows rows;
    ReadTable(file, grid, otherLines, rows);
    BookmarkList list = {{"1", "one"}, {"2", ""}, {"3", "three"}, {"4", "fo)ur\r"}, {"5", "five"}};
    ASSERT_EQ(rows, list);

    BookmarkRows copy;
    BookmarkList copied;
    for (int step = 0; step < 3000; ++step) {
        const std::size_t at = list.empty() ? 0 : random() % list.size();
        switch (random() % 5) {
        case 0: {
            const Bookmark row{someText(true), someText(true)};
            if (list.empty())
                break;
            rows.set(at, row.address, row.content);
            list[at] = row;
            break;
        }
        case 1: {
            const std::size_t count = random() % 3;
            rows.insert(at, count);
            list.insert(list.begin() + std::ptrdiff_t(at), count, Bookmark{});
            break;
        }
        case 2: {
            const std::size_t count = std::min<std::size_t>(random() % 3, list.size() - at);
            rows.erase(at, count);
            list.erase(list.begin() + std::ptrdiff_t(at), list.begin() + std::ptrdiff_t(at + count));
            break;
        }
        default: {
            const Bookmark row{someText(true), someText(false)};
            rows.append(row.address, row.content);
            list.push_back(row);
            break;
        }
        }
        if (step == 1500) {
            copy = rows;
            copied = list;
        }
        ASSERT_EQ(rows, list) << "step " << step;
    }
    EXPECT_EQ(savedText(rows), savedText(list));
    EXPECT_EQ(copy, copied);
    EXPECT_EQ(savedText(copy), savedText(copied));
    // The text is made again when most of it is unused: 3000 edits leave
    // it within a few times what the rows hold.
    EXPECT_LT(rows.textSize(), 2 * savedText(list).size() + 4 * list.size() + 8192);

    // A list added to itself, and to another.
    BookmarkRows doubled = rows;
    doubled.append(doubled);
    BookmarkList twice = list;
    twice.insert(twice.end(), list.begin(), list.end());
    EXPECT_EQ(doubled, twice);
    // A row set from, or added from, a row of the same list, whose text
    // grows (and moves) as the row is added.
    BookmarkList sameList = {{"ab", "cd"}, {"", "ef"}};
    BookmarkRows same(sameList);
    for (int i = 0; i < 100; ++i) {
        const BookmarkView row = same[std::size_t(i) % same.size()];
        same.append(row.address, row.content);
        sameList.push_back(sameList[std::size_t(i) % sameList.size()]);
        const BookmarkView first = same[0];
        same.set(same.size() - 1, first.content, first.address);
        sameList.back() = {sameList[0].content, sameList[0].address};
    }
    EXPECT_EQ(same, sameList);

    BookmarkRows other{{"x", "y"}};
    other.append(rows);
    EXPECT_EQ(savedText(other), "(x)y\r\n" + savedText(list));

    // Taken over whole by an empty list; the list left behind is empty and
    // usable.
    BookmarkRows taker;
    taker.append(std::move(other));
    EXPECT_EQ(savedText(taker), "(x)y\r\n" + savedText(list));
    EXPECT_TRUE(other.empty());
    other.append("a", "b");
    EXPECT_EQ(other, (BookmarkList{{"a", "b"}}));
}

// Rows read one after another are written back in one piece, straight from
// the text they were read into; a row left out or edited splits the piece.
TEST(BookmarkRows, UntouchedRowsAreSavedInOnePiece)
{
    Grid grid;
    std::string otherLines;
    BookmarkRows rows;
    ReadTable("(1)a\r\n41=x\r\n(2)b\n; other\r\n(3)c\r\n", grid, otherLines, rows);
    const auto pieces = [&] {
        std::vector<std::string> out;
        rows.forEachSaved([&](std::string_view piece) { out.emplace_back(piece); });
        return out;
    };
    EXPECT_EQ(pieces(), (std::vector<std::string>{"(1)a\r\n(2)b\r\n(3)c\r\n"}));
    rows.set(1, "2", "B");
    EXPECT_EQ(pieces(), (std::vector<std::string>{"(1)a\r\n", "(2)B\r\n", "(3)c\r\n"}));
    rows.set(0, "1", "");
    EXPECT_EQ(pieces(), (std::vector<std::string>{"(2)B\r\n", "(3)c\r\n"}));
}
