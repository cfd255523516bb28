#include "MultiByte.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace table;
using namespace std::string_literals;

TEST(MultiByte, WhichLinesAreEntries)
{
    struct Case
    {
        const char *line;
        std::optional<std::string> key;
        std::string text;
    };
    const Case cases[] = {
        {"8140=\xE3\x81\x82", "\x81\x40"s, "\xE3\x81\x82"},
        {"0012A4=x", "\x00\x12\xA4"s, "x"},
        {"8bd5=", "\x8B\xD5"s, ""},
        {"A0A1A2A3A4=a=b", "\xA0\xA1\xA2\xA3\xA4"s, "a=b"},
        {"41=A", std::nullopt, ""},          // one byte: the grid's
        {"814=x", std::nullopt, ""},         // odd digit count
        {"81G0=x", std::nullopt, ""},        // not a digit
        {" 8140=x", std::nullopt, ""},
        {"8140 =x", std::nullopt, ""},
        {"8140", std::nullopt, ""},
        {"(8140)x", std::nullopt, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const auto entry = ParseMultiByteLine(c.line);
        ASSERT_EQ(entry.has_value(), c.key.has_value());
        if (entry) {
            EXPECT_EQ(entry->key, *c.key);
            EXPECT_EQ(entry->text, c.text);
        }
    }
}

TEST(MultiByte, FoundAmongOtherLinesWithTheirPlace)
{
    const std::string other = "; comment\r\n8140=a\r\nxyz\r\n909192=w\r\n";
    const auto entries = MultiByteEntries(other);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(other.substr(entries[0].offset, entries[0].length), "8140=a");
    EXPECT_EQ(other.substr(entries[1].offset, entries[1].length), "909192=w");
    EXPECT_TRUE(MultiByteEntries("").empty());
}

TEST(MultiByte, LineForAnEntry)
{
    EXPECT_EQ(MultiByteLine("\x81\x40", "\xE3\x81\x82"), "8140=\xE3\x81\x82");
    EXPECT_EQ(MultiByteLine("\x00\x0a\xff"s, "a=b"), "000AFF=a=b");
    EXPECT_EQ(MultiByteLine("\x81\x40", ""), "8140=");
    EXPECT_FALSE(MultiByteLine("A", "x"));            // one byte is the grid's
    EXPECT_FALSE(MultiByteLine("\x81\x40", "a\nb"));  // would cut the line
    EXPECT_FALSE(MultiByteLine("\x81\x40", "a\rb"));
}

// Each case starts from the same lines, makes its changes to the list and
// applies them; every line that is not an entry stays where it was.
TEST(MultiByteList, ChangesApplied)
{
    const std::string read = "; head\r\n8140=a\r\nxyz\r\n8bd5=b\r\n909192=c\r\n; tail\r\n";
    struct Case
    {
        const char *name;
        void (*change)(MultiByteList &);
        std::string expected;
    };
    const Case cases[] = {
        {"nothing", [](MultiByteList &) {}, read},
        {"edit the text", [](MultiByteList &l) { l.set(1, "\x8B\xD5", "\xE5\xA4\xA9"); },
         "; head\r\n8140=a\r\nxyz\r\n8BD5=\xE5\xA4\xA9\r\n909192=c\r\n; tail\r\n"},
        {"edit the key", [](MultiByteList &l) { l.set(0, "\x00\x12\xA4"s, "a"); },
         "; head\r\n0012A4=a\r\nxyz\r\n8bd5=b\r\n909192=c\r\n; tail\r\n"},
        {"edit twice", [](MultiByteList &l) { l.set(2, "\x90\x91", "1"); l.set(2, "\x90\x92", "2"); },
         "; head\r\n8140=a\r\nxyz\r\n8bd5=b\r\n9092=2\r\n; tail\r\n"},
        {"add", [](MultiByteList &l) { l.append("\x82\xA0", "d"); },
         read + "82A0=d\r\n"},
        {"remove", [](MultiByteList &l) { l.remove(1); },
         "; head\r\n8140=a\r\nxyz\r\n909192=c\r\n; tail\r\n"},
        {"remove all", [](MultiByteList &l) { l.remove(2); l.remove(0); l.remove(0); },
         "; head\r\nxyz\r\n; tail\r\n"},
        {"remove an edited one", [](MultiByteList &l) { l.set(0, "\x81\x41", "z"); l.remove(0); },
         "; head\r\nxyz\r\n8bd5=b\r\n909192=c\r\n; tail\r\n"},
        {"add, edit and remove it", [](MultiByteList &l) {
             l.append("\x82\xA0", "d");
             l.set(3, "\x82\xA1", "e");
             l.append("\x82\xA2", "f");
             l.remove(3);
         },
         read + "82A2=f\r\n"},
        {"refused", [](MultiByteList &l) {
             EXPECT_FALSE(l.set(0, "\x81", "x"));
             EXPECT_FALSE(l.append("\x81\x40", "a\r\nb"));
         },
         read},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string lines = read;
        MultiByteList list(lines);
        ASSERT_EQ(list.size(), 3u);
        c.change(list);
        // Until applied, the lines are untouched.
        EXPECT_EQ(lines, read);
        list.apply(lines);
        EXPECT_EQ(lines, c.expected);
        // The list now stands for the new lines, with nothing pending.
        EXPECT_FALSE(list.changed());
        EXPECT_EQ(list.size(), MultiByteEntries(lines).size());
        for (std::size_t row = 0; row < list.size(); ++row)
            EXPECT_EQ(list.entry(row, lines), MultiByteEntries(lines)[row]);
    }
}

TEST(MultiByteList, RowsLeadBytesAndOtherLines)
{
    const std::string lines = "8140=a\r\n; c\r\n8141=b\r\n0012A4=c\r\nxyz\r\n";
    MultiByteList list(lines);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.line(1, lines), "8141=b");
    EXPECT_EQ(list.entry(2, lines).key, "\x00\x12\xA4"s);
    EXPECT_EQ(list.leadByte(2, lines), 0x00);
    const auto counts = list.leadCounts(lines);
    EXPECT_EQ(counts[0x81], 2u);
    EXPECT_EQ(counts[0x00], 1u);
    EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), std::size_t(0)), 3u);
    EXPECT_EQ(list.otherThanEntries(), (std::vector<std::size_t>{1, 4}));
    EXPECT_EQ(LinesOtherThanEntries(lines), (std::vector<LinePlace>{{8, 3}, {31, 3}}));
    EXPECT_TRUE(MultiByteList("").otherThanEntries().empty());

    // Counts follow the changes not yet applied.
    list.set(0, "\xA4\x40"s, "a");
    list.remove(2);
    list.append("\xA4\x41"s, "d");
    const auto changed = list.leadCounts(lines);
    EXPECT_EQ(changed[0x81], 1u);
    EXPECT_EQ(changed[0xA4], 2u);
    EXPECT_EQ(changed[0x00], 0u);
}
