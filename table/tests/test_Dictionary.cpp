#include "dictionary/Dictionary.h"

#include "io/TableFile.h"

#include <gtest/gtest.h>

using namespace table;

namespace {

// One-byte keys for each character of `letters`, on their ASCII codes.
std::vector<TableKey> lettersOf(std::string_view letters)
{
    std::vector<TableKey> keys;
    for (const char c : letters)
        keys.push_back({std::string(1, c), std::string(1, c)});
    return keys;
}

std::vector<std::string> textsOf(const Dictionary &dictionary)
{
    std::vector<std::string> texts;
    for (const Proposal &proposal : dictionary.proposals)
        texts.push_back(proposal.text);
    return texts;
}

} // namespace

// "the the the": "th" and "he" come three times each, but in the same
// places; once "he" is in, "th" saves nothing and " t" saves two.
TEST(Dictionary, SavingsRecountedAsPairsAreChosen)
{
    const auto keys = lettersOf("the ");
    const std::vector<std::string> texts{"the the the"};
    const Dictionary ours = ProposeDictionary(keys, texts, {0x80, 0x81}, {.maxLength = 2, .pairsOnly = true},
                                              Encoding::Utf8);
    EXPECT_EQ(ours.proposals, (std::vector<Proposal>{{0x80, "he", 3}, {0x81, " t", 2}}));
    EXPECT_EQ(ours.bytesBefore, 11u);
    EXPECT_EQ(ours.bytesAfter, 6u);   // t he| t he| t he

    // The count alone takes both of the overlapping pairs.
    const std::vector<std::string> counted = FrequentPairs(keys, texts, 2, Encoding::Utf8);
    EXPECT_EQ(counted, (std::vector<std::string>{"he", "th"}));
    EXPECT_EQ(EncodedSize(keys, texts, counted, {0x80, 0x81}), 8u);
}

TEST(Dictionary, WordsUpToTheLengthLimit)
{
    const auto keys = lettersOf("helowrdtyu ");
    const std::vector<std::string> texts{"hello world", "hello there", "hello you"};
    struct Case
    {
        DictionaryLimits limits;
        Proposal first;
    };
    const Case cases[] = {
        {{.maxLength = 8, .pairsOnly = false}, {0x80, "hello ", 15}},   // 6 bytes to 1, three times
        {{.maxLength = 8, .pairsOnly = true}, {0x80, "he", 4}},         // "he" comes four times
    };
    for (const Case &c : cases) {
        const Dictionary dictionary = ProposeDictionary(keys, texts, {0x80}, c.limits, Encoding::Utf8);
        ASSERT_EQ(dictionary.proposals.size(), 1u);
        EXPECT_EQ(dictionary.proposals[0], c.first);
        EXPECT_EQ(dictionary.bytesBefore - dictionary.bytesAfter, c.first.saving);
    }
    // Five characters at most: "hello" or "ello ", 12 either way.
    const Dictionary five = ProposeDictionary(keys, texts, {0x80}, {.maxLength = 5, .pairsOnly = false}, Encoding::Utf8);
    ASSERT_EQ(five.proposals.size(), 1u);
    EXPECT_EQ(five.proposals[0].text.size(), 5u);
    EXPECT_EQ(five.proposals[0].saving, 12u);
}

// Nothing proposed holds or spans an end token, a line break, a control
// code with its parameter, or an escaped byte; nor a text the table's
// encoding cannot write.
TEST(Dictionary, NeverAcrossEndsLineBreaksAndControlCodes)
{
    Grid grid;
    std::string otherLines;
    BookmarkRows bookmarks;
    ReadTable("61=a\n62=b\n/FF\n*FE\n$F0=[area],%2X\n", grid, otherLines, bookmarks);
    const std::vector<TableKey> keys = TableKeys(grid, otherLines);
    const std::vector<std::string> texts{"ab{/}ab{/}", "ab\nab\n", "ab[area]<$07>ab[area]<$07>", "ab<$41>ab<$41>"};
    const Dictionary dictionary = ProposeDictionary(keys, texts, {0x80, 0x81, 0x82}, {}, Encoding::Utf8);
    EXPECT_EQ(textsOf(dictionary), std::vector<std::string>{"ab"});
    EXPECT_LT(dictionary.bytesAfter, dictionary.bytesBefore);

    const std::vector<std::string> cyrillic{"жж жж жж"};
    EXPECT_TRUE(ProposeDictionary(keys, cyrillic, {0x80}, {}, Encoding::Windows1250).proposals.empty());
    EXPECT_FALSE(ProposeDictionary(keys, cyrillic, {0x80}, {}, Encoding::Utf8).proposals.empty());
}

TEST(Dictionary, TextsOfAScriptOrOfPlainLines)
{
    EXPECT_EQ(DictionaryTexts("#JMP($0,$3)\n//ab\nab{/}\n\n#JMP($4,$7)\nc\nd\n"),
              (std::vector<std::string>{"ab{/}", "c\nd"}));
    EXPECT_EQ(DictionaryTexts("\xEF\xBB\xBFone line\r\n\r\nanother\n"),
              (std::vector<std::string>{"one line", "another"}));
}

TEST(Dictionary, FreeSlotsLeaveKeysAndTheStartsOfLongerKeys)
{
    std::vector<TableKey> keys = {{"\x80", "a"}, {"\x82\x40", "b"}, {"\x84", "{/}", TableKey::Role::End}};
    EXPECT_EQ(FreeSlots(keys, 0x80, 0x85), (std::vector<unsigned char>{0x81, 0x83, 0x85}));
    EXPECT_EQ(FreeSlots(keys).size(), 253u);
}
