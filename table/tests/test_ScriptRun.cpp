/*
 * Runs whole insert scripts in which commands place texts and write the pointers to them, then
 * compares the resulting file byte by byte. Most tests give PlanInsert a script and a small file
 * of filler, and lay the planned writes over a copy. A pointer's value is the text's offset passed
 * through an address map, a header size and a fixed offset, so the expected bytes can be worked
 * out by hand. The last tests start from pointers in a file: DumpThroughPointers writes a script
 * from them, and inserting it must give the same block and pointers again.
 */
#include "tools/Script.h"
#include "tools/ScriptRun.h"
#include "tools/PointerScript.h"

#include "io/TableFile.h"

#include "TablesInText.h"

#include <gtest/gtest.h>

using namespace table;
using namespace std::string_literals;

namespace {

// AB has key 80 beside A on 41 and B on 42, so the output shows whether two letters were encoded
// together or apart.
const Codec &game()
{
    static const Codec codec = codecOf({"41=A", "42=B", "43=C", "80=AB", "/FF", "*FE"});
    return codec;
}

// A second table, as "#ADDTBL" reads it beside the script.
std::shared_ptr<const Codec> tables(std::string_view name)
{
    // A null result stands for a table that cannot be read, which the plan has to report as a
    // problem. The name game.tbl is not known here either; scripts that use it count on the codec
    // given to PlanInsert.
    if (name != "kana.tbl")
        return nullptr;
    return std::make_shared<const Codec>(codecOf({"01=ka", "02=na", "/00=<end>"}));
}

// Put before each script by plan(), so line numbers in problems are 3 higher than those counted in
// the script itself.
const std::string Header = "#VAR(Tbl, TABLE)\n#ADDTBL(\"game.tbl\", Tbl)\n#ACTIVETBL(Tbl)\n";

InsertPlan plan(const std::string &script, const std::string &file)
{
    return PlanInsert(Header + script, file, game(), Encoding::Utf8, tables);
}

std::string inserted(const std::string &script, std::string file)
{
    const InsertPlan result = plan(script, file);
    for (const ScriptProblem &problem : result.problems)
        ADD_FAILURE() << "line " << problem.line << ": " << problem.message;
    for (const ScriptWrite &write : result.writes)
        file.replace(write.offset, write.bytes.size(), write.bytes);
    return file;
}

// The filler EE is no key of game(), so untouched bytes stand out in a comparison and hold no end
// token by chance.
std::string bytes(std::size_t size, char fill = '\xEE')
{
    return std::string(size, fill);
}

// `file` with `bytes` laid over it at `at`.
std::string with(std::string file, std::size_t at, const std::string &bytes)
{
    // The bytes must lie wholly inside the file: replace() would make the string longer past its
    // end and throw when `at` is beyond it.
    return file.replace(at, bytes.size(), bytes);
}

} // namespace

TEST(ScriptRun, WritesThePointersOfATableAndPacksTheTexts)
{
    // A NES-like pointer table at 0: each value the text's offset plus
    // $8000. "#WRITE" before a text points at it; script line ends are
    // layout ("A", "B" on two lines are two keys, not "AB"'s one); after
    // the last text the old bytes stay.
    const std::string script = "#VAR(Ptr, CUSTOMPOINTER)\n#CREATEPTR(Ptr, \"LINEAR\", $-8000, 16)\n"
                               "#VAR(Table, POINTERTABLE)\n#PTRTBL(Table, $0, 2, Ptr)\n"
                               "#JMP($10, $1F)\n"
                               "#WRITE(Table)\nA\nB<END>\n"
                               "#WRITE(Table)\n// a comment\nAB<LINE>\nC<END>\n";
    // The offset $-8000 is subtracted, so the text at $10 gets $10 + $8000 = $8010, stored low
    // byte first as 10 80. It takes three bytes, 10 to 12, and the next text starts at $13 and
    // gets 13 80.
    EXPECT_EQ(inserted(script, bytes(0x20)),
              with(with(bytes(0x20), 0, "\x10\x80\x13\x80"), 0x10, "\x41\x42\xFF\x80\xFE\x43\xFF"));
    // The same table written as each end token ends a string.
    const std::string automatic = "#VAR(Ptr, CUSTOMPOINTER)\n#CREATEPTR(Ptr, \"LINEAR\", $-8000, 16)\n"
                                  "#VAR(Table, POINTERTABLE)\n#PTRTBL(Table, $0, 2, Ptr)\n"
                                  "#AUTOWRITE(Table, \"<END>\")\n"
                                  "#JMP($10, $1F)\nA\nB<END>AB<LINE>\nC<END>\n";
    // Here the second string starts in the middle of a line, right after <END>. It must get its
    // pointer from the end token, not from a line start.
    EXPECT_EQ(inserted(automatic, bytes(0x20)), inserted(script, bytes(0x20)));
}

