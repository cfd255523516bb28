#include "codec/ShortestEncoding.h"

#include "TablesInText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

using namespace table;
using namespace std::string_literals;

namespace {

Codec codecOf(std::vector<TableKey> list, EncodingWay way)
{
    Codec codec(std::move(list));
    codec.setEncodingWay(way);
    return codec;
}

} // namespace

TEST(ShortestEncoding, FewestBytesWorkedOutByHand)
{
    using enum EncodingWay;
    const std::vector<TableKey> letters = keys({"74=t", "68=h", "65=e", "72=r", "20= "});
    struct Case
    {
        const char *what;
        std::vector<TableKey> extra;
        std::string text;
        EncodingWay way;
        std::string bytes;
    };
    const Case cases[] = {
        // Greedy takes "the", then needs "r" and "e"; "th" + "ere" is shorter.
        {"the+r+e against th+ere", keys({"80=the", "82=th", "83=ere"}), "there", Shortest, "\x82\x83"s},
        {"...the greedy way kept", keys({"80=the", "82=th", "83=ere"}), "there", Greedy, "\x80\x72\x65"s},
        // As short either way: the longer text first, as greedy encoding takes it.
        {"a tie goes the greedy way", keys({"80=the", "81=re", "82=th", "83=ere"}), "there", Shortest, "\x80\x81"s},
        // One text on two keys: the lowest, a one-byte key before a two-byte one.
        {"the lowest key of a text", keys({"90=th", "8001=ere", "82=th", "83=ere"}), "there", Shortest,
         "\x82\x83"s},
        {"a two-byte key costs two", keys({"80=the", "82=th", "8301=ere"}), "there", Shortest, "\x80\x72\x65"s},
        // Words over pairs, across a space.
        {"words and pairs", keys({"80=th", "81=he", "82=e ", "83= t", "84=there"}), "there the", Shortest,
         "\x84\x83\x81"s},
        // An escape is a byte of its own, and "{/}" the end key, where they save.
        {"an escape and an end", keys({"FF={/}", "85=<$4", "86=1>"}), "t<$41>{/}", Shortest, "\x74\x41\xFF"s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TableKey> list = letters;
        list.insert(list.end(), c.extra.begin(), c.extra.end());
        const Encoded encoded = codecOf(list, c.way).encode(c.text, Encoding::Utf8);
        EXPECT_TRUE(encoded.ok());
        EXPECT_EQ(encoded.bytes, c.bytes);
    }
}

TEST(ShortestEncoding, ControlCodesAndLabelsAsGreedyEncodingReadsThem)
{
    const Codec codec = tableOf("41=A\n42=B\n/FF=<END>\n/FC=[end]\\n\\n\n$F0=[area],%2X\n80=A[area]\n");
    struct Case
    {
        std::string text;
        std::string bytes;
    };
    const Case cases[] = {
        {"[area]<$07>A", "\xF0\x07\x41"s},    // the parameter follows its code
        {"A[area]<$07>", "\x80\x07"s},        // the entry, and "<$07>" a byte of its own
        {"[area]<$07>[area]<$08>", "\xF0\x07\xF0\x08"s},
        {"A[end]B", "\x41\xFC\x42"s},         // a label typed without its line breaks
        {"A{/}", "\x41\xFC"s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Encoded encoded = codec.encode(c.text, Encoding::Utf8);
        EXPECT_TRUE(encoded.ok());
        EXPECT_EQ(encoded.bytes, c.bytes);
    }
}

TEST(ShortestEncoding, FallsBackToGreedyWhereTheShortestFails)
{
    // "x" + "yz" is shortest, but 01 02 reads back as the key 0102: greedy
    // "xy" + "z" comes back.
    const auto list = keys({"01=x", "02=yz", "0102=q", "03=xy", "0405=z"});
    const Encoded roundabout = codecOf(list, EncodingWay::Shortest).encode("xyz", Encoding::Utf8);
    EXPECT_TRUE(roundabout.ok());
    EXPECT_EQ(roundabout.bytes, "\x03\x04\x05"s);

    // Greedy takes "ab" and finds no "c"; the shortest goes round by "a" + "bc".
    const auto around = keys({"61=a", "01=ab", "02=bc"});
    EXPECT_FALSE(codecOf(around, EncodingWay::Greedy).encode("abc", Encoding::Utf8).ok());
    EXPECT_EQ(codecOf(around, EncodingWay::Shortest).encode("abc", Encoding::Utf8).bytes, "\x61\x02"s);

    // No way at all: reported as greedy encoding reports it.
    const Encoded missing = codecOf(around, EncodingWay::Shortest).encode("abzc", Encoding::Utf8);
    EXPECT_EQ(missing.unmapped, (std::vector<UnmappedCharacter>{{2, 2, "z"}, {3, 3, "c"}}));

    // Both fail to come back: the greedy result, with what it reads as.
    const Encoded twice = codecOf(keys({"41=A", "42=B", "4142=C"}), EncodingWay::Shortest).encode("AB", Encoding::Utf8);
    EXPECT_EQ(twice.decodedBack, "C");
}

// Random tables of plain texts over a few letters, and texts made of them:
// every encoding that greedy encoding finds, the shortest finds no longer;
// what the shortest gives reads back as the text; and where every way of
// writing the text with the fewest bytes reads back (all ways of a short
// text tried), the shortest has that many.
TEST(ShortestEncoding, NeverLongerThanGreedyAndAlwaysComesBack)
{
    std::mt19937 random(35);
    const std::string_view texts[] = {"a", "b", "c", "ab", "ba", "bc", "abc", "cab", "aa", "bca"};
    const std::string_view bytes[] = {"\x01", "\x02", "\x03", "\x04", "\x05", "\x06"};
    int shorter = 0;
    for (int round = 0; round < 1500; ++round) {
        std::vector<TableKey> list(1 + random() % 8);
        for (TableKey &key : list) {
            for (std::size_t n = 1 + random() % 2; n > 0; --n)
                key.bytes += bytes[random() % std::size(bytes)];
            key.text = texts[random() % std::size(texts)];
        }
        const Codec shortest = codecOf(list, EncodingWay::Shortest), greedy = codecOf(list, EncodingWay::Greedy);
        const std::vector<TableKey> inForce = shortest.keys();
        SCOPED_TRACE(testing::PrintToString(inForce));
        for (int sample = 0; sample < 6; ++sample) {
            std::string text;
            for (std::size_t n = random() % 6; n > 0; --n)
                text += texts[random() % 3];
            SCOPED_TRACE(text);
            const Encoded s = shortest.encode(text, Encoding::Utf8), g = greedy.encode(text, Encoding::Utf8);
            if (g.ok()) {
                ASSERT_TRUE(s.ok());
                ASSERT_LE(s.bytes.size(), g.bytes.size());
                shorter += s.bytes.size() < g.bytes.size();
            }
            if (s.ok()) {
                ASSERT_EQ(shortest.decode(s.bytes, Continuing).text, text);
            }
            // Every way of writing the text with the keys in force.
            std::size_t fewest = SIZE_MAX;
            bool allComeBack = true;
            const std::function<void(std::size_t, std::string)> ways = [&](std::size_t at, std::string written) {
                if (at < text.size()) {
                    for (const TableKey &key : inForce)
                        if (std::string_view(text).substr(at).starts_with(key.text))
                            ways(at + key.text.size(), written + key.bytes);
                    return;
                }
                const bool back = shortest.decode(written, Continuing).text == text;
                if (written.size() < fewest)
                    allComeBack = back;
                else if (written.size() == fewest)
                    allComeBack = allComeBack && back;
                fewest = std::min(fewest, written.size());
            };
            ways(0, "");
            if (fewest != SIZE_MAX && allComeBack) {
                ASSERT_EQ(s.bytes.size(), fewest);
            }
        }
    }
    EXPECT_GT(shorter, 0);   // the tables were rich enough to tell the two apart
}

// Bytes said to come back from their decoded text must come back; where
// another way could be taken, nothing is said.
TEST(ShortestEncoding, BytesSureToComeBack)
{
    struct Case
    {
        const char *what;
        std::vector<TableKey> keys;
        std::string bytes;
        bool sure;
    };
    const Case cases[] = {
        {"a character each", keys({"41=A", "42=B", "8001=C"}), "\x41\x80\x01\x42"s, true},
        {"a byte no key reads", keys({"41=A"}), "\x41\x90"s, true},
        {"a text that starts a longer one", keys({"41=A", "42=B", "80=AB"}), "\x41\x42"s, false},
        {"a shorter way round", keys({"74=t", "68=h", "65=e", "72=r", "80=the", "82=th", "83=ere"}),
         "\x80\x72\x65"s, false},
        {"texts that read as an escape", keys({"3C=<", "24=$", "34=4", "31=1", "3E=>"}), "<$41>"s, false},
        {"a text on two keys, the higher", keys({"41=A", "90=A", "42=B"}), "\x90\x42"s, false},
        {"a byte no key reads, then bytes of a key", keys({"41=A", "9041=B"}), "\x90\x90\x41"s, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Codec codec(c.keys);
        const std::string text = codec.decode(c.bytes, Continuing).text;
        EXPECT_EQ(codec.encodesBackSurely(c.bytes, text), c.sure);
        if (c.sure) {
            EXPECT_EQ(EncodeShortestByPath(codec, text, Encoding::Utf8).bytes, c.bytes);
            EXPECT_EQ(codec.encodeGreedy(text, Encoding::Utf8).bytes, c.bytes);
        }
    }
}

// Random tables with escapes, ends, labels and control codes: the shortcut
// of greedy steps that were the only ones gives what the path over every
// place gives, and bytes said to come back from their text do.
TEST(ShortestEncoding, ShortcutAgreesWithThePathOverEveryPlace)
{
    std::mt19937 random(34);
    const std::string_view texts[] = {"a", "b", "c", "ab", "bc", "<", "$", "{/}", "{", "a\\n", "[x]", "<$4"};
    const std::string_view pieces[] = {"a", "b", "c", "<$41>", "{/}", "[x]", "\n", "<", "$", "4", "1>"};
    int shortcuts = 0, sure = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string table;
        for (int n = 2 + int(random() % 8); n > 0; --n) {
            const unsigned byte = 0x41 + random() % 6;
            char line[64];
            const std::string text(texts[random() % std::size(texts)]);
            switch (random() % 8) {
            case 0:
                std::snprintf(line, sizeof line, "/%02X=[e]\\n\n", byte);
                break;
            case 1:
                std::snprintf(line, sizeof line, "$%02X=[x],%%2X\n", byte);
                break;
            case 2:
            case 3:
            case 4:
                std::snprintf(line, sizeof line, "%02X%02X=%s\n", byte, 0x41 + unsigned(random() % 3), text.c_str());
                break;
            default:
                std::snprintf(line, sizeof line, "%02X=%s\n", byte, text.c_str());
            }
            table += line;
        }
        const Codec codec = tableOf(table);
        SCOPED_TRACE(table);
        for (int sample = 0; sample < 6; ++sample) {
            std::string text, bytes;
            // Long enough for a doubtful place or two among many sure ones.
            for (std::size_t n = random() % 40; n > 0; --n)
                text += pieces[random() % 4 == 0 ? random() % std::size(pieces) : random() % 3];
            for (std::size_t n = random() % 7; n > 0; --n)
                bytes += static_cast<char>(0x40 + random() % 8);
            SCOPED_TRACE(text);
            shortcuts += codec.onlyStep(text).kind != Codec::OnlyStep::None;
            const Encoded fast = EncodeShortest(codec, text, Encoding::Utf8);
            const Encoded slow = EncodeShortestByPath(codec, text, Encoding::Utf8);
            ASSERT_EQ(fast.bytes, slow.bytes);
            ASSERT_EQ(fast.unmapped, slow.unmapped);
            ASSERT_EQ(fast.decodedBack, slow.decodedBack);
            const std::string decoded = codec.decode(bytes, Continuing).text;
            if (codec.encodesBackSurely(bytes, decoded)) {
                ++sure;
                ASSERT_EQ(EncodeShortestByPath(codec, decoded, Encoding::Utf8).bytes, bytes);
                ASSERT_EQ(codec.encodeGreedy(decoded, Encoding::Utf8).bytes, bytes);
            }
        }
    }
    // Both ways were taken often enough to mean something.
    EXPECT_GT(shortcuts, 1000);
    EXPECT_GT(sure, 1000);
}
