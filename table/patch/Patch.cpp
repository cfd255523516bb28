#include "patch/Patch.h"

#include "model/TableError.h"
#include "text/Figures.h"
#include "text/HexDigits.h"

#include <algorithm>
#include <array>
#include <utility>

namespace table {

namespace {

constexpr std::size_t IpsLimit = 0x1000000;      // offsets of 3 bytes
constexpr std::size_t IpsEof = 0x454F46;         // "EOF" read as an offset
constexpr std::size_t IpsRecord = 0xFFFF;        // sizes of 2 bytes
constexpr std::size_t IpsRunWorth = 9;           // a run record costs 8 bytes
constexpr std::size_t IpsGapWorth = 6;           // a new record costs 5
// How far past a change a window of a file is read: beyond the same bytes
// a region runs on over and a run's look ahead.
constexpr std::size_t IpsWindow = 16;
constexpr std::size_t BpsRunWorth = 8;
constexpr std::size_t CrcChunk = 4u << 20;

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

// The records of the changed bytes from `start` to `end` (indices into
// `changed`, which starts at file offset `base`): runs of one byte as run
// records, the rest as they are. A record that would start at "EOF"'s offset
// starts a byte earlier, that byte written again.
void ipsRecords(std::string &out, std::string_view changed, std::uint64_t base, std::size_t start, std::size_t end)
{
    for (std::size_t at = start; at < end;) {
        const std::size_t run = runAt(changed, at, std::min(end - at, IpsRecord));
        if (run >= IpsRunWorth && base + at != IpsEof) {
            bigEndian(out, base + at, 3);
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
        const std::size_t from = base + at == IpsEof ? at - 1 : at;
        bigEndian(out, base + from, 3);
        bigEndian(out, stop - from, 2);
        out += changed.substr(from, stop - from);
        at = stop;
    }
}

// The records of the regions that differ starting from `from` to `to`
// (indices into the two views, which start at file offset `base`). The
// views must reach a byte before `from` and IpsWindow bytes past `to`
// (or to their ends): a region runs on over a few same bytes, and a record
// looks a run's length ahead. Those past `to` are the same in both.
void ipsRegions(std::string &out, std::string_view original, std::string_view changed, std::uint64_t base,
                std::size_t from, std::size_t to)
{
    const auto differs = [&](std::size_t i) { return i >= original.size() || original[i] != changed[i]; };
    for (std::size_t at = from; at < to;) {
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
        if (base + end > IpsLimit)
            throw TableError("IPS sięga tylko 16 MiB, a plik zmienia się od "
                             + OffsetText(std::max<std::uint64_t>(base + at, IpsLimit)) + " dalej: użyj BPS");
        ipsRecords(out, changed, base, at, end);
        at = end;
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

std::string bpsHeader(std::uint64_t originalSize, std::uint64_t changedSize)
{
    std::string out = "BPS1";
    varint(out, originalSize);
    varint(out, changedSize);
    varint(out, 0);
    return out;
}

std::string bpsFooter(std::string &out, std::uint32_t original, std::uint32_t changed)
{
    littleEndian32(out, original);
    littleEndian32(out, changed);
    littleEndian32(out, Crc32(out));
    return std::move(out);
}

// The actions that build the changed file, window by window in order: copy
// from the original where a byte is the same (SourceRead), the changed bytes
// as they are (TargetRead), a run of one byte copied from itself
// (TargetCopy).
class BpsActions
{
public:
    explicit BpsActions(std::string &out) : m_out(out) {}

    // The actions for the bytes from `from` to `to`, indices into views
    // that start at file offset `base`.
    void window(std::string_view original, std::string_view changed, std::uint64_t base, std::size_t from,
                std::size_t to)
    {
        const auto same = [&](std::size_t i) { return i < original.size() && original[i] == changed[i]; };
        for (std::size_t at = from; at < to;) {
            if (same(at)) {   // left to a SourceRead
                ++at;
                continue;
            }
            sourceUpTo(base + at);
            std::size_t end = at + 1;
            if (const std::size_t run = runAt(changed, at, to - at); run >= BpsRunWorth) {
                // One byte, then TargetCopy of it onto the rest of its run.
                varint(m_out, 0 << 2 | 1);
                m_out += changed[at];
                end = at + run;
                varint(m_out, (run - 2) << 2 | 3);
                // The distance from where the last copy ended to that byte.
                const std::uint64_t byte = base + at;
                const bool back = byte < m_targetRelative;
                varint(m_out, (back ? m_targetRelative - byte : byte - m_targetRelative) << 1 | (back ? 1 : 0));
                m_targetRelative = byte + run - 1;
            } else {
                while (end < to && !same(end) && runAt(changed, end, BpsRunWorth) < BpsRunWorth)
                    ++end;
                varint(m_out, (end - at - 1) << 2 | 1);
                m_out += changed.substr(at, end - at);
            }
            m_written = base + end;
            at = end;
        }
    }

    // A SourceRead of the same bytes from the last action to `offset`.
    void sourceUpTo(std::uint64_t offset)
    {
        if (offset > m_written)
            varint(m_out, (offset - m_written - 1) << 2 | 0);
        m_written = offset;
    }

private:
    std::string &m_out;
    std::uint64_t m_written = 0;          // the changed file's bytes the actions make
    std::uint64_t m_targetRelative = 0;   // where the last TargetCopy left off
};

} // namespace

std::uint32_t Crc32(std::string_view bytes, std::uint32_t previous)
{
    // Eight bytes a step ("slicing by 8"): a patch of a big file takes the
    // checksum of all of it twice. Table k is the CRC of a byte followed by
    // k zero bytes.
    static const auto Tables = [] {
        std::array<std::array<std::uint32_t, 256>, 8> tables{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            tables[0][i] = c;
        }
        for (std::size_t k = 1; k < 8; ++k)
            for (std::size_t i = 0; i < 256; ++i)
                tables[k][i] = (tables[k - 1][i] >> 8) ^ tables[0][tables[k - 1][i] & 0xFF];
        return tables;
    }();
    const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
    std::uint32_t crc = previous ^ 0xFFFFFFFFu;
    std::size_t at = 0;
    for (; bytes.size() - at >= 8; at += 8) {
        crc ^= byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24;
        crc = Tables[7][crc & 0xFF] ^ Tables[6][(crc >> 8) & 0xFF] ^ Tables[5][(crc >> 16) & 0xFF]
              ^ Tables[4][crc >> 24] ^ Tables[3][byte(at + 4)] ^ Tables[2][byte(at + 5)] ^ Tables[1][byte(at + 6)]
              ^ Tables[0][byte(at + 7)];
    }
    for (; at < bytes.size(); ++at)
        crc = Tables[0][(crc ^ byte(at)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::string MakeIps(std::string_view original, std::string_view changed)
{
    if (changed.size() < original.size())
        throw TableError("IPS nie umie skrócić pliku (z " + GroupedNumber(original.size()) + " do "
                         + GroupedNumber(changed.size()) + " bajtów): użyj BPS");
    std::string out = "PATCH";
    ipsRegions(out, original, changed, 0, 0, changed.size());
    return out + "EOF";
}

std::string MakeBps(std::string_view original, std::string_view changed)
{
    std::string out = bpsHeader(original.size(), changed.size());
    BpsActions actions(out);
    actions.window(original, changed, 0, 0, changed.size());
    actions.sourceUpTo(changed.size());
    return bpsFooter(out, Crc32(original), Crc32(changed));
}

std::string MakeIps(const PatchSides &sides)
{
    std::string out = "PATCH";
    const auto &ranges = sides.ranges;
    for (std::size_t i = 0; i < ranges.size();) {
        // Ranges close enough that their windows would meet are read as one.
        const std::uint64_t start = ranges[i].first;
        std::uint64_t end = ranges[i].second;
        for (++i; i < ranges.size() && ranges[i].first < end + 2 * IpsWindow; ++i)
            end = std::max(end, ranges[i].second);
        const std::uint64_t from = start > 0 ? start - 1 : 0;
        const std::uint64_t to = std::min(sides.size, end + IpsWindow);
        const std::string original = sides.original(from, std::size_t(to - from));
        const std::string changed = sides.changed(from, std::size_t(to - from));
        ipsRegions(out, original, changed, from, std::size_t(start - from), std::size_t(end - from));
    }
    return out + "EOF";
}

std::string MakeBps(const PatchSides &sides)
{
    std::string out = bpsHeader(sides.size, sides.size);
    BpsActions actions(out);
    for (const auto &[start, end] : sides.ranges)
        actions.window(sides.original(start, std::size_t(end - start)), sides.changed(start, std::size_t(end - start)),
                       start, 0, std::size_t(end - start));
    actions.sourceUpTo(sides.size);
    // The checksums read both files whole, a piece at a time.
    std::uint32_t original = 0, changed = 0;
    for (std::uint64_t at = 0; at < sides.size; at += CrcChunk) {
        const std::size_t size = std::size_t(std::min<std::uint64_t>(CrcChunk, sides.size - at));
        original = Crc32(sides.original(at, size), original);
        changed = Crc32(sides.changed(at, size), changed);
    }
    return bpsFooter(out, original, changed);
}

} // namespace table
