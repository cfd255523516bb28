/*
 * Builds the Polish text of counts, sizes and file offsets.
 */
#include "text/Figures.h"

#include "text/HexDigits.h"

namespace table {

std::string GroupedNumber(std::uint64_t n)
{
    const std::string digits = std::to_string(n);
    if (digits.size() < 5)
        return digits;
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // Counts the digits still to come: 65536 breaks before index 2, where three are left.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += "\xC2\xA0";   // U+00A0 in UTF-8
        text += digits[i];
    }
    return text;
}

std::string ByteCount(std::uint64_t n)
{
    const std::uint64_t tens = n % 100, ones = n % 10;
    // 22 takes "bajty", but 12 to 14, also 112, take "bajtów", as does 21.
    const char *word = n == 1 ? "bajt" : ones >= 2 && ones <= 4 && (tens < 12 || tens > 14) ? "bajty" : "bajtów";
    return GroupedNumber(n) + " " + word;
}

std::string OffsetText(std::uint64_t offset)
{
    return "$" + HexNumber(offset, 8);
}

} // namespace table
