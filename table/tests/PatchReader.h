/*
 * Turns a patch and the original bytes into the patched file, wholly in memory. Both appliers move
 * one cursor through the patch with small lambdas that read a number and advance it, and give up
 * at the first read or copy that would leave its bounds. IPS carries no checksum, so only its
 * structure is checked; ApplyBps also runs Crc over the source, the result and the patch itself.
 */
#pragma once

// Patch appliers written from the formats' published descriptions (the IPS
// format as the community documents it, BPS as byuu published it), kept apart
// from the writer so that a shared mistake cannot hide: what the writer makes
// is read back here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace patchreader {

// The file an IPS patch makes of `original`; none for a malformed patch.
inline std::optional<std::string> ApplyIps(std::string_view patch, std::string original)
{
    if (patch.substr(0, 5) != "PATCH")
        return std::nullopt;
    std::size_t p = 5;
    // Big-endian; a read that would pass the end leaves p where it was.
    const auto number = [&](int width) -> std::optional<std::uint32_t> {
        if (p + width > patch.size())
            return std::nullopt;
        std::uint32_t n = 0;
        for (int i = 0; i < width; ++i)
            n = n << 8 | static_cast<unsigned char>(patch[p++]);
        return n;
    };
    for (;;) {
        // Tested before an offset is read, so a record at offset 0x454F46, the letters "EOF", is
        // taken for the end.
        if (patch.substr(p, 3) == "EOF")
            return p + 3 == patch.size() ? std::optional(original) : std::nullopt;
        const auto offset = number(3), size = number(2);
        if (!offset || !size)
            return std::nullopt;
        std::string data;
        // Size zero marks a run: 00 00 10, 00 00, 00 04, 41 writes four "A" at offset 16.
        if (*size == 0) {
            const auto count = number(2), value = number(1);
            if (!count || !value || *count == 0)
                return std::nullopt;
            data.assign(*count, static_cast<char>(*value));
        } else {
            if (p + *size > patch.size())
                return std::nullopt;
            data = patch.substr(p, *size);
            p += *size;
        }
        // A record may start past the end; the gap is filled with zeros.
        if (original.size() < *offset + data.size())
            original.resize(*offset + data.size(), '\0');
        original.replace(*offset, data.size(), data);
    }
}

// Bitwise CRC-32, low bit first; 0u - (crc & 1) is all ones when the polynomial is to be applied,
// else zero.
inline std::uint32_t Crc(std::string_view bytes)
{
    std::uint32_t crc = ~0u;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// The file a BPS patch makes of `source`; none for a malformed patch, a
// source of another size or checksum, or a checksum that does not hold.
inline std::optional<std::string> ApplyBps(std::string_view patch, std::string_view source)
{
    if (patch.size() < 16 || patch.substr(0, 4) != "BPS1")
        return std::nullopt;
    // The last 12 bytes are three little-endian checksums: source, target, patch.
    const std::size_t actionsEnd = patch.size() - 12;
    std::size_t p = 4;
    bool bad = false;
    // Seven bits a byte, lowest first, the high bit set on the last. Adding shift after each
    // earlier byte gives a number one spelling only: 00 80 is 128. Failure returns 0 and sets bad,
    // which callers must test.
    const auto decode = [&]() -> std::uint64_t {
        std::uint64_t data = 0, shift = 1;
        for (;;) {
            if (p >= actionsEnd || shift > (1ull << 56)) {
                bad = true;
                return 0;
            }
            const std::uint8_t x = static_cast<unsigned char>(patch[p++]);
            data += (x & 0x7F) * shift;
            if (x & 0x80)
                return data;
            shift <<= 7;
            data += shift;
        }
    };
    const auto le32 = [&](std::size_t at) {
        std::uint32_t n = 0;
        for (int i = 3; i >= 0; --i)
            n = n << 8 | static_cast<unsigned char>(patch[at + i]);
        return n;
    };
    const std::uint64_t sourceSize = decode(), targetSize = decode(), metadata = decode();
    // The size is capped at 1 GiB before target is allocated.
    if (bad || sourceSize != source.size() || le32(actionsEnd) != Crc(source) || targetSize > (1u << 30))
        return std::nullopt;
    p += metadata;
    std::string target(targetSize, '\0');
    std::uint64_t out = 0, sourceRelative = 0, targetRelative = 0;
    while (p < actionsEnd && !bad) {
        const std::uint64_t command = decode();
        // Command 13 is kind 1 with length 4.
        const std::uint64_t length = (command >> 2) + 1;
        if (bad || out + length > targetSize)
            return std::nullopt;
        switch (command & 3) {
        case 0:   // SourceRead
            if (out + length > source.size())
                return std::nullopt;
            for (std::uint64_t i = 0; i < length; ++i, ++out)
                target[out] = source[out];
            break;
        case 1:   // TargetRead
            if (p + length > actionsEnd)
                return std::nullopt;
            for (std::uint64_t i = 0; i < length; ++i)
                target[out++] = patch[p++];
            break;
        default: {   // SourceCopy, TargetCopy
            const std::uint64_t data = decode();
            const bool fromSource = (command & 3) == 2;
            std::uint64_t &relative = fromSource ? sourceRelative : targetRelative;
            // The lowest bit is the sign: 5 moves back 2, 4 forward 2, from where the last copy of
            // that kind ended. A move below zero wraps to a huge value, which the bounds test
            // refuses.
            relative += (data & 1 ? -1 : 1) * std::int64_t(data >> 1);
            // Byte by byte, since a TargetCopy may read what it has just written: starting at out
            // - 1 it repeats the last byte.
            for (std::uint64_t i = 0; i < length; ++i, ++relative) {
                if (fromSource ? relative >= source.size() : relative >= out)
                    return std::nullopt;
                target[out++] = fromSource ? source[relative] : target[relative];
            }
        }
        }
    }
    // Also discards a copy made with offset 0 because its offset was cut short. The patch's
    // checksum covers the two before it.
    if (bad || out != targetSize || le32(actionsEnd + 4) != Crc(target)
        || le32(actionsEnd + 8) != Crc(patch.substr(0, actionsEnd + 8)))
        return std::nullopt;
    return target;
}

} // namespace patchreader
