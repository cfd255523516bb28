#include "Utf8.h"

#include <gtest/gtest.h>

using namespace table;
using namespace std::string_literals;

TEST(Utf8, SequenceLengths)
{
    struct Case
    {
        std::string bytes;
        std::size_t length;
    };
    const Case cases[] = {
        {"A", 1},
        {"\x00"s, 1},
        {"\xC4\x85", 2},                // ą
        {"\xD0\xB6", 2},                // ж
        {"\xE3\x81\x82", 3},            // あ
        {"\xF0\x9F\xA4\xA3", 4},        // 🤣
        {"\xEF\xBF\xBF", 3},            // U+FFFF is a character
        {"\xF4\x8F\xBF\xBF", 4},        // U+10FFFF, the last
        {"\x85", 0},                    // a continuation byte alone
        {"\xC4", 0},                    // cut
        {"\xE3\x81", 0},
        {"\xC4" "A", 0},
        {"\xC0\x80", 0},                // overlong
        {"\xE0\x80\x80", 0},
        {"\xF0\x80\x80\x80", 0},
        {"\xED\xA0\x80", 0},            // a surrogate
        {"\xF4\x90\x80\x80", 0},        // past 10FFFF
        {"\xF5\x80\x80\x80", 0},
        {"\xFF", 0},
        {"\xB9", 0},                    // ą in Windows-1250
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        EXPECT_EQ(Utf8SequenceLength(c.bytes), c.length);
    }
}

TEST(Utf8, CheckOverManyTexts)
{
    Utf8Check ascii;
    ascii.add("plain text, long enough to be read eight bytes at a time");
    EXPECT_TRUE(ascii.valid());
    EXPECT_FALSE(ascii.multiByte());

    Utf8Check utf8;
    utf8.add("abc");
    utf8.add("zażółć gęślą jaźń, and ASCII after it to the end");
    EXPECT_TRUE(utf8.valid());
    EXPECT_TRUE(utf8.multiByte());

    // A sequence cut at the end of a text is not finished by the next one.
    Utf8Check cut;
    cut.add("\xC4");
    cut.add("\x85");
    EXPECT_FALSE(cut.valid());

    Utf8Check late;
    late.add("an invalid byte after the first eight: \xB9");
    EXPECT_FALSE(late.valid());
}
