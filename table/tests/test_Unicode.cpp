/*
 * Checks the conversions between Windows-1250, UTF-8 and single characters. The code page is
 * walked byte by byte in both directions, then whole texts are converted each way. Failures are
 * covered too: characters without a byte, and broken UTF-8.
 */
#include "text/Unicode.h"

#include <gtest/gtest.h>

using namespace table;

TEST(Unicode, EveryWindows1250ByteHasACharacterThatComesBack)
{
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t c = Cp1250ToUnicode(static_cast<unsigned char>(byte));
        EXPECT_EQ(UnicodeToCp1250(c), byte) << byte;
    }
    EXPECT_EQ(Cp1250ToUnicode(0xB9), U'ą');
    EXPECT_EQ(Cp1250ToUnicode(0x80), U'€');
    EXPECT_EQ(Cp1250ToUnicode(0x81), U'\u0081');   // undefined: the C1 character
    // One character within 16 bits and one beyond them, as the lookup refuses these at different
    // steps.
    EXPECT_EQ(UnicodeToCp1250(U'日'), std::nullopt);
    EXPECT_EQ(UnicodeToCp1250(U'\U0001F600'), std::nullopt);
}

TEST(Unicode, ConvertsToAndFromUtf8)
{
    const std::string cp1250 = "Za\xBF\xF3\xB3\xE6 g\xEA\x9C\x6C\xB9 ja\x9F\xF1";
    const std::string utf8 = "Zażółć gęślą jaźń";
    EXPECT_EQ(ToUtf8(cp1250, Encoding::Windows1250), utf8);
    EXPECT_EQ(FromUtf8(utf8, Encoding::Windows1250).text, cp1250);
    EXPECT_FALSE(FromUtf8(utf8, Encoding::Windows1250).bad);

    EXPECT_EQ(ToUtf8(utf8, Encoding::Utf8), utf8);
    EXPECT_EQ(ToUtf8("a\xFF" "b", Encoding::Utf8), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(FromUtf8(utf8, Encoding::Utf8).text, utf8);

    // The first character Windows-1250 has no byte for, or broken UTF-8.
    const auto japanese = FromUtf8("ab\xE6\x97\xA5" "c", Encoding::Windows1250);
    // "ab" fills offsets 0 and 1, so the character without a byte starts at 2.
    EXPECT_EQ(japanese.bad, 2u);
    EXPECT_EQ(japanese.text, "ab");
    EXPECT_EQ(FromUtf8("ab\xFF", Encoding::Utf8).bad, 2u);
}
