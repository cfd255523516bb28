#include "HexDigits.h"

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
        hex += digits[static_cast<unsigned char>(c) >> 4];
        hex += digits[static_cast<unsigned char>(c) & 15];
    }
    return hex;
}

std::optional<std::uint8_t> HexDigitValue(std::string_view text)
{
    const int value = text.size() == 1 ? HexDigitOf(text[0]) : -1;
    if (value < 0)
        return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

} // namespace table
