#include "model/MultiByte.h"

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
        bool control = false;
    };
    const Case cases[] = {
        {"$F0=[area],%2X", "\xF0"s, "[area],%2X", true},   // control codes: one byte or more
        {"$f0f1=x", "\xF0\xF1"s, "x", true},
        {"$F=x", std::nullopt, ""},
        {"$F0", std::nullopt, ""},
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
            EXPECT_EQ(entry->control, c.control);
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
    EXPECT_EQ(MultiByteLine("\xF0", "[area],%2X", true), "$F0=[area],%2X");
    EXPECT_FALSE(MultiByteLine("", "x", true));
}

TEST(MultiByte, ControlCodesAreRowsOfTheList)
{
    std::string lines = "8140=a\r\n$F0=[area],id\r\n; c\r\n$8142=x\r\n";
    MultiByteList list(lines);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(list.entry(1, lines).control);
    EXPECT_EQ(list.rowsWithLeadByte(0xF0, lines), std::vector<std::size_t>{1});
    EXPECT_EQ(list.leadCounts(lines)[0x81], 2u);
    EXPECT_EQ(list.leadCounts(lines)[0xF0], 1u);
    EXPECT_EQ(list.rowsWithLeadByte(0x81, lines), (std::vector<std::size_t>{0, 2}));
    // Of them, control codes: as read, then as changed, then applied.
    const auto controls = [&](std::uint8_t byte) { return list.controlCounts(lines)[byte]; };
    EXPECT_EQ(controls(0x81), 1u);
    EXPECT_EQ(controls(0xF0), 1u);
    EXPECT_EQ(list.rowOfKey("\x81\x40", lines), 0u);
    EXPECT_EQ(list.rowOfKey("\x81\x42", lines), std::nullopt);   // a control code's key only

    // An edit keeps the row a control code only when told so.
    ASSERT_TRUE(list.set(1, "\xF1", "[fade],val", true));
    ASSERT_TRUE(list.append("\xF2", "[nl]\\n", true));
    EXPECT_FALSE(list.append("\xF3", "x"));   // one byte is the grid's
    list.remove(2);
    EXPECT_EQ(controls(0xF0), 0u);
    EXPECT_EQ(controls(0xF1), 1u);
    EXPECT_EQ(controls(0x81), 0u);
    list.apply(lines);
    EXPECT_EQ(lines, "8140=a\r\n$F1=[fade],val\r\n; c\r\n$F2=[nl]\\n\r\n");
    EXPECT_EQ(list.leadCounts(lines)[0xF1], 1u);
    EXPECT_EQ(controls(0xF2), 1u);
    EXPECT_EQ(controls(0x81), 0u);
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
    EXPECT_EQ(list.rowsWithLeadByte(0x00, lines), std::vector<std::size_t>{2});
    const auto counts = list.leadCounts(lines);
    EXPECT_EQ(counts[0x81], 2u);
    EXPECT_EQ(counts[0x00], 1u);
    EXPECT_EQ(std::accumulate(counts.begin(), counts.end(), std::size_t(0)), 3u);
    EXPECT_EQ(list.otherThanEntries(), (std::vector<std::size_t>{1, 4}));
    EXPECT_EQ(LinesOtherThanEntries(lines), (std::vector<LinePlace>{{8, 3}, {31, 3}}));
    EXPECT_TRUE(MultiByteList("").otherThanEntries().empty());
    EXPECT_EQ(list.rowsWithLeadByte(0x81, lines), (std::vector<std::size_t>{0, 1}));
    // A list made from no lines has no rows, whatever lines it is asked over.
    EXPECT_TRUE(MultiByteList().rowsWithLeadByte(0x81, lines).empty());

    // Counts follow the changes not yet applied.
    list.set(0, "\xA4\x40"s, "a");
    list.remove(2);
    list.append("\xA4\x41"s, "d");
    const auto changed = list.leadCounts(lines);
    EXPECT_EQ(changed[0x81], 1u);
    EXPECT_EQ(changed[0xA4], 2u);
    EXPECT_EQ(changed[0x00], 0u);
}

namespace {

// A list and, beside it, a plain copy of its rows: each row's line, and the
// line as read it came from (-1 for an added row).
struct ListAndCopy
{
    struct Row
    {
        int readLine;
        std::string line;
    };
    MultiByteList list;
    std::vector<Row> rows;

    void set(std::size_t row, std::string_view key, std::string_view text)
    {
        ASSERT_TRUE(list.set(row, key, text));
        rows[row].line = *MultiByteLine(key, text);
    }
    void remove(std::size_t row)
    {
        list.remove(row);
        rows.erase(rows.begin() + std::ptrdiff_t(row));
    }
    void append(std::string_view key, std::string_view text)
    {
        ASSERT_TRUE(list.append(key, text));
        rows.push_back({-1, *MultiByteLine(key, text)});
    }
};

} // namespace

