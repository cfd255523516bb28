#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace table {

// The digit of n, "0" to "9" and "A" to "F". Callers pass 0 to 15.
std::string HexDigitText(std::uint8_t n);

// The value of a one-character digit, either case. Anything else is not a
// digit: callers turn it into a row or column, so there is no value to guess.
std::optional<std::uint8_t> HexDigitValue(std::string_view text);

} // namespace table
