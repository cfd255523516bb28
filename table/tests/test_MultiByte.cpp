#include "MultiByte.h"

#include <gtest/gtest.h>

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