// The list finds its rows by walking from a place it keeps every few lines.
// Each case makes its changes both to the list and to a plain copy of the
// rows, over lines long enough for many such places, with long runs of
// other lines between entries; every row, count and the applied lines must
// agree with the copy.
TEST(MultiByteList, RowsFoundAcrossChanges)
{
    // Lines 0..399: entries, single-byte lines, comments, and a run of 150
    // comments with no entry in it.
    std::vector<std::string> read;
    for (int i = 0; i < 400; ++i) {
        char line[32];
        if (i >= 200 && i < 350)
            std::snprintf(line, sizeof line, "; %d", i);
        else if (i % 7 == 3)
            std::snprintf(line, sizeof line, "%02X=x", i % 256);
        else if (i % 5 == 0)
            std::snprintf(line, sizeof line, "%02X%02X%02X=t%d", i % 256, 0x40, 0x41, i);
        else
            std::snprintf(line, sizeof line, "%02x%02X=t%d", (i * 37) % 256, i % 256, i);
        read.push_back(line);
    }
    std::string lines;
    for (const std::string &line : read)
        lines += line + "\r\n";

    using Change = void (*)(ListAndCopy &);
    const std::pair<const char *, Change> cases[] = {
        {"as read", [](ListAndCopy &) {}},
        {"remove the first and the last", [](ListAndCopy &m) {
             m.remove(0);
             m.remove(m.rows.size() - 1);
         }},
        {"remove every third row, back to front", [](ListAndCopy &m) {
             for (std::size_t row = m.rows.size(); row-- > 0;)
                 if (row % 3 == 0)
                     m.remove(row);
         }},
        {"remove from the front, again and again", [](ListAndCopy &m) {
             for (int i = 0; i < 70; ++i)
                 m.remove(5);
         }},
        {"edit around the run of other lines, then remove beside them", [](ListAndCopy &m) {
             for (std::size_t row = 130; row < 150; ++row)
                 m.set(row, "\xA4\x40", "e" + std::to_string(row));
             m.remove(135);
             m.remove(129);
             m.set(140, "\x01\x02\x03"s, "again");
         }},
        {"add, edit and remove added rows among removed ones", [](ListAndCopy &m) {
             m.append("\xB0\xB1", "a1");
             m.append("\xB0\xB2", "a2");
             m.remove(10);
             m.set(m.rows.size() - 2, "\xC0\xC1", "a1 edited");
             m.remove(m.rows.size() - 1);
             m.append("\x00\x00"s, "a3");
         }},
        {"remove everything, then add", [](ListAndCopy &m) {
             while (!m.rows.empty())
                 m.remove(m.rows.size() / 2);
             m.append("\x81\x40", "only");
         }},
    };
    for (const auto &[name, change] : cases) {
        SCOPED_TRACE(name);
        ListAndCopy m{MultiByteList(lines), {}};
        for (int i = 0; i < int(read.size()); ++i)
            if (ParseMultiByteLine(read[std::size_t(i)]))
                m.rows.push_back({i, read[std::size_t(i)]});
        ASSERT_GT(m.rows.size(), 200u);
        change(m);

        ASSERT_EQ(m.list.size(), m.rows.size());
        std::array<std::size_t, 256> counts{};
        std::vector<std::size_t> rowsOfA4;
        for (std::size_t row = 0; row < m.rows.size(); ++row) {
            const ListAndCopy::Row &r = m.rows[row];
            ASSERT_EQ(m.list.line(row, lines), r.line) << row;
            const MultiByteEntry entry = m.list.entry(row, lines);
            const MultiByteEntry parsed = *ParseMultiByteLine(r.line);
            EXPECT_EQ(entry.key, parsed.key);
            EXPECT_EQ(entry.text, parsed.text);
            // A row as read tells where its line is.
            if (r.readLine >= 0 && r.line == read[std::size_t(r.readLine)]) {
                EXPECT_EQ(lines.substr(entry.offset, entry.length), r.line);
            }
            const auto lead = std::uint8_t(entry.key[0]);
            ++counts[lead];
            if (lead == 0xA4)
                rowsOfA4.push_back(row);
        }
        EXPECT_EQ(m.list.leadCounts(lines), counts);
        EXPECT_EQ(m.list.rowsWithLeadByte(0xA4, lines), rowsOfA4);
        EXPECT_THROW(m.list.line(m.rows.size(), lines), std::out_of_range);

        // Applied: the rows as read in their lines' places, the added ones
        // at the end, every other line untouched.
        std::vector<std::optional<std::string>> applied(read.size());
        std::size_t otherLines = 0;
        for (std::size_t i = 0; i < read.size(); ++i)
            if (!ParseMultiByteLine(read[i])) {
                applied[i] = read[i];
                ++otherLines;
            }
        for (const ListAndCopy::Row &r : m.rows)
            if (r.readLine >= 0)
                applied[std::size_t(r.readLine)] = r.line;
        std::string expected;
        for (const auto &line : applied)
            if (line)
                expected += *line + "\r\n";
        for (const ListAndCopy::Row &r : m.rows)
            if (r.readLine < 0)
                expected += r.line + "\r\n";
        std::string changed = lines;
        m.list.apply(changed);
        EXPECT_EQ(changed, expected);
        EXPECT_EQ(m.list.size(), m.rows.size());
        EXPECT_EQ(m.list.otherThanEntries().size(), otherLines);
    }
}
