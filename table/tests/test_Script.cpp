/*
 * Checks that text dumped from a game file can be put back as the same bytes, and that an insert
 * with a bad string is refused as a whole. DumpScript turns bytes into script text through a
 * Codec, ParseScript splits a script into strings and their rooms, and PlanInsert turns these into
 * a list of writes or problems. A plan changes no file by itself, so a helper lays its writes over
 * a copy. Other tests take the smaller steps alone: placing one text in a room, listing strings
 * line by line, and finding where a string ends.
 */
#include "tools/Script.h"

#include "model/TableError.h"
#include "io/TableFile.h"

#include "TablesInText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

using namespace table;
using namespace std::string_literals;

namespace {

// One codec shared by the tests and built on the first call. 8140 is a two-byte key, /FF ends a
// string and *FE is a line break; a dumped script shows these two as <END> and <LINE>.
const Codec &sample()
{
    static const Codec codec = codecOf({"41=A", "42=B", "43=C", "20= ", "8140=AB!", "/FF", "*FE"});
    return codec;
}

// The default end of -1 turns into the largest size_t, so a call without a range runs to the end
// of the file. The callback may get the script in pieces, which are joined in the order they come.
std::string dump(const Codec &codec, std::string_view file, std::size_t offset = 0, std::size_t end = -1)
{
    std::string script;
    DumpScript(file, offset, end, codec, Encoding::Utf8, "game.tbl", [&](std::string_view s) { script += s; });
    return script;
}

// Works on its own copy of the file. Each write replaces as many bytes as it brings, so the bytes
// behind it do not move and the offsets of the other writes stay right.
std::string inserted(const Codec &codec, std::string_view script, std::string file)
{
    const InsertPlan plan = PlanInsert(script, file, codec, Encoding::Utf8);
    for (const ScriptProblem &problem : plan.problems)
        ADD_FAILURE() << "line " << problem.line << ": " << problem.message;
    for (const ScriptWrite &write : plan.writes)
        file.replace(write.offset, write.bytes.size(), write.bytes);
    return file;
}

// The lines a dump must begin with, down to the blank one. The table's name has to be the one
// dump() passes in, or the exact comparisons below fail.
constexpr std::string_view Header = "#VAR(Table, TABLE)\n#ADDTBL(\"game.tbl\", Table)\n#ACTIVETBL(Table)\n\n";

} // namespace

TEST(Script, DumpsEachStringUnderItsRoomWithTheTextAsAComment)
{
    // "AB C", line break, "BA", end; an unmapped byte; "A", end; "CC" cut by the range.
    const std::string file = "\x41\x42\x20\x43\xFE\x42\x41\xFF\x07\x41\xFF\x43\x43\x43";
    // The end of the range is exclusive, but the last address of a room is inclusive: end 13
    // closes the last room at $000C and leaves out the C at offset 13. Byte 07 has no key and
    // comes out as <$07>.
    EXPECT_EQ(dump(sample(), file, 0, 13), std::string(Header) +
              "#JMP($0000,$0007)\n//AB C<LINE>\n//BA<END>\nAB C<LINE>\nBA<END>\n\n"
              "#JMP($0008,$000A)\n//<$07>A<END>\n<$07>A<END>\n\n"
              "#JMP($000B,$000C)\n//CC\nCC\n\n");
    // A range may start inside a string: offset 9 is the A after byte 07 and offset 10 its end
    // token. An empty range still gives the header lines.
    EXPECT_EQ(dump(sample(), file, 9, 11), std::string(Header) + "#JMP($0009,$000A)\n//A<END>\nA<END>\n\n");
    EXPECT_EQ(dump(sample(), file, 5, 5), Header);
}

TEST(Script, DumpsATranslatedFileInTheRoomsOfItsOriginal)
{
    // "ABC{/}" became "C{/}" and kept its last two bytes; "AB{/}" is as it was.
    const std::string original = "\x41\x42\x43\xFF\x41\x42\xFF"s;
    // The first string now ends at offset 1, and the 43 FF at offsets 2 and 3 is left over. Cut by
    // its own end tokens, this file would show the leftover as a string, so the rooms come from
    // the original: 0 to 3 and 4 to 6.
    const std::string translated = "\x43\xFF\x43\xFF\x41\x42\xFF"s;
    std::string script;
    DumpScriptInRooms(translated, original, 0, -1, sample(), Encoding::Utf8, "game.tbl",
                      [&](std::string_view s) { script += s; });
    EXPECT_EQ(script, std::string(Header) + "#JMP($0000,$0003)\n//C<END>\nC<END>\n\n"
                                            "#JMP($0004,$0006)\n//AB<END>\nAB<END>\n\n");
    // The text of the first room needs just 43 FF. The leftover bytes at offsets 2 and 3 have to
    // survive the insert for the file to come back equal.
    EXPECT_EQ(inserted(sample(), script, translated), translated);
    // The room is the original's: a longer revision goes in.
    EXPECT_EQ(inserted(sample(), "#JMP($0000,$0003)\nCCC\n", translated), "\x43\x43\x43\xFF\x41\x42\xFF"s);
}

