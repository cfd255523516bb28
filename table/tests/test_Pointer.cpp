/*
 * Checks the conversion between file offsets and pointer values under several console memory maps,
 * and the search that finds such pointers in a file's bytes. The conversion tests run tables of
 * cases through PointerTo and, where a value comes out, back through PointedOffset, so the two
 * must stay inverses of each other. The search tests write pointers into a made-up file, then hand
 * the hits of FindPointers to GuessPointerTables, and in the last test a guess on to
 * FollowPointerTable. Each test builds its own data, so they share no state and can run in any
 * order.
 */
#include "pointers/Pointer.h"
#include "pointers/PointerSearch.h"

#include <gtest/gtest.h>

using namespace table;

namespace {

PointerFormat format(AddressMap map, unsigned bits, std::int64_t offsetting = 0, std::uint64_t header = 0)
{
    // The last field is bigEndian, so formats made here put the low byte first unless a test
    // changes it.
    return {map, bits, offsetting, header, false};
}

} // namespace

TEST(Pointer, MapsEveryTypeAndSizeAsAtlasDoes)
{
    // Values worked out by hand from each console's memory map.
    struct Case
    {
        const char *what;
        PointerFormat format;
        std::uint64_t offset;
        std::uint32_t value;
    };
    using enum AddressMap;
    // The header comes off the offset first, then the map applies, then offsetting is subtracted.
    // For the NES case 0x4133 - 0x10 = 0x4123, and taking away -0x8000 gives 0xC123. For the LoROM
    // copier header 0x40200 - 0x200 = 0x40000, which is bank 8 of 0x8000 bytes, so $088000. For GB
    // 0x8123 is 0x123 into bank 2, seen at $4123; 24 bits put the bank number on top.
    const Case cases[] = {
        {"linear 8", format(Linear, 8), 0xFF, 0xFF},
        {"linear 16", format(Linear, 16), 0x1234, 0x1234},
        {"linear 24", format(Linear, 24), 0x123456, 0x123456},
        {"linear 32", format(Linear, 32), 0x12345678, 0x12345678},
        {"NES bank at $8000: header, offsetting", format(Linear, 16, -0x8000, 0x10), 0x4010 + 0x123, 0xC123},
        {"LoROM first byte", format(LoRom00, 24), 0, 0x008000},
        {"LoROM bank 0's last byte", format(LoRom00, 24), 0x7FFF, 0x00FFFF},
        {"LoROM bank 1's first byte", format(LoRom00, 24), 0x8000, 0x018000},
        {"LoROM 16 bits: the bank's part", format(LoRom00, 16), 0x8000, 0x8000},
        {"LoROM 32", format(LoRom00, 32), 0x3FFFFF, 0x7FFFFF},
        {"LoROM 8, offsetting $8000", format(LoRom00, 8, 0x8000), 0x10012, 0x12},
        {"LoROM with a copier header", format(LoRom00, 24, 0, 0x200), 0x40200, 0x088000},
        {"LOROM80", format(LoRom80, 24), 0x8000, 0x818000},
        {"LOROM80 16", format(LoRom80, 16), 0x12345, 0xA345},
        {"HiROM", format(HiRom, 24), 0x12345, 0xC12345},
        {"HiROM 16", format(HiRom, 16), 0x12345, 0x2345},
        {"HiROM last byte", format(HiRom, 32), 0x3FFFFF, 0xFFFFFF},
        {"GB bank 0", format(GameBoy, 16), 0x3FFF, 0x3FFF},
        {"GB bank 1", format(GameBoy, 16), 0x4000, 0x4000},
        {"GB bank 2", format(GameBoy, 16), 0x8123, 0x4123},
        {"GB bank 2 with its bank", format(GameBoy, 24), 0x8123, 0x024123},
        {"GB bank $FF", format(GameBoy, 24), 0x3FFFFF, 0xFF7FFF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const PointerValue value = PointerTo(c.format, c.offset);
        // An ASSERT returns from the whole test, so cases after a failing one don't run.
        ASSERT_TRUE(value) << value.problem;
        EXPECT_EQ(value.value, c.value);
        // A narrow value leaves its bank out: LoROM $8000 in 16 bits fits the start of any bank.
        // The third argument supplies the bank, here that of the target itself.
        EXPECT_EQ(PointedOffset(c.format, c.value, c.offset), c.offset);
    }
}

TEST(Pointer, RefusesWhatTheMapOrTheSizeCannotHold)
{
    struct Case
    {
        const char *what;
        PointerFormat format;
        std::uint64_t offset;
        // Only a part of the message, looked for anywhere in it, so a case can name just the words
        // that set its refusal apart.
        const char *problem;
    };
    using enum AddressMap;
    // The limits are hit by one where possible: 0x400000 / 0x8000 is LoROM bank $80, one past $7F,
    // and 0xFF less an offsetting of 0x100 is -1, shown as -$01. In the last case $C00000 less
    // $D00000 is negative too.
    const Case cases[] = {
        {"linear past 16 bits", format(Linear, 16), 0x10000, "wartość wskaźnika do $00010000 ($010000) nie mieści się w 16 bitach"},
        {"linear past 8 bits", format(Linear, 8), 0x100, "nie mieści się w 8 bitach"},
        {"below the offsetting", format(Linear, 16, 0x100), 0xFF, "(-$01) nie mieści się"},
        {"in the header", format(LoRom00, 24, 0, 0x200), 0x1FF, "adres $000001FF leży w nagłówku pliku (512 bajtów)"},
        {"LoROM past bank $7F", format(LoRom00, 24), 0x400000, "nie da się wyrazić w mapie LOROM00"},
        {"LOROM80 past bank $FF", format(LoRom80, 32), 0x400000, "w mapie LOROM80"},
        {"HiROM past $FFFFFF", format(HiRom, 24), 0x400000, "w mapie HIROM"},
        {"GB past bank $FF", format(GameBoy, 24), 0x400000, "w mapie GB"},
        {"LoROM 8 bits without offsetting", format(LoRom00, 8), 0x10, "nie mieści się w 8 bitach"},
        {"HiROM 24 bits less too much", format(HiRom, 24, 0xD00000), 0, "nie mieści się w 24 bitach"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const PointerValue value = PointerTo(c.format, c.offset);
        EXPECT_FALSE(value);
        EXPECT_NE(value.problem.find(c.problem), std::string::npos) << value.problem;
    }
    // Values no offset of the map has.
    EXPECT_FALSE(PointedOffset(format(LoRom00, 24), 0x007FFF, 0));   // below $8000 in a bank
    // HiROM addresses start at $C00000 here, so $400000 is below the map.
    EXPECT_FALSE(PointedOffset(format(HiRom, 24), 0x400000, 0));
    // A switched GB bank is seen at $4000 to $7FFF, so $8000 is just past it.
    EXPECT_FALSE(PointedOffset(format(GameBoy, 16), 0x8000, 0));
    // Adding the offsetting back gives 0x7FFF - 0x8000 = -1, which is no offset.
    EXPECT_FALSE(PointedOffset(format(Linear, 16, -0x8000), 0x7FFF, 0));
}

TEST(Pointer, WritesAndReadsBothByteOrders)
{
    PointerFormat f = format(AddressMap::Linear, 24);
    EXPECT_EQ(PointerBytes(f, 0x123456), "\x56\x34\x12");
    // Only bits / 8 bytes are read, so the fourth byte, $99, must not change the value.
    EXPECT_EQ(PointerRead(f, "\x56\x34\x12\x99"), 0x123456u);
    f.bigEndian = true;
    EXPECT_EQ(PointerBytes(f, 0x123456), "\x12\x34\x56");
    EXPECT_EQ(PointerRead(f, "\x12\x34\x56"), 0x123456u);
    f.bits = 8;
    EXPECT_EQ(PointerBytes(f, 0xAB), "\xAB");
}

TEST(Pointer, KnowsTheBanksAStringMayNotLeave)
{
    using enum AddressMap;
    EXPECT_TRUE(OneBank(format(Linear, 16), 0, 0xFFFFF));
    EXPECT_TRUE(OneBank(format(LoRom00, 16), 0x8000, 0xFFFF));
    EXPECT_FALSE(OneBank(format(LoRom00, 16), 0x7FFF, 0x8000));
    // The header has to come off before the banks are compared: 0x81FF and 0x8200 become 0x7FFF
    // and 0x8000, on two sides of a bank's edge, though both raw offsets lie between 0x8000 and
    // 0xFFFF.
    EXPECT_FALSE(OneBank(format(LoRom00, 16, 0, 0x200), 0x81FF, 0x8200));
    EXPECT_TRUE(OneBank(format(HiRom, 24), 0xFFFF, 0x10000));   // $C0FFFF, $C10000: one after another
    EXPECT_FALSE(OneBank(format(GameBoy, 16), 0x7FFF, 0x8000));
    EXPECT_EQ(AddressMapNamed("LOROM80"), LoRom80);
    EXPECT_EQ(AddressMapNamed("lorom80"), std::nullopt);   // Atlas takes capitals only
    for (const AddressMap map : AllAddressMaps)
        EXPECT_EQ(AddressMapNamed(AddressMapName(map)), map);
}

TEST(PointerSearch, FindsThePointersToEachOffsetAndTheTableTheyMake)
{
    // A table of four 16-bit LoROM pointers at $20, 3 bytes apart (a bank
    // byte between them), to strings at $8100, $8105, $810A, $8110; and one
    // more pointer to $8105 alone at $200.
    std::string file(0x8200, '\0');
    const PointerFormat lorom{AddressMap::LoRom00, 16, 0, 0, false};
    const std::uint64_t targets[] = {0x8100, 0x8105, 0x810A, 0x8110};
    for (std::size_t i = 0; i < std::size(targets); ++i)
        file.replace(0x20 + 3 * i, 2, PointerBytes(lorom, PointerTo(lorom, targets[i]).value));
    // Offset 0x8180 is in bank 1, as is the string, so a 16-bit $8105 read there means offset
    // 0x8105.
    file.replace(0x8180, 2, PointerBytes(lorom, PointerTo(lorom, 0x8105).value));
    // The same bytes, $8105 and $810A's, are in bank 0 too: a pointer there
    // points into bank 0, and is not one of these.
    const PointerFormat formats[] = {lorom, {AddressMap::Linear, 16, 0, 0, false}};
    // Read as linear, $8105 is offset 0x8105 wherever it stands, so the table's bytes can match
    // under that format too; the loop below keeps the LoROM hits only.
    const std::vector<PointerHit> hits = FindPointers(file, targets, formats);
    std::vector<std::uint64_t> places;
    for (const PointerHit &hit : hits)
        if (hit.format.map == AddressMap::LoRom00)
            places.push_back(hit.at);
    EXPECT_EQ(places, (std::vector<std::uint64_t>{0x8180}));
    // Read in bank 1 (where a game keeps a bank's pointers), the table is
    // found there.
    std::string banked(0x10000, '\0');
    for (std::size_t i = 0; i < std::size(targets); ++i)
        banked.replace(0x8020 + 3 * i, 2, PointerBytes(lorom, PointerTo(lorom, targets[i]).value));
    const std::vector<PointerHit> found = FindPointers(banked, targets, std::span(formats, 1));
    ASSERT_EQ(found.size(), 4u);
    const std::vector<PointerTableGuess> guesses = GuessPointerTables(found);
    ASSERT_EQ(guesses.size(), 1u);
    EXPECT_EQ(guesses[0].start, 0x8020u);
    EXPECT_EQ(guesses[0].stride, 3u);
    EXPECT_EQ(guesses[0].count, 4u);
    // Two hits are always evenly spaced, so they are not enough for a guess.
    EXPECT_TRUE(GuessPointerTables(std::span(found).first(2)).empty());
}

// Three pointers found in the middle of a table of six: the table is
// followed both ways while its entries point near its strings.
TEST(PointerSearch, FollowsAGuessedTablePastThePointersFound)
{
    // Filler read as a 16-bit linear pointer is $EEEE, far past the file's 0x400 bytes, so it
    // can't pass for an entry.
    std::string file(0x400, '\xEE');
    const PointerFormat linear = format(AddressMap::Linear, 16);
    const std::uint64_t strings[] = {0x200, 0x205, 0x20A, 0x210, 0x218, 0x21E};
    // With no header or offsetting a linear value equals its offset, so the offsets are written as
    // they are.
    for (std::size_t i = 0; i < std::size(strings); ++i)
        file.replace(0x100 + 2 * i, 2, PointerBytes(linear, std::uint32_t(strings[i])));
    // This word sits right before the first entry and stops the walk backwards; the one at 0x10C,
    // right after the sixth (0x100 + 2 * 6), stops it forwards.
    file.replace(0xFE, 2, "\xFF\xFF");                                // past the file's end
    file.replace(0x10C, 2, PointerBytes(linear, 0x380));              // in the file, far from the strings
    const std::uint64_t asked[] = {0x205, 0x20A, 0x210};
    const std::vector<PointerHit> hits = FindPointers(file, asked, std::span(&linear, 1));
    const std::vector<PointerTableGuess> guesses = GuessPointerTables(hits);
    ASSERT_EQ(guesses.size(), 1u);
    const std::vector<PointerHit> table = FollowPointerTable(file, guesses[0]);
    ASSERT_EQ(table.size(), std::size(strings));
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].at, 0x100 + 2 * i);
        EXPECT_EQ(table[i].to, strings[i]);
    }
    // A next entry that points into the table itself is none of it.
    file.replace(0x10C, 2, PointerBytes(linear, 0x104));
    EXPECT_EQ(FollowPointerTable(file, guesses[0]).size(), std::size(strings));
    // 0x220 lies just past the last string at 0x21E, near enough to count, so the table grows to
    // seven entries; the filler after it ends the walk. The old guess still serves, as the entries
    // are read from the file again.
    file.replace(0x10C, 2, PointerBytes(linear, 0x220));
    EXPECT_EQ(FollowPointerTable(file, guesses[0]).size(), std::size(strings) + 1);
}
