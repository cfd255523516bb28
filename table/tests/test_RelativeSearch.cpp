#include "tools/RelativeSearch.h"

#include "EveryOffset.h"
#include "model/TableError.h"

#include <gtest/gtest.h>

#include <random>

using namespace table;

namespace {

std::string randomBytes(std::size_t size, unsigned seed, unsigned range = 256)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char &b : bytes)
        b = static_cast<char>(random() % range);
    return bytes;
}

// Writes an ASCII word as the game would: capitals from capitalA, small
// letters from smallA, anything else left as it was.
void plant(std::string &data, std::size_t offset, std::string_view word, std::uint8_t capitalA,
           std::uint8_t smallA)
{
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        if (c >= 'A' && c <= 'Z')
            data[offset + i] = static_cast<char>(capitalA + (c - 'A'));
        else if (c >= 'a' && c <= 'z')
            data[offset + i] = static_cast<char>(smallA + (c - 'a'));
    }
}

} // namespace

TEST(RelativeSearch, FindsAPlantedWordWithItsAlphabet)
{
    struct Case
    {
        std::string_view word;
        std::uint8_t capitalA, smallA;
        bool capitals, small;
    };
    const Case cases[] = {
        {"HELLO", 0x80, 0, true, false},
        {"tower", 0, 0x21, false, true},
        {"Hello World", 0x10, 0xA0, true, true},   // two alphabets, a space between
        {"K.O. ROUND", 0x05, 0, true, false},      // wildcards inside the run
        {"XYZ", 0xF0, 0, true, false},             // Z is past FF: the values wrap
        {"a-b-c", 0, 0x41, false, true},           // no two letters side by side
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        std::string data = randomBytes(1 << 16, 7);
        plant(data, 12345, c.word, c.capitalA, c.smallA);
        const auto hits = RelativeSearch(data, RelativeWord(c.word));
        RelativeHit want{12345, {}, {}};
        if (c.capitals)
            want.capitalA = c.capitalA;
        if (c.small)
            want.smallA = c.smallA;
        EXPECT_NE(std::find(hits.begin(), hits.end(), want), hits.end());
        EXPECT_EQ(hits, everyOffset(data, c.word));
    }
}

TEST(RelativeSearch, AgreesWithEveryOffsetOnDenseData)
{
    // Four byte values make hits frequent, overlapping and at both ends.
    const std::string data = randomBytes(4096, 3, 4);
    for (const std::string_view word : {"AB", "ABA", "ABBA", "AAAA", "ab.Ba", "A?B?A", "bAaB", "Baab"}) {
        SCOPED_TRACE(word);
        const auto hits = RelativeSearch(data, RelativeWord(word));
        EXPECT_FALSE(hits.empty());
        EXPECT_EQ(hits, everyOffset(data, word));
    }
}

TEST(RelativeSearch, EdgesOfTheData)
{
    const std::string word = "CAB";
    std::string data = "\x03\x01\x02";
    EXPECT_EQ(RelativeSearch(data, RelativeWord(word)), (std::vector<RelativeHit>{{0, 1, {}}}));
    EXPECT_TRUE(RelativeSearch("\x03\x01", RelativeWord(word)).empty());   // shorter than the word
    EXPECT_TRUE(RelativeSearch("\x03\x01\x03", RelativeWord(word)).empty());
    EXPECT_EQ(RelativeSearch(std::string(10, '\x05'), RelativeWord("AA"), 3).size(), 3u);
    // A character of several UTF-8 bytes stands for one byte of the data.
    EXPECT_EQ(RelativeSearch("\x01\x99\x02", RelativeWord("AżB")), (std::vector<RelativeHit>{{0, 1, {}}}));
}

TEST(RelativeSearch, AWordThatFitsAnywhereIsRefused)
{
    for (const std::string_view word : {"", "A", "Ab", "12", "A b", "żółw"})
        EXPECT_THROW(RelativeWord{word}, TableError) << word;
}

TEST(RelativeSearch, HitContextShowsTheLettersAndTheTable)
{
    const std::string data = "\x01\x02" "\x67\x68\x73" "\x05\x07\x61" "zz";
    const RelativeHit hit{2, 0x60, {}};   // H I T
    const std::vector<TableKey> table = {{"\x01", "["}, {"\x05", "{/}"}, {"\x61", "?"}};
    EXPECT_EQ(HitContext(data, hit, 3, table, 2, 3), "[.HIT{/}.B");   // the hit's letters win
    EXPECT_EQ(HitContext(data, hit, 3, table, 0, 0), "HIT");
    EXPECT_EQ(HitContext(data, hit, 3, table, 5, 99), "[.HIT{/}.B..");

    // A longer key still matches over the letters; a control code of one
    // byte gives way to its letter as a cell does.
    const ContextKeys longer({{"\x67\x68", "<HI>"}, {"\x73", "[c]", TableKey::Role::Control}});
    EXPECT_EQ(HitContext(data, hit, 3, longer, 0, 0), "<HI>T");
}

TEST(RelativeSearch, WritingTheAlphabetLeavesOtherTextsUnlessAsked)
{
    Grid grid;
    const auto cell = [&](int byte) -> std::string { return grid.Cells(Grid::colOf(byte), Grid::rowOf(byte)); };
    const auto set = [&](int byte, std::string_view text) { grid.setCell(Grid::colOf(byte), Grid::rowOf(byte), text); };
    set(0x41, "A");     // the same letter: no conflict
    set(0x43, "x");
    set(0x62, "{/}");
    const RelativeHit hit{0, 0x41, 0x61};
    EXPECT_EQ(AlphabetConflicts(grid, hit), (std::vector<std::uint8_t>{0x43, 0x62}));

    WriteAlphabet(grid, hit, false);
    EXPECT_EQ(cell(0x42), "B");
    EXPECT_EQ(cell(0x43), "x");
    EXPECT_EQ(cell(0x5A), "Z");
    EXPECT_EQ(cell(0x62), "{/}");
    EXPECT_EQ(cell(0x7A), "z");
    EXPECT_EQ(cell(0x7B), "");

    WriteAlphabet(grid, hit, true);
    EXPECT_EQ(cell(0x43), "C");
    EXPECT_EQ(cell(0x62), "b");

    // Values past FF wrap round to the start of the table.
    Grid wrapped;
    WriteAlphabet(wrapped, {0, 0xF0, {}}, false);
    EXPECT_EQ(wrapped.Cells(Grid::colOf(0xFF), Grid::rowOf(0xFF)), "P");
    EXPECT_EQ(wrapped.Cells(Grid::colOf(0x09), Grid::rowOf(0x09)), "Z");
}
