/*
 * Compares the Polish size texts and hexadecimal offsets built by ByteCount and OffsetText with
 * fixed strings.
 */
#include "text/Figures.h"

#include <gtest/gtest.h>

using namespace table;

namespace {
// The no-break space that groups digits.
const std::string Nb = "\u00A0";
}

TEST(Figures, SizesInPolishWithDigitsGrouped)
{
    // The noun follows the last digits: 2 to 4 take "bajty", as in 22, unless the last two are 12
    // to 14, as in 112.
    const std::pair<std::uint64_t, std::string> cases[] = {
        {0, "0 bajtów"}, {1, "1 bajt"}, {2, "2 bajty"}, {4, "4 bajty"}, {5, "5 bajtów"},
        {12, "12 bajtów"}, {13, "13 bajtów"}, {22, "22 bajty"}, {112, "112 bajtów"}, {114, "114 bajtów"},
        // Four digits stand together; five and more go in threes.
        {1024, "1024 bajty"}, {9999, "9999 bajtów"}, {10000, "10" + Nb + "000 bajtów"},
        {65536, "65" + Nb + "536 bajtów"}, {100002, "100" + Nb + "002 bajty"},
        {1073741824, "1" + Nb + "073" + Nb + "741" + Nb + "824 bajty"},
    };
    for (const auto &[n, text] : cases)
        EXPECT_EQ(ByteCount(n), text) << n;
}

TEST(Figures, OffsetsInEightDigitsOrMore)
{
    EXPECT_EQ(OffsetText(0), "$00000000");
    EXPECT_EQ(OffsetText(0x102F), "$0000102F");
    EXPECT_EQ(OffsetText(0xFFFFFFFF), "$FFFFFFFF");
    // Eight digits are a minimum width: this ten-digit offset, past 32 bits, loses none.
    EXPECT_EQ(OffsetText(0x123456789AULL), "$123456789A");
}
