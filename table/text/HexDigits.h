#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace table {

// The digit of n, "0" to "9" and "A" to "F". Callers pass 0 to 15.
std::string HexDigitText(std::uint8_t n);

namespace detail {

// The digit of every byte, looked up rather than compared: the readers ask
// it of the first bytes of millions of lines, and digits in random order
// defeat the branches.
inline constexpr auto HexDigitTable = [] {
    std::array<std::int8_t, 256> digits{};
    for (int byte = 0; byte < 256; ++byte) {
        const char c = char(byte);
        digits[std::size_t(byte)] = std::int8_t(c >= '0' && c <= '9'   ? c - '0'
                                                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                                       : -1);
    }
    return digits;
}();

} // namespace detail

// The value of one digit character, either case; -1 for any other byte.
constexpr int HexDigitOf(char c)
{
    return detail::HexDigitTable[std::uint8_t(c)];
}

// Bytes as pairs of upper-case digits, "4A81", or with a separator between
// the pairs, "4A 81".
std::string HexBytes(std::string_view bytes, std::string_view separator = {});

// `value` in upper-case digits, at least `width` of them: "0001F4A0".
std::string HexNumber(std::uint64_t value, int width);

// Digits read two to a byte, either case: "4a81" is 4A 81. `fault` is where
// the first character that is no digit stands, or the text's size when the
// last digit has no pair; nothing when every digit was read.
struct HexReading
{
    std::string bytes;
    std::optional<std::size_t> fault;
};
HexReading ReadHexBytes(std::string_view digits);

// The value of a one-character digit, either case. Anything else is not a
// digit: callers turn it into a row or column, so there is no value to guess.
std::optional<std::uint8_t> HexDigitValue(std::string_view text);

} // namespace table
