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
        if (bytes.size() == 2)
            return pair(static_cast<unsigned char>(bytes[0]) << 8 | static_cast<unsigned char>(bytes[1]));
        return m_longer.try_emplace(std::string(bytes), None).first->second;
    }
    // The slot of the two-byte key `bytes`, its first byte the high one.
    std::uint32_t &pair(unsigned bytes)
    {
        if (m_two.empty())
            m_two.assign(1u << 16, None);
        return m_two[bytes & 0xFFFF];
    }

private:
    std::array<std::uint32_t, 256> m_one;
    std::vector<std::uint32_t> m_two;
    std::unordered_map<std::string, std::uint32_t> m_longer;
};

// The key of a line that is an entry of a two-byte key ("8140="), the most
// lines of a large table, read in place: its bytes as a number, the first
// the high byte (as KeySlots::pair takes them); -1 for any other line. Such
// a line is an other line, whatever else it holds. A number, not bytes in
// memory: bytes stored one by one and read back as a pair wait for the
// stores, on every line.
[[gnu::always_inline]] inline int TwoByteEntryKey(std::string_view line)
{
    if (line.size() < 5 || line[4] != '=')
        return -1;
    const int a = HexDigitOf(line[0]), b = HexDigitOf(line[1]), c = HexDigitOf(line[2]), d = HexDigitOf(line[3]);
    if ((a | b | c | d) < 0)
        return -1;
    return a << 12 | b << 8 | c << 4 | d;
}

// The two bytes of a key number that TwoByteEntryKey gives.
inline std::string TwoBytes(int key)
{
    return {static_cast<char>(key >> 8), static_cast<char>(key & 0xFF)};
}

// The bytes of the key of an other line that is a multi-byte entry or a
// control code, into `key`; false, leaving it empty, for any other line.
bool OtherLineKey(std::string_view line, std::string &key);

} // namespace table