TEST(ScriptRun, MapsPointersAsTheManualsExamplesDo)
{
    struct Case
    {
        const char *what;
        std::string script;
        std::size_t at;
        std::string bytes;
    };
    // Worked values: LoROM has banks of $8000 bytes seen from $8000, so $8123 is bank 1, address
    // $8123, and LOROM80 adds $80 to the bank. GB banks have $4000 bytes seen from $4000: $8123 is
    // $123 into bank 2, giving $4123. HiROM adds $C00000. A header is taken off first: $8123 -
    // $100 = $8023.
    const Case cases[] = {
        {"LoROM with a copier header: $8200 is $01:8000",
         "#HDR($200)\n#VAR(P, CUSTOMPOINTER)\n#CREATEPTR(P, \"LOROM00\", 0, 24)\n#JMP($8200)\n#WRITE(P, $0)\nA<END>\n",
         0, "\x00\x80\x01"s},
        {"the header is the one when the pointer is made",
         "#VAR(P, CUSTOMPOINTER)\n#CREATEPTR(P, \"LOROM00\", 0, 24)\n#HDR($200)\n#JMP($8200)\n#WRITE(P, $0)\nA<END>\n",
         0, "\x00\x82\x01"s},
        {"LOROM80, big-endian",
         "#VAR(P, CUSTOMPOINTER)\n#CREATEPTR(P, \"LOROM80\", 0, 32)\n#ENDIANSWAP(\"TRUE\")\n#JMP($8123)\n#WRITE(P, $0)\nA<END>\n",
         0, "\x00\x81\x81\x23"s},
        {"GB bank 2, the bank's part", "#SMA(\"GB\")\n#JMP($8123)\n#W16($4)\nA<END>\n", 4, "\x23\x41"},
        {"GB bank 2 with its bank", "#SMA(\"GB\")\n#JMP($8123)\n#W24($4)\nA<END>\n", 4, "\x23\x41\x02"},
        {"HiROM", "#SMA(\"HIROM\")\n#JMP($8123)\n#W32($4)\nA<END>\n", 4, "\x23\x81\xC0\x00"s},
        {"the default pointer takes #HDR as it is", "#SMA(\"HIROM\")\n#JMP($8123)\n#HDR($100)\n#W24($4)\nA<END>\n",
         4, "\x23\x80\xC0"s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = inserted(c.script, bytes(0x9000));
        // Looks at the pointer alone. The text at its own address is not compared here.
        EXPECT_EQ(file.substr(c.at, c.bytes.size()), c.bytes);
    }
}

TEST(ScriptRun, WritesEmbeddedPointersAndSwitchesTables)
{
    // The pointer's room kept at the start of the block, then filled in
    // when its text is placed: 04 00 points at "B".
    const std::string embedded = "#EMBTYPE(\"LINEAR\", 16, $0)\n#JMP($0, $F)\n#EMBSET(0)\nA<END>\n#EMBWRITE(0)\nB<END>\n";
    // The 16-bit pointer takes offsets 0 and 1, so A<END> lands on 2 and 3 and B on 4, the value
    // filled in afterwards.
    EXPECT_EQ(inserted(embedded, bytes(0x10)), with(bytes(0x10), 0, "\x04\x00\x41\xFF\x42\xFF"s));
    // The pointed text first, its pointer later.
    const std::string backwards = "#EMBTYPE(\"LINEAR\", 8, $-80)\n#JMP($0)\n#EMBWRITE(1)\nA<END>\n#EMBSET(1)\nB<END>\n";
    // The target is already known when the pointer's room comes: 0 + $80 = 80, one byte at offset
    // 2 between the two texts.
    EXPECT_EQ(inserted(backwards, bytes(0x10)), with(bytes(0x10), 0, "\x41\xFF\x80\x42\xFF"));
    // A second table, read beside the script, and back to the first.
    const std::string two = "#VAR(Kana, TABLE)\n#ADDTBL(\"kana.tbl\", Kana)\n#JMP($0)\nAB<END>\n"
                            "#ACTIVETBL(Kana)\nkana<end>\n#ACTIVETBL(Tbl)\nC<END>\n";
    // The table changes without a new #JMP, so the texts go on in one block. The <end> of the
    // second table is byte 00, which is why the literal needs the s suffix.
    EXPECT_EQ(inserted(two, bytes(0x10)), with(bytes(0x10), 0, "\x80\xFF\x01\x02\x00\x43\xFF"s));
}

TEST(ScriptRun, RefusesEveryStringOrPointerThatCannotGoAndWritesNothing)
{
    struct Case
    {
        const char *what;
        std::string script;
        std::size_t line;   // counted after the header's three
        // A part of the expected message, not the whole of it.
        const char *problem;
    };
    // Several cases sit just past a limit. AB<END> takes 2 of 4 bytes and ABC<END> needs 3 where 2
    // are left. Three bytes from $80FE end at $8100, one past a file of $8100 bytes. $100 is 256,
    // one more than 8 bits hold. Two bytes at $7FFF cross the LoROM bank edge at $8000.
    const Case cases[] = {
        {"a text past its bound", "#JMP($0, $3)\nAB<END>\nABC<END>\n", 3,
         "tekst potrzebuje 3 bajty, a w miejscu $00000000-$00000003 z wiersza 4 wolne: 2 bajty (brak: 1 bajt)"},
        {"a text past the file", "#JMP($80FE)\nAA<END>\n", 2, "zapis od $000080FE (3 bajty) sięga poza plik"},
        {"a pointer too big for its size", "#VAR(P, CUSTOMPOINTER)\n#CREATEPTR(P, \"LINEAR\", 0, 8)\n#JMP($100)\n#WRITE(P, 0)\nA\n",
         4, "nie mieści się w 8 bitach"},
        {"a string over a LoROM bank's edge", "#SMA(\"LOROM00\")\n#JMP($7FFF)\n#W16($0)\nAB<END>\n", 3,
         "napis $00007FFF-$00008000 przechodzi przez granicę banku mapy LOROM00"},
        {"an address LoROM has not", "#SMA(\"LOROM00\")\n#JMP($100)\n#HDR($200)\n#W24($0)\n", 4, "leży w nagłówku"},
        {"a command Atlas has but we do not", "#STRTYPE(\"PASCAL\")\n", 1, "polecenie „#STRTYPE(\"PASCAL\")” nie jest obsługiwane"},
        {"a variable never declared", "#WRITE(Nothing, $0)\n", 1, "zmienna „Nothing” nie została zadeklarowana (#VAR)"},
        {"a pointer before any #JMP", "#W16($0)\n", 1, "przed pierwszym #JMP"},
        {"text before any #JMP", "A\n", 1, "tekst przed pierwszym #JMP"},
        {"an end token the table has not", "#VAR(P, CUSTOMPOINTER)\n#CREATEPTR(P, \"LINEAR\", 0, 16)\n"
                                           "#VAR(T, POINTERTABLE)\n#PTRTBL(T, 0, 2, P)\n#AUTOWRITE(T, \"<STOP>\")\n",
         5, "„<STOP>” nie jest znacznikiem końca"},
        {"an embedded pointer of no type", "#JMP($0)\n#EMBSET(0)\n", 2, "najpierw #EMBTYPE"},
        {"a size Atlas has not", "#VAR(P, CUSTOMPOINTER)\n#CREATEPTR(P, \"LINEAR\", 0, 12)\n", 2, "rozmiar wskaźnika 12"},
        {"a map Atlas has not", "#SMA(\"LOROM\")\n", 1, "nieznany rodzaj adresów „LOROM”"},
        {"a table that cannot be read", "#VAR(X, TABLE)\n#ADDTBL(\"none.tbl\", X)\n", 2, "nie można przeczytać tablicy „none.tbl”"},
        {"a character with no entry", "#JMP($0)\nAżA\n", 2, "znak 2 („ż”) nie ma wpisu w tablicy"},
        {"wrong arguments", "#JMP(\"here\")\n", 1, "złe argumenty polecenia „#JMP(\"here\")”"},
        {"a command written wrongly", "#JMP($10\n", 1, "zły wiersz polecenia"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A string and a pointer that fit come last: they are not written
        // either.
        const InsertPlan result = plan(c.script + "#JMP($1F0)\n#W16($1F8)\nA<END>\n", bytes(0x8100));
        EXPECT_TRUE(result.writes.empty());
        ASSERT_FALSE(result.problems.empty());
        // Checks the first problem only, since one mistake may lead to others further down. The 3
        // is the number of header lines.
        EXPECT_EQ(result.problems[0].line, c.line + 3);
        EXPECT_NE(result.problems[0].message.find(c.problem), std::string::npos) << result.problems[0].message;
    }
}

TEST(ScriptRun, KeepsTheRoomRuleForAScriptOfOneStringToAJump)
{
    // A script with just its own table and #JMP rooms follows the room rule. A pointer command or
    // a second table is enough to have it run as commands, where line ends are no longer line
    // breaks.
    EXPECT_FALSE(UsesScriptCommands(Header + "#JMP($0,$3)\nA\n#JMP($4)\nB\n"));
    EXPECT_TRUE(UsesScriptCommands(Header + "#W16($0)\n"));
    EXPECT_TRUE(UsesScriptCommands(Header + "#VAR(K, TABLE)\n#ADDTBL(\"kana.tbl\", K)\n"));
    // The room rule adds the room's end token; a line's end is a line break.
    const std::string file = "\x41\x42\x43\xFF\x41\xFF"s;
    // The line end between A and B becomes FE, and the end token is added from the room. With
    // <LINE> written before it, the same line end must not give a second FE.
    EXPECT_EQ(inserted("#JMP($0,$3)\nA\nB\n", file), "\x41\xFE\x42\xFF\x41\xFF"s);
    EXPECT_EQ(inserted("#JMP($0,$3)\nA<LINE>\nB\n", file), "\x41\xFE\x42\xFF\x41\xFF"s);
    // The text has its own end token, so none is added, and the 43 FF behind it in the room stays.
    EXPECT_EQ(inserted("#JMP($0,$3)\nA{/}\n", file), "\x41\xFF\x43\xFF\x41\xFF"s);
}

namespace {

std::string pointerDump(const Codec &codec, std::string_view file, const PointerTableAt &table)
{
    std::string script;
    DumpThroughPointers(file, table, codec, Encoding::Utf8, "game.tbl", [&](std::string_view s) { script += s; });
    return script;
}

// No reader for other tables is passed, so a script given here may use only the codec's own table.
// The script is printed with a failure because it was generated and stands nowhere in the source.
std::string insertedWith(const Codec &codec, const std::string &script, std::string file)
{
    const InsertPlan result = PlanInsert(script, file, codec, Encoding::Utf8);
    for (const ScriptProblem &problem : result.problems)
        ADD_FAILURE() << "line " << problem.line << ": " << problem.message << "\n" << script;
    for (const ScriptWrite &write : result.writes)
        file.replace(write.offset, write.bytes.size(), write.bytes);
    return file;
}

} // namespace

TEST(PointerScript, DumpsWhatThePointersPointToInTheFormAtlasInserts)
{
    // Three pointers (the last two to one string) at 0, the texts from $10;
    // a string no pointer points to between them; the value is the offset
    // plus $8000.
    const std::string file = "\x10\x80\x14\x80\x14\x80\xEE\xEE\xEE\xEE\xEE\xEE\xEE\xEE\xEE\xEE"
                             "\x41\x42\xFE\xFF\x43\xFF\x41\xFF\xEE"s;
    // Three pointers from offset 0, two bytes apart, 16 bits wide. $8010 and $8014 less $8000 give
    // offsets $10 and $14.
    const PointerTableAt table{0, 3, 2, {AddressMap::Linear, 16, -0x8000, 0, false}};
    const std::string script = pointerDump(game(), file, table);
    // The block ends at $0015, the last byte of the last string pointed to, so the unreferenced
    // string at $16 is left out. Byte 41 is escaped because "AB" would go back as key 80. The two
    // pointers to $14 share one text.
    EXPECT_EQ(script, "#VAR(Table, TABLE)\n#ADDTBL(\"game.tbl\", Table)\n#ACTIVETBL(Table)\n\n"
                      "#VAR(Ptr, CUSTOMPOINTER)\n#CREATEPTR(Ptr, \"LINEAR\", $-8000, 16)\n\n"
                      "#JMP($0010,$0015)\n\n"
                      "#WRITE(Ptr,$0000)\n// $0010\n//<$41>B<LINE>\n//<END>\n<$41>B<LINE>\n<END>\n\n"
                      "#WRITE(Ptr,$0002)\n#WRITE(Ptr,$0004)\n// $0014\n//C<END>\nC<END>\n\n");
    EXPECT_EQ(insertedWith(game(), script, file), file);
    // A shorter text and a longer one after it: the second moves, its
    // pointers follow, the block's last byte is the bound.
    std::string changed = script;
    // The search matches the text and not its commented copy, which has // at the start of its
    // second line. For the other string, rfind() picks the last occurrence, and that is the text
    // again.
    changed.replace(changed.find("<$41>B<LINE>\n<END>\n\n"), 19, "A<END>\n\n");
    changed.replace(changed.rfind("C<END>"), 6, "CCC<END>");
    // A<END> now takes $10 and $11, so the second text moves to $12 and both its pointers become
    // 12 80. CCC<END> fills $12 to $15, up to the bound.
    EXPECT_EQ(insertedWith(game(), changed, file),
              "\x10\x80\x12\x80\x12\x80"s + file.substr(6, 10) + "\x41\xFF\x43\x43\x43\xFF" + file.substr(0x16));
    // Six letters and an end token need 7 bytes from $12, where 4 are left: 3 are missing.
    changed.replace(changed.rfind("CCC<END>"), 8, "CCCCCC<END>");
    const InsertPlan refused = PlanInsert(changed, file, game(), Encoding::Utf8);
    ASSERT_EQ(refused.problems.size(), 1u);
    EXPECT_NE(refused.problems[0].message.find("(brak: 3 bajty)"), std::string::npos) << refused.problems[0].message;
}

TEST(PointerScript, GivesBackTheSameBytesForEveryKindOfTable)
{
    struct Case
    {
        const char *what;
        std::initializer_list<std::string_view> keys;
    };
    const Case cases[] = {
        {"one byte, bare markers", {"41=A", "42=B", "43=C", "/FF", "*FE"}},
        {"labelled markers", {"41=A", "42=B", "/FF=[end]\\n\\n", "*FE=<br>"}},
        {"a table's \\n", {"41=A", "42=B", "FE=\\n", "FF=<p>\\n", "/00"}},
        {"control codes", {"41=A", "$F0=[wait],%2X", "$F1=[name],id,id", "/FF"}},
        {"multi-byte keys", {"41=A", "8140=AB", "8141=#", "/FFFF=<END>", "4243=//"}},
    };
    // Random bytes of a small alphabet, pointers of LoROM's 16 bits in big
    // endian with a header, into them at random (and to one string twice).
    std::string file(0x300, '\0');
    // Spreads the twelve bytes by arithmetic, so the file is the same on each run. The index stays
    // below 12 and never reaches the literal's closing zero, while the 00 in the middle is one of
    // the values.
    for (std::size_t i = 0; i < file.size(); ++i)
        file[i] = "\x41\x42\x43\xFE\xFF\xF0\xF1\x81\x40\x00\x0A\x20"[(i * 7919 + i / 3) % 12];
    const PointerFormat format{AddressMap::LoRom00, 16, 0, 0x20, true};
    // Unsorted, with $180 twice and $104 close behind $100, so that a pointer may land inside
    // another string. The lowest, $100, is where the block has to start.
    const std::size_t targets[] = {0x100, 0x180, 0x104, 0x2F0, 0x180, 0x1A3};
    for (std::size_t i = 0; i < std::size(targets); ++i)
        file.replace(0x40 + 2 * i, 2, PointerBytes(format, PointerTo(format, targets[i]).value));
    // $100 less the header of $20 is $E0, which LoROM shows at $80E0; in big endian the first
    // entry is 80 E0.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Codec codec = codecOf(c.keys);
        const std::string script = pointerDump(codec, file, {0x40, std::size(targets), 2, format});
        // Over a file whose every byte is changed: the block and the
        // pointers come back, the rest stays changed.
        std::string changed = file;
        // XOR with a value other than zero changes each byte, so the old contents cannot pass for
        // restored ones.
        for (char &byte : changed)
            byte = static_cast<char>(byte ^ 0x55);
        // The search text has 12 characters, so this is where the four hex digits of the block's
        // last address begin.
        const std::size_t jump = script.find("#JMP($0100,$") + 12;
        const std::size_t last = std::stoul(script.substr(jump, 4), nullptr, 16);
        std::string expected = changed;
        // The last address is inclusive, hence the + 1. Apart from this block, only the 12 bytes
        // of pointers at $40 are expected back.
        expected.replace(0x100, last + 1 - 0x100, file.substr(0x100, last + 1 - 0x100));
        expected.replace(0x40, 2 * std::size(targets), file.substr(0x40, 2 * std::size(targets)));
        EXPECT_EQ(insertedWith(codec, script, changed), expected);
    }
}
