#include "Utf8.h"

#include <cstdint>
#include <cstring>

namespace table {

namespace {

// Inlined into the check, which runs for every line of a file.
[[gnu::always_inline]] inline std::size_t sequenceLength(std::string_view bytes)
{
    if (bytes.empty())
        return 0;
    const auto at = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned lead = at(0);
    if (lead < 0x80)
        return 1;
    std::size_t length;
    // The second byte's range rules out overlong forms, surrogates and
    // values past 10FFFF (RFC 3629's table).
    unsigned low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (bytes.size() < length || at(1) < low || at(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (at(i) < 0x80 || at(i) > 0xBF)
            return 0;
    return length;
}

} // namespace

std::size_t Utf8SequenceLength(std::string_view bytes)
{
    return sequenceLength(bytes);
}

void Utf8Check::add(std::string_view bytes)
{
    std::size_t i = 0;
    while (m_valid && i < bytes.size()) {
        // Most of a table is ASCII: skip it eight bytes at a time.
        if (i + 8 <= bytes.size()) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + i, sizeof word);
            if ((word & 0x8080808080808080u) == 0) {
                i += 8;
                continue;
            }
        }
        const std::size_t length = sequenceLength(bytes.substr(i));
        if (length == 0)
            m_valid = false;
        m_multiByte = m_multiByte || length > 1;
        i += length;
    }
}

} // namespace table
