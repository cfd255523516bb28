#include "patch/Patch.h"

#include "model/TableError.h"
#include "text/HexDigits.h"

#include <algorithm>
#include <array>

namespace table {

namespace {

constexpr std::size_t IpsLimit = 0x1000000;      // offsets of 3 bytes
constexpr std::size_t IpsEof = 0x454F46;         // "EOF" read as an offset
constexpr std::size_t IpsRecord = 0xFFFF;        // sizes of 2 bytes
constexpr std::size_t IpsRunWorth = 9;           // a run record costs 8 bytes
constexpr std::size_t IpsGapWorth = 6;           // a new record costs 5

void bigEndian(std::string &out, std::size_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// How many bytes from `at` hold the same byte.
std::size_t runAt(std::string_view bytes, std::size_t at, std::size_t most)
{
    std::size_t n = 1;
    while (n < most && at + n < bytes.size() && bytes[at + n] == bytes[at])
        ++n;
    return n;
}

// The records of the changed bytes from `start` to `end`: runs of one byte
// as run records, the rest as they are. A record that would start at
// "EOF"'s offset starts a byte earlier, that byte written again.
void ipsRecords(std::string &out, std::string_view changed, std::size_t start, std::size_t end)
{
    for (std::size_t at = start; at < end;) {
        const std::size_t run = runAt(changed, at, std::min(end - at, IpsRecord));
        if (run >= IpsRunWorth && at != IpsEof) {
            bigEndian(out, at, 3);
            bigEndian(out, 0, 2);
            bigEndian(out, run, 2);
            out += changed[at];
            at += run;
            continue;
        }
        // Plain bytes up to the next run worth its own record.
        std::size_t stop = at + 1;
        while (stop < end && stop - at < IpsRecord - 1 && runAt(changed, stop, IpsRunWorth) < IpsRunWorth)
            ++stop;
        const std::size_t from = at == IpsEof ? at - 1 : at;
        bigEndian(out, from, 3);
        bigEndian(out, stop - from, 2);
        out += changed.substr(from, stop - from);
        at = stop;
    }
}

void varint(std::string &out, std::uint64_t value)
{
    for (;;) {
        const std::uint8_t low = value & 0x7F;
        value >>= 7;
        if (value == 0) {
            out += static_cast<char>(0x80 | low);
            return;
        }
        out += static_cast<char>(low);
        --value;
    }
}

void littleEndian32(std::string &out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace

std::uint32_t Crc32(std::string_view bytes)
{
    static const std::array<std::uint32_t, 256> Table = [] {
        std::array<std::uint32_t, 256> table{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        return table;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = Table[(crc ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::string MakeIps(std::string_view original, std::string_view changed)
{
    if (changed.size() < original.size())
        throw TableError("IPS nie umie skrócić pliku (z " + std::to_string(original.size()) + " do "
                         + std::to_string(changed.size()) + " bajtów): użyj BPS");
    std::string out = "PATCH";
    const auto differs = [&](std::size_t i) { return i >= original.size() || original[i] != changed[i]; };
    for (std::size_t at = 0; at < changed.size();) {
        if (!differs(at)) {
            ++at;
            continue;
        }
        // A changed region, with the short same stretches inside it that
        // cost less written than a new record would.
        std::size_t end = at + 1, same = 0;
        for (std::size_t i = at + 1; i < changed.size() && same < IpsGapWorth; ++i) {
            same = differs(i) ? 0 : same + 1;
            if (same == 0)
                end = i + 1;
        }
        if (end > IpsLimit)
            throw TableError("IPS sięga tylko 16 MiB, a plik zmienia się od $" + HexNumber(std::max(at, IpsLimit), 6)
                             + " dalej: użyj BPS");
        ipsRecords(out, changed, at, end);
        at = end;
    }
    return out + "EOF";
}

std::string MakeBps(std::string_view original, std::string_view changed)
{
    std::string out = "BPS1";
    varint(out, original.size());
    varint(out, changed.size());
    varint(out, 0);
    const auto same = [&](std::size_t i) { return i < original.size() && original[i] == changed[i]; };
    std::uint64_t targetRelative = 0;   // where the last TargetCopy left off
    for (std::size_t at = 0; at < changed.size();) {
        std::size_t end = at + 1;
        if (same(at)) {   // SourceRead: the original's bytes where they are
            while (end < changed.size() && same(end))
                ++end;
            varint(out, (end - at - 1) << 2 | 0);
        } else if (const std::size_t run = runAt(changed, at, changed.size()); run >= 8) {
            // One byte, then TargetCopy of it onto the rest of its run.
            varint(out, 0 << 2 | 1);
            out += changed[at];
            end = at + run;
            varint(out, (run - 2) << 2 | 3);
            // The distance from where the last copy ended to that byte.
            const bool back = at < targetRelative;
            varint(out, (back ? targetRelative - at : at - targetRelative) << 1 | (back ? 1 : 0));
            targetRelative = at + run - 1;
        } else {          // TargetRead: the changed bytes as they are
            while (end < changed.size() && !same(end) && runAt(changed, end, 8) < 8)
                ++end;
            varint(out, (end - at - 1) << 2 | 1);
            out += changed.substr(at, end - at);
        }
        at = end;
    }
    littleEndian32(out, Crc32(original));
    littleEndian32(out, Crc32(changed));
    littleEndian32(out, Crc32(out));
    return out;
}

} // namespace table
