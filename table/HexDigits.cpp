#include "HexDigits.h"

namespace table {

std::string HexDigitText(std::uint8_t n)
{
    // Masked so that a wrong caller gets a wrong digit rather than a read
    // past the array.
    return std::string(1, "0123456789ABCDEF"[n & 0x0F]);
}

std::optional<std::uint8_t> HexDigitValue(std::string_view text)
{
    if (text.size() != 1)
        return std::nullopt;
    const char c = text[0];
    if (c >= '0' && c <= '9')
        return static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<std::uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<std::uint8_t>(c - 'a' + 10);
    return std::nullopt;
}

} // namespace table
