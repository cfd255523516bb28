// The pointers to a string of a game file, and the string moved to a free
// range with its pointers rewritten.

#include "TableFileOnDisk.h"

#include "model/TableError.h"
#include "tools/GameFile.h"
#include "tools/GamePointers.h"

#include <gtest/gtest.h>

using namespace table;
using namespace std::string_literals;

namespace {

class GamePointersTest : public TableFileOnDisk
{
protected:
    std::string game(const std::string &bytes)
    {
        const std::string name = path("game.bin");
        write(name, bytes);
        return name;
    }
};

PointerFormat format(AddressMap map, unsigned bits, bool big = false, std::int64_t offsetting = 0)
{
    PointerFormat f;
    f.map = map;
    f.bits = bits;
    f.bigEndian = big;
    f.offsetting = offsetting;
    return f;
}

std::vector<std::uint64_t> places(const std::vector<PointerHit> &hits)
{
    std::vector<std::uint64_t> at;
    for (const PointerHit &hit : hits)
        at.push_back(hit.at);
    return at;
}

} // namespace

// The file is read in pieces of 4 MiB: a pointer across two pieces is found
// once, and the changes not yet saved are what is searched.
TEST_F(GamePointersTest, FindsPointersAcrossPiecesWithTheChanges)
{
    constexpr std::size_t Piece = 4u << 20;
    std::string bytes(Piece + 0x100, '\xEE');
    bytes.replace(0x10, 2, "\x34\x12"s);              // little-endian 16 bits
    bytes.replace(Piece - 1, 2, "\x34\x12"s);         // across the pieces
    bytes.replace(Piece + 0x20, 3, "\x00\x12\x34"s);  // big-endian 24 bits
    GameFile file(game(bytes));
    file.write(0x40, "\x34\x12"s);
    const PointerFormat formats[] = {format(AddressMap::Linear, 24, true), format(AddressMap::Linear, 16)};
    const auto hits = FindPointers(file, 0x1234, formats, 100);
    EXPECT_EQ(places(hits), (std::vector<std::uint64_t>{Piece + 0x20, 0x10, 0x40, Piece - 1}));
    EXPECT_EQ(hits.front().format.bits, 24u);
    EXPECT_EQ(places(FindPointers(file, 0x1234, formats, 2)), (std::vector<std::uint64_t>{Piece + 0x20, 0x10}));
}

TEST_F(GamePointersTest, AMoveWritesTheStringAndEveryPointer)
{
    // Two pointers to "AB" at $10; free bytes at $40.
    std::string bytes(0x80, '\0');
    bytes.replace(0, 4, "\x10\x00\x10\x00"s);
    bytes.replace(0x10, 3, "AB\xFF"s);
    bytes.replace(0x20, 0x40, std::string(0x40, '\xFF'));
    bytes.replace(0x30, 3, "X\x00\x00"s);
    GameFile file(game(bytes));
    const PointerFormat linear16[] = {format(AddressMap::Linear, 16)};
    const auto hits = FindPointers(file, 0x10, linear16, 100);
    ASSERT_EQ(places(hits), (std::vector<std::uint64_t>{0, 2}));

    const TextMove move = PlanMove(file, hits, "ABCD\xFF", 0x40, 8);
    ASSERT_TRUE(move) << move.problem;
    ASSERT_EQ(move.writes.size(), 3u);
    EXPECT_EQ(move.writes[0].offset, 0x40u);
    EXPECT_EQ(move.writes[0].bytes, "ABCD\xFF");
    EXPECT_EQ(move.writes[1].offset, 0u);
    EXPECT_EQ(move.writes[1].bytes, "\x40\x00"s);
    EXPECT_EQ(move.writes[2].offset, 2u);

    struct Case
    {
        const char *what;
        std::span<const PointerHit> pointers;
        std::string bytes;
        std::uint64_t to;
        std::size_t room;
        std::string problem;
    };
    const Case refused[] = {
        {"no pointers", {}, "AB\xFF", 0x40, 8, "nie ma wskaźników do tego tekstu: przeniesiony nie byłby czytany"},
        {"too long", hits, "ABCD\xFF", 0x40, 4, "tekst potrzebuje 5 bajtów, a zaznaczenie ma 4 bajty"},
        {"past the end", hits, "AB\xFF", 0x7E, 8, "zaznaczenie sięga poza koniec pliku"},
        {"not free", hits, "AB\xFF", 0x2E, 8,
         "zaznaczenie nie jest wolne: bajt pod $00000030 (58) różni się od wypełnienia (FF)"},
        {"over a pointer", hits, "AB\xFF", 0, 8, "w zaznaczeniu leży wskaźnik do tego tekstu (pod $00000000)"},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.what);
        const TextMove no = PlanMove(file, c.pointers, c.bytes, c.to, c.room);
        EXPECT_EQ(no.problem, c.problem);
        EXPECT_TRUE(no.writes.empty());
    }
}

// A pointer that holds only a bank's part of an address cannot point into
// another bank; one too small for the address cannot point past it.
TEST_F(GamePointersTest, AMoveIsRefusedWhereAPointerCannotHoldTheAddress)
{
    std::string bytes(0x10000, '\0');
    // LoROM bank 0 ($8000-$FFFF is file $0000-$7FFF): a pointer to $8010.
    bytes.replace(0, 2, "\x10\x80"s);
    bytes.replace(0x10, 3, "AB\xFF"s);
    GameFile file(game(bytes));
    const PointerFormat lorom16[] = {format(AddressMap::LoRom00, 16)};
    const auto hits = FindPointers(file, 0x10, lorom16, 100);
    ASSERT_EQ(places(hits), (std::vector<std::uint64_t>{0}));
    EXPECT_TRUE(PlanMove(file, hits, "AB\xFF", 0x7F00, 8));
    EXPECT_EQ(PlanMove(file, hits, "AB\xFF", 0x8100, 8).problem,
              "wskaźnik pod $00000000 (LOROM00, 16 bitów) nie wskaże $00008100: ten adres leży w innym banku niż wskaźnik");

    const PointerFormat linear8[] = {format(AddressMap::Linear, 8)};
    const auto small = FindPointers(file, 0x10, linear8, 100);
    ASSERT_FALSE(small.empty());
    const TextMove far = PlanMove(file, small, "AB\xFF", 0x200, 8);
    EXPECT_TRUE(far.problem.starts_with("wskaźnik pod $"));
    EXPECT_NE(far.problem.find("nie mieści się w 8 bitach"), std::string::npos);
}
