#pragma once

#include "text/HexDigits.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace table {

// Numbers the distinct keys of a table as its lines give them, for a pass
// over millions of lines that come back to a few thousand keys: one- and
// two-byte keys, nearly all of them, are found in tables of their own, the
// longer ones by hash.
class KeySlots
{
public:
    static constexpr std::uint32_t None = std::uint32_t(-1);

    KeySlots() { m_one.fill(None); }

    // The slot of a key's bytes (not empty), None until it is given one.
    std::uint32_t &operator[](std::string_view bytes)
    {
        if (bytes.size() == 1)
            return m_one[static_cast<unsigned char>(bytes[0])];
        if (bytes.size() == 2) {
            if (m_two.empty())
                m_two.assign(1u << 16, None);
            return m_two[static_cast<unsigned char>(bytes[0]) << 8 | static_cast<unsigned char>(bytes[1])];
        }
        return m_longer.try_emplace(std::string(bytes), None).first->second;
    }

private:
    std::array<std::uint32_t, 256> m_one;
    std::vector<std::uint32_t> m_two;
    std::unordered_map<std::string, std::uint32_t> m_longer;
};

// The bytes of a line that is an entry of a two-byte key ("8140="), the
// most lines of a large table, read in place into `key`; false for any
// other line. Such a line is an other line, whatever else it holds.
[[gnu::always_inline]] inline bool TwoByteEntryKey(std::string_view line, char (&key)[2])
{
    if (line.size() < 5 || line[4] != '=')
        return false;
    const int a = HexDigitOf(line[0]), b = HexDigitOf(line[1]), c = HexDigitOf(line[2]), d = HexDigitOf(line[3]);
    if ((a | b | c | d) < 0)
        return false;
    key[0] = static_cast<char>(a * 16 + b);
    key[1] = static_cast<char>(c * 16 + d);
    return true;
}

// The bytes of the key of an other line that is a multi-byte entry or a
// control code, into `key`; false, leaving it empty, for any other line.
bool OtherLineKey(std::string_view line, std::string &key);

} // namespace table
