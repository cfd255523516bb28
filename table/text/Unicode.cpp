/*
 * Converts text between UTF-8 and Windows-1250 by way of single Unicode characters. One table
 * gives the character of each byte from 0x80 up, and a sorted copy of it, made at compile time,
 * answers the opposite question; bytes below 0x80 are the same in both. The text conversions use
 * Utf8SequenceLength to find each sequence before anything decodes it. They treat failure
 * differently: ToUtf8 replaces a bad byte and goes on, FromUtf8 stops and reports where.
 */
#include "text/Unicode.h"

#include <algorithm>
#include <array>
#include <utility>

namespace table {

namespace {

// Indexed by byte - 0x80, so the first entry is the euro sign of byte 0x80. The characters must
// stay distinct, or two bytes would share one and only one of them could come back.
constexpr char16_t HighHalf[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// The high half by character, for a binary search.
constexpr std::array<std::pair<char16_t, unsigned char>, 128> makeReverse()
{
    std::array<std::pair<char16_t, unsigned char>, 128> entries{};
    for (unsigned i = 0; i < 128; ++i)
        entries[i] = {HighHalf[i], static_cast<unsigned char>(0x80 + i)};
    // UnicodeToCp1250 searches by halves and relies on this order by character.
    std::ranges::sort(entries, {}, &std::pair<char16_t, unsigned char>::first);
    return entries;
}

constexpr auto Reverse = makeReverse();

} // namespace

// Trusts its caller to pass one whole well-formed sequence and checks nothing. The lead byte's
// marker bits are masked off and each later byte adds six bits: C4 85 gives 4 << 6 | 5 = 0x105.
char32_t DecodeUtf8(std::string_view sequence)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(sequence[i]); };
    switch (sequence.size()) {
    case 1:
        return byte(0);
    case 2:
        return (byte(0) & 0x1Fu) << 6 | (byte(1) & 0x3Fu);
    case 3:
        return (byte(0) & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
    default:
        return (byte(0) & 0x07u) << 18 | (byte(1) & 0x3Fu) << 12 | (byte(2) & 0x3Fu) << 6
               | (byte(3) & 0x3Fu);
    }
}

char32_t Cp1250ToUnicode(unsigned char byte)
{
    return byte < 0x80 ? char32_t(byte) : char32_t(HighHalf[byte - 0x80]);
}

std::optional<unsigned char> UnicodeToCp1250(char32_t c)
{
    if (c < 0x80)
        return static_cast<unsigned char>(c);
    // Must come before the cast to char16_t below, which would cut U+1F600 down to U+F600 and look
    // up the wrong character.
    if (c > 0xFFFF)
        return std::nullopt;
    const auto at = std::ranges::lower_bound(Reverse, char16_t(c), {},
                                             &std::pair<char16_t, unsigned char>::first);
    // The search gives the first entry not below c, which may be a different character or the end.
    if (at == Reverse.end() || at->first != c)
        return std::nullopt;
    return at->second;
}

std::size_t CharacterLength(std::string_view text, Encoding encoding)
{
    // A malformed sequence falls through to one byte, so a caller stepping by this length still
    // moves on; only empty text gives 0.
    if (encoding == Encoding::Utf8)
        if (const std::size_t length = Utf8SequenceLength(text))
            return length;
    return text.empty() ? 0 : 1;
}

// The limits are the largest values that fit 7, 11 and 16 bits, which gives the shortest form.
// U+20AC takes three bytes: E0 | 2, 80 | 2, 80 | 2C, that is E2 82 AC.
void AppendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string ToUtf8(std::string_view text, Encoding encoding)
{
    std::string out;
    // Only a first guess: a Windows-1250 byte can become two or three bytes.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (encoding == Encoding::Windows1250) {
            AppendUtf8(out, Cp1250ToUnicode(static_cast<unsigned char>(text[i++])));
            continue;
        }
        const std::size_t length = Utf8SequenceLength(text.substr(i));
        if (length == 0) {
            AppendUtf8(out, U'\uFFFD');
            // Steps over one byte only, so that a good sequence right after it is still found. A
            // cut E3 81 therefore gives two U+FFFD.
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

FromUtf8Result FromUtf8(std::string_view utf8, Encoding encoding)
{
    FromUtf8Result result;
    result.text.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t length = Utf8SequenceLength(utf8.substr(i));
        const std::string_view sequence = utf8.substr(i, length);
        // Checked before the sequence is used, for a UTF-8 table as well, so broken input is never
        // copied through.
        if (length == 0) {
            result.bad = i;
            return result;
        }
        if (encoding == Encoding::Utf8) {
            result.text += sequence;
        } else if (const auto byte = UnicodeToCp1250(DecodeUtf8(sequence))) {
            result.text += static_cast<char>(*byte);
        } else {
            // The text so far is kept, and i is still at the start of the character that has no
            // byte.
            result.bad = i;
            return result;
        }
        i += length;
    }
    return result;
}

} // namespace table