TEST(Script, WritesAsBytesWhatWouldNotComeBackFromItsText)
{
    // Each case: keys, the bytes of one string, the text the dump gives it.
    struct Case
    {
        const char *what;
        // Refers to an array that lives as long as the Case it was written in, so the list must
        // not be kept beyond the cases array.
        std::initializer_list<std::string_view> keys;
        std::string bytes;
        std::string text;
    };
    // A byte is written as <$XX> where its plain text would be read as something else. With AB on
    // key 43, the bytes 41 42 written as "AB" would go back as the one byte 43; escaping 41 is
    // enough, and B stays a letter. For a line that would open as a command or a comment, escaping
    // its first byte makes it start with < instead.
    const Case cases[] = {
        {"one text on two keys: the higher one", {"41=A", "61=A"}, "\x61\x41", "<$61>A"},
        {"texts that run into a longer one", {"41=A", "42=B", "43=AB"}, "\x41\x42\x43", "<$41>BAB"},
        {"a line that would be a command", {"23=#", "41=A", "FE={*}"}, "\x41\xFE\x23\x41", "A<LINE>\n<$23>A"},
        {"...after blanks", {"23=#", "20= ", "*FE"}, "\xFE\x20\x23", "<LINE>\n<$20>#"},
        {"a line of blanks alone", {"20= ", "41=A", "*FE"}, "\x41\xFE\x20\x20", "A<LINE>\n<$20> "},
        {"a line that would be a comment", {"2F=/", "41=A"}, "\x2F\x2F\x41", "<$2F>/A"},
        {"a comment in one key", {"01=//", "41=A"}, "\x41\x01", "A//"},
        {"line breaks at the very end", {"41=A", "FE={*}"}, "\x41\xFE\xFE", "A<LINE>\n<LINE>\n"},
        {"line breaks first", {"41=A", "FE={*}"}, "\xFE\xFE\x41", "<LINE>\n<LINE>\nA"},
        {"a labelled line break", {"41=A", "*FE=<br>"}, "\x41\xFE\x41", "A<br>\nA"},
        {"a table's \\n in an entry", {"41=A", "FE=<p>\\n"}, "\x41\xFE\x41", "A<p>\\n\nA"},
        {"...and alone", {"41=A", "0A=\\n"}, "\x0A\x0A\x41", "\\n\n\\n\nA"},
        {"two keys that spell \\n", {"5C=\\", "6E=n"}, "\x5C\x6E", "<$5C>n"},
        {"an escape's text in the table", {"41=<$42>", "42=B"}, "\x42\x41", "B<$42>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Codec codec(codecOf(c.keys));
        const std::string script = dump(codec, c.bytes);
        const ParsedScript parsed = ParseScript(script);
        // Stops the test when the dump was not read as exactly one string, since the next line
        // takes strings[0].
        ASSERT_EQ(parsed.strings.size(), 1u) << script;
        EXPECT_EQ(parsed.strings[0].text, c.text) << script;
        // The target file is all zeros and no case has a zero byte, so the bytes compared here
        // must have been written from the script.
        EXPECT_EQ(inserted(codec, script, std::string(c.bytes.size(), '\0')), c.bytes);
    }
    // A long string with many such pieces, some of them where the dump's
    // windows over a long string meet.
    const Codec ambiguous(codecOf({"41=A", "61=A", "42=B", "43=AB", "44=BA"}));
    // The standard fixes the numbers mt19937 gives for a seed, so a failure can be repeated.
    // Taking the remainder directly keeps it so; the library's distributions may differ between
    // platforms.
    std::mt19937 random(7);
    std::string bytes;
    for (int i = 0; i < 5000; ++i)
        bytes += "\x41\x61\x42\x43\x44"[random() % 5];
    EXPECT_EQ(inserted(ambiguous, dump(ambiguous, bytes), std::string(bytes.size(), '\0')), bytes);
    // A CR, which no line of a table file can hold, but a table made
    // otherwise can.
    const Codec cr(std::vector<TableKey>{{"\x0D", "\r"}, {"A", "A"}});
    const std::string script = dump(cr, "A\rA");
    EXPECT_EQ(ParseScript(script).strings.at(0).text, "A<$0D>A");
    EXPECT_EQ(inserted(cr, script, "xxx"), "A\rA");
}

TEST(Script, RefusesBytesThatNoTextOfTheTableGivesBack)
{
    // "<$42>" is the text of 41, so byte 42 has no way back.
    const Codec codec(codecOf({"41=<$42>"}));
    // Byte 42 has no key, so the dump could only show it as <$42>, and that text would go back as
    // byte 41. An exception takes the place of a script that would change the byte unnoticed.
    EXPECT_THROW(dump(codec, "\x42"), TableError);
}

TEST(Script, ReadsStringsCommentsAndAtlasTableLines)
{
    // Mixes what a script made by hand may hold: a byte order mark, CRLF beside LF, a comment
    // after a command, #jmp in small letters, decimal and $ hexadecimal addresses, and a last line
    // without a line feed.
    const std::string script = "\xEF\xBB\xBF// made by hand\r\n"
                               "#VAR(Table, TABLE)\n#ADDTBL(\"x.tbl\", Table)\n#ACTIVETBL(Table)\n"
                               "\n"
                               "#JMP($1F00,$1F1F)  // the first\n"
                               "//Old\n"
                               "\n"
                               "Hello\r\n"
                               "//a note between lines\n"
                               "World\n"
                               "\n\n"
                               "#jmp(16)\n"
                               "#JMP($20)\n"
                               "End";
    const ParsedScript parsed = ParseScript(script);
    EXPECT_TRUE(parsed.problems.empty());
    ASSERT_EQ(parsed.strings.size(), 3u);
    EXPECT_EQ(parsed.strings[0].line, 6u);
    EXPECT_EQ(parsed.strings[0].textLine, 8u);
    EXPECT_EQ(parsed.strings[0].start, 0x1F00u);
    EXPECT_EQ(parsed.strings[0].last, 0x1F1Fu);
    // Empty lines are line breaks, but for the one that ends the string's lines.
    EXPECT_EQ(parsed.strings[0].text, "\nHello\nWorld\n");
    EXPECT_EQ(parsed.strings[1].start, 16u);
    // An address alone leaves the last address unset, and a #JMP with no lines under it gives an
    // empty text. Neither is a problem.
    EXPECT_FALSE(parsed.strings[1].last);
    EXPECT_EQ(parsed.strings[1].text, "");
    EXPECT_EQ(parsed.strings[2].text, "End");
}

TEST(Script, ReportsLinesItCannotRead)
{
    const ParsedScript parsed = ParseScript("Stray\nMore\n#JMP($10\n#JMP($10,$1G)\n#JMP($10) x\n#W16($10)\n#JMP(1)\nA\n");
    std::vector<std::size_t> lines;
    for (const ScriptProblem &problem : parsed.problems)
        lines.push_back(problem.line);
    EXPECT_EQ(lines, (std::vector<std::size_t>{1, 3, 4, 5, 6}));
    EXPECT_NE(parsed.problems[0].message.find("przed pierwszym #JMP"), std::string::npos);
    EXPECT_NE(parsed.problems[4].message.find("#W16"), std::string::npos);
    ASSERT_EQ(parsed.strings.size(), 1u);
    EXPECT_EQ(parsed.strings[0].text, "A");
}

TEST(Script, PlacesATextUnderTheRoomRule)
{
    // The room holds "AB" and its end token, then one byte more.
    const std::string room = "\x41\x42\xFF\x43";
    struct Case
    {
        const char *text;
        std::string bytes;
        // Bytes of the text together with its end token, counted in full even when the room has
        // fewer.
        std::size_t needed;
    };
    const Case cases[] = {
        {"C", "\x43\xFF", 2},                    // shorter: the end token follows
        {"C{/}", "\x43\xFF", 2},                 // ...unless the text ends with one
        {"", "\xFF", 1},
        {"CCC", "\x43\x43\x43\xFF", 4},          // fills the room with its end token
        {"CCCC", "\x43\x43\x43\x43\xFF", 5},     // fills it alone: its end token has no room
        {"CCCCC", "\x43\x43\x43\x43\x43\xFF", 6},    // longer: refused
        {"CCCC{/}", "\x43\x43\x43\x43\xFF", 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Placement placement = PlaceText(sample(), c.text, Encoding::Utf8, room);
        EXPECT_EQ(placement.bytes, c.bytes);
        EXPECT_EQ(placement.needed, c.needed);
        // 4 is the size of the room. CCC and its end token take all of it; CCCC needs 5, so it
        // does not fit although its letters alone would.
        EXPECT_EQ(placement.fits(), c.needed <= 4);
    }
    // A room without an end token takes none; a multi-byte key ends a string too.
    EXPECT_EQ(PlaceText(sample(), "A", Encoding::Utf8, "\x41\x42\x43").bytes, "\x41");
    // An end key may have two bytes, so AAAA needs 4 + 2 = 6 bytes where the room has 5. The s
    // suffix on the rooms keeps their zero bytes; a plain literal would be cut at the first one.
    const Codec twoByteEnd(codecOf({"41=A", "0000={/}"}));
    EXPECT_EQ(PlaceText(twoByteEnd, "A", Encoding::Utf8, "\x41\x41\x41\x00\x00"s).bytes, "\x41\x00\x00"s);
    EXPECT_FALSE(PlaceText(twoByteEnd, "AAAA", Encoding::Utf8, "\x41\x41\x41\x00\x00"s).fits());
    const Placement unmapped = PlaceText(sample(), "AżB", Encoding::Utf8, room);
    EXPECT_FALSE(unmapped.fits());
    // The size is not what fails here, as A, B and an end token would take 3 of the 4 bytes. The
    // character is reported whole, though it is two bytes in UTF-8.
    ASSERT_EQ(unmapped.unmapped.size(), 1u);
    EXPECT_EQ(unmapped.unmapped[0].text, "ż");
}

TEST(Script, InsertsEachStringInItsRoomAndKeepsTheRest)
{
    const std::string file = "\x41\x42\xFF\x43\x43\x43\xFF\x41\xFF";
    const std::string script = "#JMP($0,$3)\nB\nA\n#JMP($7)\nB{/}\n";   // "B", line break, "A"
    // The first text fills its room 0 to 3 as 42 FE 41 FF, the end token being added; the second
    // brings its own at offset 8. In the next check the shorter text puts 41 FF at offsets 4 and
    // 5, and the old end token at 6 stays.
    EXPECT_EQ(inserted(sample(), script, file), "\x42\xFE\x41\xFF\x43\x43\xFF\x42\xFF");
    EXPECT_EQ(inserted(sample(), "#JMP($4)\nA\n", file), "\x41\x42\xFF\x43\x41\xFF\xFF\x41\xFF");
}

TEST(Script, RefusesTheWholeInsertForAnyStringThatDoesNotGo)
{
    const std::string file = "\x41\x42\xFF\x43\x43\x43\xFF\x41\xFF";
    const std::string script = "#JMP($0,$2)\nAB\nCAż\n"      // line 3, character 3
                               "#JMP($3,$6)\nABCAB\n"          // 5 bytes in 4
                               "#JMP($8,$9)\nA\n"              // past the end
                               "#JMP($6,$5)\nA\n"              // ends before it starts
                               "#JMP($9)\nA\n"
                               "#JMP($1,$3)\nB\n"              // over the first two
                               "#JMP($7,$7)\nA\n";             // fits: still not written
    const InsertPlan plan = PlanInsert(script, file, sample(), Encoding::Utf8);
    EXPECT_TRUE(plan.writes.empty());
    const std::vector<ScriptProblem> expected = {
        {3, "znak 3 („ż”) nie ma wpisu w tablicy"},
        {5, "tekst potrzebuje 6 bajtów (w tym znacznik końca: 1 bajt), a miejsce $00000003-$00000006 ma 4 bajty"},
        {6, "miejsce $00000008-$00000009 sięga poza plik (plik ma 9 bajtów)"},
        {8, "koniec miejsca $00000005 leży przed jego początkiem $00000006"},
        {10, "adres $00000009 leży poza plikiem (plik ma 9 bajtów)"},
        {12, "miejsce $00000001-$00000003 zachodzi na miejsce z wiersza 1 ($00000000-$00000002)"},
        {12, "miejsce $00000001-$00000003 zachodzi na miejsce z wiersza 4 ($00000003-$00000006)"},
    };
    EXPECT_EQ(plan.problems, expected);
}

TEST(Script, RefusesAChangedStringThatWouldReadBackAsAnotherText)
{
    // 81 40 reads as one key: "X@" written in a room would come back as "AB!".
    const Codec codec(codecOf({"81=X", "40=@", "8140=AB!", "41=A"}));
    // X and @ encode to 81 40, which fits the two bytes, so size is no reason to refuse. Decoding
    // takes the longer key 8140 first and would give AB!.
    const InsertPlan changed = PlanInsert("#JMP($0,$1)\nX@\n", "\x41\x41", codec, Encoding::Utf8);
    EXPECT_EQ(changed.problems, (std::vector<ScriptProblem>{{2, "bajty tekstu odczytane z powrotem dałyby inny tekst: „AB!”"}}));
    EXPECT_TRUE(changed.writes.empty());
    // The file's own bytes already: nothing changes, nothing is refused.
    EXPECT_TRUE(PlanInsert("#JMP($0,$1)\nX@\n", "\x81\x40", codec, Encoding::Utf8).problems.empty());
}

TEST(Script, ADumpInsertedUnchangedGivesTheSameBytesWithTheCorpusTables)
{
    std::mt19937 random(22);
    std::string file(1 << 14, '\0');
    // About a quarter of the bytes may have any value; the others lie from 20 to 7F, where ASCII
    // text is found.
    for (char &byte : file)
        byte = static_cast<char>(random() % 4 == 0 ? random() % 256 : 0x20 + random() % 0x60);
    for (const auto &entry : std::filesystem::directory_iterator(MORVANE_CORPUS_DIR)) {
        if (entry.path().extension() != ".tbl")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        Grid grid;
        std::string otherLines;
        BookmarkRows bookmarks;
        FileLayout layout;
        // The encoding comes from the loaded table file, and the dump and the insert below must
        // use the same one for the text to mean the same.
        LoadTable(entry.path().string(), grid, otherLines, bookmarks, &layout);
        const Codec codec(TableKeys(grid, otherLines));
        std::string script;
        // Leaves out the first 3 and the last 5 bytes, so the range may start and end inside a
        // string. The comparison at the end covers the same size - 8 bytes.
        DumpScript(file, 3, file.size() - 5, codec, layout.encoding(), "t.tbl",
                   [&](std::string_view s) { script += s; });
        const InsertPlan plan = PlanInsert(script, file, codec, layout.encoding());
        // The message is evaluated only when the check fails, which is when problems[0] exists.
        EXPECT_TRUE(plan.problems.empty()) << plan.problems[0].line << ": " << plan.problems[0].message;
        // The writes go over filler and not over the file, so a byte the plan left out shows as
        // 99. This also needs writes for strings whose bytes are already in the file.
        std::string back(file.size(), '\x99');
        for (const ScriptWrite &write : plan.writes)
            back.replace(write.offset, write.bytes.size(), write.bytes);
        EXPECT_EQ(back.substr(3, file.size() - 8), file.substr(3, file.size() - 8));
    }
}

TEST(Script, GivesEachStringALineOfItsOwn)
{
    EXPECT_EQ(StringsText(sample(), ""), "");
    // The literal is split because a hex escape takes all hex digits that follow: "\xFFC" would be
    // one escape. Two end tokens in a row give an empty string its own line, and the last string,
    // which has no end token, gets no line break.
    EXPECT_EQ(StringsText(sample(), "AB\xFF" "C\xFF\xFF" "BA"), "AB{/}\nC{/}\n{/}\nBA");
    // A labelled end marker ends its string with the label alone.
    EXPECT_EQ(StringsText(codecOf({"41=A", "/FF=<end>"}), "A\xFF" "A"), "A<end>\nA");
}

TEST(StringLength, EndsWhereDecodingEnds)
{
    // Random tables of one- and two-byte keys, end keys and control codes
    // with parameters, over random bytes of a small alphabet.
    std::mt19937 random(7);
    // Six byte values make keys meet the data often, and let keys repeat or begin with one
    // another.
    const auto byte = [&] { return static_cast<char>(random() % 6); };
    for (int round = 0; round < 300; ++round) {
        std::vector<TableKey> keys;
        for (int n = int(random() % 8); n > 0; --n) {
            TableKey key;
            key.bytes = std::string(1, byte()) + (random() % 3 == 0 ? std::string(1, byte()) : "");
            key.text = "t" + std::to_string(n);
            // A key is an end key in 1 of 4 cases, a control code in 3 of 16 and plain text in the
            // rest.
            key.role = random() % 4 == 0 ? TableKey::Role::End
                       : random() % 4 == 0 ? TableKey::Role::Control
                                           : TableKey::Role::Text;
            key.parameters = key.role == TableKey::Role::Control ? random() % 3 : 0;
            keys.push_back(key);
        }
        const Codec codec(keys);
        std::string bytes;
        for (int n = int(random() % 20); n > 0; --n)
            bytes += byte();
        SCOPED_TRACE(round);
        // StringLength must agree with a full decode for empty input, an empty table, and a
        // control code whose parameters run past the end of the bytes.
        EXPECT_EQ(StringLength(codec, bytes), codec.decode(bytes).consumed);
    }
}
