#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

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

namespace {

// Whether `bytes` are UTF-8, sequence by sequence.
bool validBySequences(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = Utf8SequenceLength(bytes.substr(i));
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// Every way of checking the processor has agrees with reading sequence by
// sequence.
void expectCheckAgrees(const std::string &bytes)
{
    const bool valid = validBySequences(bytes);
    const bool beyondAscii = std::ranges::any_of(bytes, [](char c) { return (c & 0x80) != 0; });
    for (const Utf8Method method : {Utf8Method::Sequences, Utf8Method::Avx2, Utf8Method::Avx512}) {
        if (!Utf8MethodAvailable(method))
            continue;
        bool nonAscii = false;
        ASSERT_EQ(CheckUtf8(method, bytes, nonAscii), valid)
            << int(method) << " " << ::testing::PrintToString(bytes);
        if (valid) {
            ASSERT_EQ(nonAscii, beyondAscii) << int(method) << " " << ::testing::PrintToString(bytes);
        }
    }
    Utf8Check check;
    check.add(bytes);
    ASSERT_EQ(check.valid(), valid);
}

} // namespace

// Long texts are checked many bytes at a time: every pair of bytes, and the
// sequences of three and four bytes that matter, at each place in a block
// and cut at the text's end, give the same answer as reading sequence by
// sequence.
TEST(Utf8, CheckOfLongTextsAgreesWithTheSequences)
{
    const std::string filler(144, 'a');
    for (const std::size_t at : {0u, 13u, 14u, 15u, 16u, 31u, 32u, 47u, 48u, 63u, 64u, 127u}) {
        for (int first = 0; first < 256; ++first)
            for (int second = 0; second < 256; ++second) {
                std::string text = filler.substr(0, at);
                text += char(first);
                text += char(second);
                if (text.size() < 128)
                    text += filler.substr(0, 128 - text.size());
                expectCheckAgrees(text);
            }
    }
    const int leads[] = {0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
    const int seconds[] = {0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0};
    const int lasts[] = {-1, 0x41, 0x80, 0xBF, 0xC2};
    for (const std::size_t at : {12u, 13u, 14u, 15u, 16u, 29u, 30u, 31u, 32u, 45u, 46u, 47u, 48u, 61u, 62u, 63u, 64u, 125u, 126u, 127u})
        for (const int lead : leads)
            for (const int second : seconds)
                for (const int third : lasts)
                    for (const int fourth : lasts) {
                        std::string text = std::string(128, 'a').substr(0, at);
                        text += char(lead);
                        text += char(second);
                        for (const int byte : {third, fourth})
                            if (byte >= 0)
                                text += char(byte);
                        expectCheckAgrees(text);   // cut where the text ends
                        expectCheckAgrees(text + filler);
                    }
}

// Texts of valid sequences with now and then a wrong byte, of any length.
TEST(Utf8, CheckOfRandomTextsAgreesWithTheSequences)
{
    const std::string pieces[] = {"a", "=", "\r\n", "\xC4\x85", "\xD0\xB6", "\xE3\x81\x82",
                                  "\xE4\xB8\x81", "\xF0\x9F\xA4\xA3", "\xEF\xBF\xBF"};
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const std::size_t length = 60 + random() % 300;
        while (text.size() < length)
            text += pieces[random() % std::size(pieces)];
        if (round % 2)
            text[random() % text.size()] = char(random() % 256);
        expectCheckAgrees(text);
    }
}
