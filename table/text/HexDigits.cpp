/*
 * Writes bytes and numbers as upper-case hex and reads hex back, with HexDigitOf judging each
 * character for both readers.
 */
#include "text/HexDigits.h"

namespace table {

std::string HexDigitText(std::uint8_t n)
{
    // Masked so that a wrong caller gets a wrong digit rather than a read
    // past the array.
    return std::string(1, "0123456789ABCDEF"[n & 0x0F]);
}

std::string HexBytes(std::string_view bytes, std::string_view separator)
{
    const char *digits = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(bytes.size() * (2 + separator.size()));
    for (const char c : bytes) {
        if (!hex.empty())
            hex += separator;
        // Through unsigned char, because a plain char may be signed and 0x81 would then give a
        // negative index.
        hex += digits[static_cast<unsigned char>(c) >> 4];
        hex += digits[static_cast<unsigned char>(c) & 15];
    }
    return hex;
}

std::string HexNumber(std::uint64_t value, int width)
{
    std::string hex;
    // The body runs at least once, so 0 gives "0" before padding. The width is a minimum: longer
    // numbers keep all their digits.
    do {
        hex.insert(hex.begin(), "0123456789ABCDEF"[value & 15]);
        value >>= 4;
    } while (value != 0);
    if (int(hex.size()) < width)
        hex.insert(0, std::size_t(width) - hex.size(), '0');
    return hex;
}

HexReading ReadHexBytes(std::string_view digits)
{
    HexReading read;
    read.bytes.reserve(digits.size() / 2);
    for (std::size_t at = 0; at < digits.size(); at += 2) {
        const int high = HexDigitOf(digits[at]);
        // A missing pair counts as 0 here so that the last digit is itself checked first: "g"
        // faults at 0, while "4" passes on to the check below and faults at 1, the text's size.
        const int low = at + 1 < digits.size() ? HexDigitOf(digits[at + 1]) : 0;
        if (high < 0 || low < 0) {
            read.fault = high < 0 ? at : at + 1;
            return read;
        }
        if (at + 1 == digits.size()) {
            read.fault = digits.size();
            return read;
        }
        read.bytes += static_cast<char>(high * 16 + low);
    }
    return read;
}

std::optional<std::uint8_t> HexDigitValue(std::string_view text)
{
    const int value = text.size() == 1 ? HexDigitOf(text[0]) : -1;
    if (value < 0)
        return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

} // namespace table
