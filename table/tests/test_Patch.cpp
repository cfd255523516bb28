#include "patch/Patch.h"

#include "PatchReader.h"
#include "model/TableError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace table;
using namespace std::string_literals;

TEST(Patch, WritesIpsRecordsAsWorkedOutByHand)
{
    struct Case
    {
        const char *what;
        std::string original, changed, patch;
    };
    const std::string zeros(32, '\0');
    const Case cases[] = {
        {"the same file", zeros, zeros, "PATCHEOF"},
        {"two bytes", zeros, "\0\0AB"s + zeros.substr(4), "PATCH\x00\x00\x02\x00\x02" "ABEOF"s},
        {"a run", zeros, zeros.substr(0, 4) + std::string(16, 'x') + zeros.substr(20),
         "PATCH\x00\x00\x04\x00\x00\x00\x10xEOF"s},
        {"a short same stretch inside a change", zeros, "A\0\0B"s + zeros.substr(4), "PATCH\x00\x00\x00\x00\x04" "A\0\0BEOF"s},
        {"longer: the zeros past the end written too", "AB", "AB\0\0"s, "PATCH\x00\x00\x02\x00\x02\0\0EOF"s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MakeIps(c.original, c.changed), c.patch);
        EXPECT_EQ(patchreader::ApplyIps(c.patch, c.original), c.changed);
    }
}

TEST(Patch, RefusesWhatIpsCannotSay)
{
    EXPECT_THROW(MakeIps("ABCD", "AB"), TableError);
    try {
        MakeIps("ABCD", "AB");
    } catch (const TableError &error) {
        EXPECT_STREQ(error.what(), "IPS nie umie skrócić pliku (z 4 do 2 bajtów): użyj BPS");
    }
    const std::string big(0x1000010, '\0');
    std::string changed = big;
    changed[0x1000001] = 'x';
    EXPECT_THROW(MakeIps(big, changed), TableError);
    changed = big;
    changed[0xFFFFFF] = 'x';   // the last byte an offset reaches
    EXPECT_EQ(patchreader::ApplyIps(MakeIps(big, changed), big), changed);
    // A change at "EOF"'s offset starts its record a byte earlier.
    std::string eof = big.substr(0, 0x454F50);
    eof[0x454F46] = 'x';
    const std::string patch = MakeIps(big.substr(0, 0x454F50), eof);
    EXPECT_EQ(patch, "PATCH\x45\x4F\x45\x00\x02\0xEOF"s);
    EXPECT_EQ(patchreader::ApplyIps(patch, big.substr(0, 0x454F50)), eof);
}

TEST(Patch, WritesBpsWithItsChecksums)
{
    // "ABCD" to "ABXD": SourceRead 2, TargetRead "X", SourceRead 1; the
    // checksums as zlib computes them.
    EXPECT_EQ(MakeBps("ABCD", "ABXD"), "BPS1\x84\x84\x80\x84\x81X\x80"
                                      "\xA5\x20\x17\xDB" "\x3F\xEB\x21\x72" "\xEE\xAA\x9C\x24"s);
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
    // Taken in pieces, at every split, it is the checksum of the whole.
    const std::string text = "The quick brown fox jumps over the lazy dog";
    EXPECT_EQ(Crc32(text), 0x414FA339u);
    for (std::size_t split = 0; split <= text.size(); ++split)
        EXPECT_EQ(Crc32(text.substr(split), Crc32(text.substr(0, split))), 0x414FA339u) << split;
    // Shorter, longer, runs copied from the target itself, nothing alike.
    const std::string pairs[][2] = {
        {"ABCDEFGH", "ABC"}, {"ABC", "ABC" + std::string(40, 'z') + "Q"}, {"", "xyz"}, {"abc", ""},
        {std::string(100, 'a'), std::string(50, 'b') + std::string(50, 'a')},
    };
    for (const auto &[original, changed] : pairs) {
        SCOPED_TRACE(changed);
        EXPECT_EQ(patchreader::ApplyBps(MakeBps(original, changed), original), changed);
    }
    // A wrong original is refused by its checksum.
    EXPECT_FALSE(patchreader::ApplyBps(MakeBps("ABCD", "ABXD"), "ABCE"));
}

TEST(Patch, BothFormsGiveBackTheChangedFile)
{
    std::mt19937 random(31);
    for (int round = 0; round < 200; ++round) {
        std::string original(random() % 3000, '\0');
        for (char &byte : original)
            byte = static_cast<char>(random() % 4);
        std::string changed = original;
        changed.resize(original.size() + random() % 200, static_cast<char>(random() % 3));
        for (int n = int(random() % 20); n > 0 && !changed.empty(); --n) {
            const std::size_t at = random() % changed.size(), length = std::min<std::size_t>(random() % 40, changed.size() - at);
            changed.replace(at, length, std::string(length, static_cast<char>(random() % 3)));
        }
        SCOPED_TRACE(round);
        EXPECT_EQ(patchreader::ApplyIps(MakeIps(original, changed), original), changed);
        EXPECT_EQ(patchreader::ApplyBps(MakeBps(original, changed), original), changed);
    }
}

// A file too big to hold is patched a piece at a time, from the ranges where
// it may have changed: the same IPS as from the whole files, and a BPS that
// gives back the changed file.
TEST(Patch, APatchReadInPiecesIsThePatchOfTheWholeFiles)
{
    std::mt19937 random(32);
    for (int round = 0; round < 200; ++round) {
        std::string original(1 + random() % 3000, '\0');
        for (char &byte : original)
            byte = static_cast<char>(random() % 4);
        std::string changed = original;
        PatchSides sides;
        sides.size = original.size();
        // Changes, each in a range that may reach past it over same bytes.
        std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
        for (int n = int(random() % 12); n > 0; --n) {
            const std::size_t at = random() % changed.size(), length = std::min<std::size_t>(random() % 40, changed.size() - at);
            changed.replace(at, length, std::string(length, static_cast<char>(random() % 3)));
            const std::size_t before = std::min<std::size_t>(at, random() % 8);
            ranges.emplace_back(at - before, std::min(changed.size(), at + length + random() % 8));
        }
        std::ranges::sort(ranges);
        for (const auto &range : ranges) {
            if (!sides.ranges.empty() && range.first <= sides.ranges.back().second)
                sides.ranges.back().second = std::max(sides.ranges.back().second, range.second);
            else
                sides.ranges.push_back(range);
        }
        std::size_t reads = 0;
        sides.original = [&](std::uint64_t at, std::size_t size) { reads += size; return original.substr(at, size); };
        sides.changed = [&](std::uint64_t at, std::size_t size) { return changed.substr(at, size); };
        SCOPED_TRACE(round);
        EXPECT_EQ(MakeIps(sides), MakeIps(original, changed));
        if (sides.ranges.empty()) {
            EXPECT_EQ(reads, 0u);
        }
        EXPECT_EQ(patchreader::ApplyBps(MakeBps(sides), original), changed);
        // One range over the whole file is the whole files' patch.
        sides.ranges = {{0, original.size()}};
        EXPECT_EQ(MakeBps(sides), MakeBps(original, changed));
    }
}
