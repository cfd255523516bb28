#include "codec/Codec.h"

#include "model/Grid.h"
#include "io/TableFile.h"

#include "TablesInText.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <tuple>

using namespace table;
using namespace std::string_literals;

namespace {

const Codec &sample()
{
    static const Codec codec(keys({"41=A", "42=B", "43=C", "20= ", "4142=AB!", "414243=ABC!",
                                   "81=x", "8140=\xE3\x81\x82", "FF={/}", "FE={*}", "00={/}"}));
    return codec;
}

} // namespace

TEST(Codec, DecodesWithTheLongestKeyThatFits)
{
    struct Case
    {
        std::string bytes;
        std::string text;
        std::size_t consumed;
        bool ended;
    };
    const Case cases[] = {
        {"\x41\x42\x43", "ABC!", 3, false},                 // three keys overlap: longest
        {"\x41\x42\x42", "AB!B", 3, false},
        {"\x41\x42", "AB!", 2, false},                      // the three-byte key runs past the end
        {"\x41", "A", 1, false},
        {"\x81\x40\x81\x41", "\xE3\x81\x82xA", 4, false},   // multi-byte and its own first byte
        {"\x81", "x", 1, false},
        {"\x41\xFF\x42", "A", 2, true},                     // the end marker ends the string
        {"\x41\x00\x42"s, "A", 2, true},
        {"\x41\xFE\x42", "A\nB", 3, false},                 // line break
        {"\x41\x07\x42\x99", "A<$07>B<$99>", 4, false},     // unmapped bytes go on
        {"\x81\xFF", "x", 2, true},                         // an end byte after a lead byte
        {"", "", 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const Decoded decoded = sample().decode(c.bytes);
        EXPECT_EQ(decoded.text, c.text);
        EXPECT_EQ(decoded.consumed, c.consumed);
        EXPECT_EQ(decoded.ended, c.ended);
    }
    EXPECT_EQ(sample().decode("\x41\x07\x42\x99").unmapped, (std::vector<std::size_t>{1, 3}));
}

TEST(Codec, DecodingOnPastTheEndAndWithAPlaceholder)
{
    const Decoded decoded = sample().decode("\x41\xFF\x07\x42", {.stopAtEnd = false, .unmapped = "."});
    EXPECT_EQ(decoded.text, "A{/}.B");
    EXPECT_EQ(decoded.consumed, 4u);
    EXPECT_FALSE(decoded.ended);
}

TEST(Codec, KeysComeFromTheCellsAndTheMultiByteEntries)
{
    Grid grid;
    grid.setCell(Grid::colOf(0x41), Grid::rowOf(0x41), "A");
    grid.setCell(Grid::colOf(0xFF), Grid::rowOf(0xFF), "{/}");
    const std::string other = "; note\r\n8140=\xE3\x81\x82\r\n8141=a\r\n8140=later\r\n8141=\r\n";
    std::vector<TableKey> expected = keys({"41=A", "FF={/}", "8140=\xE3\x81\x82", "8141=a", "8140=later", "8141="});
    expected[1].role = TableKey::Role::End;
    EXPECT_EQ(TableKeys(grid, other), expected);
    // A later line for a key wins; an empty text leaves the key with none.
    const Codec codec(TableKeys(grid, other));
    expected = keys({"41=A", "FF={/}", "8140=later"});
    expected[1].role = TableKey::Role::End;
    EXPECT_EQ(codec.keys(), expected);
    EXPECT_EQ(codec.decode("\x81\x40\x81\x41\x41\xFF").text, "later<$81>AA");
}

TEST(Codec, EncodesWithTheLongestTextAndTheLowestKey)
{
    const Codec codec(keys({"41=A", "42=B", "10=AB", "0102=ABC", "61=A", "3041=A", "20= ",
                            "FF={/}", "FE={*}", "FD={*}"}));
    struct Case { std::string text; std::string bytes; };
    const Case cases[] = {
        {"ABCAB", "\x01\x02\x10"s},
        {"ABA", "\x10\x41"s},              // "A" is on 41, 61 and 3041: the lowest, 41
        {"A B", "\x41\x20\x42"s},
        {"A\nB", "\x41\xFD\x42"s},         // line break: the lower of two keys
        {"A{/}", "\x41\xFF"s},
        {"<$00><$fe>B", "\x00\xFE\x42"s},  // either case of digit
        {"<$0G>", ""},                     // not an escape: no entry for "<"
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Encoded encoded = codec.encode(c.text, Encoding::Windows1250);
        if (c.bytes.empty() && !c.text.empty()) {
            EXPECT_FALSE(encoded.unmapped.empty());
            continue;
        }
        EXPECT_TRUE(encoded.unmapped.empty());
        EXPECT_EQ(encoded.bytes, c.bytes);
    }
}

TEST(Codec, EntryAsLongAsAnEscapeWinsOverIt)
{
    const Codec codec(keys({"01=<$41>", "02=<", "41=A"}));
    EXPECT_EQ(codec.encode("<$41>", Encoding::Windows1250).bytes, "\x01");
    EXPECT_EQ(codec.encode("<$42>", Encoding::Windows1250).bytes, "\x42");
    EXPECT_EQ(codec.encode("<$4", Encoding::Windows1250).unmapped.size(), 2u);   // "$", "4"
}

TEST(Codec, ReportsCharactersWithNoEntryByPosition)
{
    const Codec codec(keys({"41=A", "42=\xC4\x85"}));   // ą in UTF-8
    const Encoded encoded = codec.encode("A\xC5\xBC\xC4\x85Q", Encoding::Utf8);   // AżąQ
    EXPECT_EQ(encoded.unmapped, (std::vector<UnmappedCharacter>{{1, 1, "\xC5\xBC"}, {5, 3, "Q"}}));
    EXPECT_EQ(encoded.bytes, "\x41\x42");   // nothing guessed for the two
    EXPECT_FALSE(encoded.ok());
    EXPECT_FALSE(encoded.decodedBack);      // no round trip of a partial result

    // In Windows-1250 every byte is a character of its own.
    EXPECT_EQ(codec.encode("\xC5\xBC", Encoding::Windows1250).unmapped.size(), 2u);
}

TEST(Codec, ReportsATextThatDoesNotComeBack)
{
    struct Case
    {
        std::vector<TableKey> keys;
        std::string text;
        std::optional<std::string> decodedBack;
    };
    const Case cases[] = {
        // 41 and 42 side by side read back as the key 4142.
        {keys({"41=A", "42=B", "4142=C"}), "AB", "C"},
        {keys({"01=x", "02=yz", "0102=q"}), "xyz", "q"},
        // One text on two keys: encoding picks 41, which reads back as is.
        {keys({"41=A", "61=A"}), "AA", std::nullopt},
        // An escape comes back as what its byte reads as: not a fault.
        {keys({"41=A"}), "<$41>", std::nullopt},
        {keys({"41=A", "42=B"}), "AB", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Encoded encoded = Codec(c.keys).encode(c.text, Encoding::Windows1250);
        EXPECT_TRUE(encoded.unmapped.empty());
        EXPECT_EQ(encoded.decodedBack, c.decodedBack);
    }
}

namespace {

// A table in the community's forms: labelled end and line-break tokens, a
// line break written "\n", control codes with and without a label.
const Codec &community()
{
    static const Codec codec = [] {
        Grid grid;
        std::string otherLines;
        BookmarkRows bookmarks;
        ReadTable("41=A\n42=B\n/FF=<END>\n/fc=[end]\\n\\n\n*FE=<LINE>\nFD=\\n\n5C=\\\n"
                  "$F0=[area],%2X\n$f1=[fade],val,id\n$F2=2\n$F3=[nl]\\n\n!F8=KATA,0\n",
                  grid, otherLines, bookmarks);
        return Codec(TableKeys(grid, otherLines));
    }();
    return codec;
}

} // namespace

TEST(Codec, DecodesTheCommunityForms)
{
    struct Case
    {
        std::string bytes;
        std::string text;       // stopping at an end token
        std::size_t consumed;
        std::string onPast;     // going on past it
    };
    const Case cases[] = {
        {"\x41\xFF\x42", "A<END>", 2, "A<END>B"},              // the label, then the end
        {"\x41\xFC\x42", "A[end]\n\n", 2, "A[end]\n\nB"},
        {"\x41\xFE\x42", "A<LINE>\nB", 3, "A<LINE>\nB"},       // the label and a line break
        {"\x41\xFD\x42", "A\nB", 3, "A\nB"},                   // "\n" is a line break
        {"\x5C\x41", "\\A", 2, "\\A"},                        // any other backslash is itself
        {"\xF0\x07\x41", "[area]<$07>A", 3, "[area]<$07>A"},   // parameters as <$XX>
        {"\xF1\xFF\x02\x41", "[fade]<$FF><$02>A", 4, "[fade]<$FF><$02>A"},
        {"\xF2\x0A\xFF", "<$F2><$0A><$FF>", 3, "<$F2><$0A><$FF>"},   // a count alone
        {"\xF3\x41", "[nl]\nA", 2, "[nl]\nA"},
        {"\x41\xF0", "A[area]", 2, "A[area]"},                 // parameters cut by the end of the bytes
        {"\xF8\x41", "<$F8>A", 2, "<$F8>A"},                   // a table switch is not applied
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const Decoded decoded = community().decode(c.bytes);
        EXPECT_EQ(decoded.text, c.text);
        EXPECT_EQ(decoded.consumed, c.consumed);
        EXPECT_EQ(community().decode(c.bytes, {.stopAtEnd = false, .unmapped = {}}).text, c.onPast);
    }
    EXPECT_TRUE(community().decode("\xFF").endLabelled);
    EXPECT_FALSE(sample().decode("\xFF").endLabelled);
}

TEST(Codec, EncodesTheCommunityFormsBackFromTheirText)
{
    struct Case
    {
        std::string text;
        std::string bytes;
        bool ok;
    };
    const Case cases[] = {
        {"A<END>", "\x41\xFF", true},
        {"A{/}", "\x41\xFC", true},   // "{/}" is the lowest end key: read back as its label
        {"A[end]\n\n", "\x41\xFC", true},
        {"A[end]B", "\x41\xFC\x42", true},        // its line breaks left out: read back with them
        {"A<LINE>B", "\x41\xFE\x42", true},
        {"A[nl]", "\x41\xF3", true},
        {"A<LINE>\nB", "\x41\xFE\x42", true},
        {"A\nB", "\x41\xFD\x42", true},
        {"\\", "\x5C", true},
        {"[area]<$07>A", "\xF0\x07\x41", true},
        {"[fade]<$ff><$02>", "\xF1\xFF\x02", true},
        {"<$F2><$0A><$0B>", "\xF2\x0A\x0B", true},
        // Parameters typed as their format says: "%2X" two hex digits.
        {"[area]07A", "\xF0\x07\x41", true},
        {"[area]0fB", "\xF0\x0F\x42", true},
        // A control code without its parameters takes the next bytes as them.
        {"[area]A", "\xF0\x41", false},

    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Encoded encoded = community().encode(c.text, Encoding::Windows1250);
        EXPECT_TRUE(encoded.unmapped.empty());
        EXPECT_EQ(encoded.bytes, c.bytes);
        EXPECT_EQ(encoded.ok(), c.ok);
    }
}

TEST(Codec, ControlCodeLines)
{
    struct Case
    {
        std::string_view line;
        std::optional<TableKey> key;
    };
    using Role = TableKey::Role;
    const Case cases[] = {
        {"$F0=[area],%2X", TableKey{"\xF0", "[area]", Role::Control, 1, "X"}},
        {"$f6=[person]\\n,id", TableKey{"\xF6", "[person]\\n", Role::Control, 1, " "}},
        {"$F0F1=x,%D,%B,3", TableKey{"\xF0\xF1", "x", Role::Control, 5, "DB   "}},
        {"$F8=[clr]", TableKey{"\xF8", "[clr]", Role::Control, 0}},
        {"$02=1", TableKey{"\x02", "<$02>", Role::Control, 1, {}}},
        {"$F=x", std::nullopt},     // not whole bytes
        {"$F0x=y", std::nullopt},
        {"$F0", std::nullopt},
        {"F0=x", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.line));
        auto entry = ParseMultiByteLine(c.line);
        EXPECT_EQ(entry && entry->control ? std::optional(EntryKey(std::move(*entry))) : std::nullopt, c.key);
    }
}

TEST(Codec, TakesParametersTypedAsTheirFormatSays)
{
    const Codec codec({EntryKey(*ParseMultiByteLine("$F0=x,%D,%B,2")), {"\x31", "1"}});
    const struct
    {
        std::string_view text;
        std::string bytes;
        bool ok;
    } cases[] = {
        {"x25500000101<$01><$02>", "\xF0\xFF\x05\x01\x02", true},
        {"x7<$10><$01><$02>", "\xF0\x07\x10\x01\x02", true},
        {"x256", "\xF0", false},          // past a byte: the digits are no parameter
        {"x1001<$01><$02>", "\xF0\x64\x31", false},   // 100, then "1" is no eight binary digits
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const Encoded encoded = codec.encode(c.text, Encoding::Utf8);
        if (c.ok) {
            EXPECT_TRUE(encoded.ok());
            EXPECT_EQ(encoded.bytes, c.bytes);
        } else {
            EXPECT_FALSE(encoded.ok());
        }
    }
    // A parameter with no format takes no digits: a code typed alone is its
    // byte and nothing made up after it.
    const Codec plain({EntryKey(*ParseMultiByteLine("$00=b,2"))});
    EXPECT_EQ(plain.encodeGreedy("b", Encoding::Utf8).bytes, std::string(1, '\0'));
}

// A codec made of two lists, the second made ready once and shared, gives
// what one codec of both lists given in one gives: a key of the second list
// takes the place of one with the same bytes in the first, also when it is
// left with no text, and encoding takes the lowest key of either list. The
// lists come from a few bytes and texts, so that keys and texts meet often.
TEST(Codec, TwoListsWorkAsOne)
{
    std::mt19937 random(20);
    const auto pick = [&random](const auto &from) { return from[random() % std::size(from)]; };
    const std::string_view bytes[] = {"\x41", "\x42", "\xF0", "\xFF"};
    const std::string_view texts[] = {"", "A", "B", "AB", "{/}", "{*}", "x\\n", "x", "<$41>"};
    using Role = TableKey::Role;
    const auto someKeys = [&](std::size_t longest) {
        std::vector<TableKey> list(random() % 8);
        for (TableKey &key : list) {
            for (std::size_t n = 1 + random() % longest; n > 0; --n)
                key.bytes += pick(bytes);
            key.text = pick(texts);
            key.role = pick(std::array{Role::Text, Role::Text, Role::End, Role::LineBreak, Role::Control});
            key.parameters = key.role == Role::Control ? random() % 2 : 0;
        }
        return list;
    };
    for (int round = 0; round < 2000; ++round) {
        const std::vector<TableKey> first = someKeys(1), later = someKeys(3);
        std::vector<TableKey> both = first;
        both.insert(both.end(), later.begin(), later.end());
        // Kept as the preview keeps its codec: assigned over an older one.
        const Codec one(both);
        Codec two;
        two = Codec(first, std::make_shared<const KeyIndex>(later));
        SCOPED_TRACE(testing::PrintToString(both));
        for (int sample = 0; sample < 8; ++sample) {
            std::string data, text;
            for (std::size_t n = random() % 8; n > 0; --n) {
                data += pick(bytes);
                text += pick(texts);
            }
            for (const bool stop : {true, false}) {
                const DecodeOptions options{.stopAtEnd = stop, .unmapped = {}};
                const Decoded a = one.decode(data, options), b = two.decode(data, options);
                ASSERT_EQ(std::tie(a.text, a.consumed, a.ended, a.endLabelled, a.unmapped),
                          std::tie(b.text, b.consumed, b.ended, b.endLabelled, b.unmapped));
            }
            const Encoded a = one.encode(text, Encoding::Windows1250), b = two.encode(text, Encoding::Windows1250);
            ASSERT_EQ(std::tie(a.bytes, a.unmapped, a.decodedBack), std::tie(b.bytes, b.unmapped, b.decodedBack))
                << text;
        }
    }
}

// The keys made in one pass over a table's lines are those a KeyIndex keeps
// of all its lines: each bytes once, where first given, with the last key
// given with them, a control code on a cell's byte winning over the cell.
// Read from the file alone they are the same as from the table read.
TEST(Codec, DistinctKeysAreTheKeysInForce)
{
    const std::string text = "41=A\n8140=x\n$42=[b],1\n42=B\n8140=y\n414243=abc\n/FF=<E>\n8141=\n"
                             "$8140=[c]\n8141=z\n41=a\n7F=\n414243=ABC\n";
    const auto read = [](const std::string &text) {
        Grid grid;
        std::string otherLines;
        BookmarkRows bookmarks;
        ReadTable(text, grid, otherLines, bookmarks);
        return std::pair{DistinctTableKeys(grid, otherLines), KeyIndex(TableKeys(grid, otherLines)).keys()};
    };
    const auto [distinct, inForce] = read(text);
    EXPECT_EQ(distinct, inForce);
    std::vector<std::string> bytes;
    for (const TableKey &key : distinct)
        bytes.push_back(key.bytes);
    EXPECT_EQ(bytes, (std::vector<std::string>{"A", "B", "\xFF", "\x81\x40", "ABC", "\x81\x41"}));

    std::vector<std::pair<std::string, std::string>> texts = {
        {"own", text},
        {"markers", "/FE=<L>\n*FD\n41=A\n*FE=<N>\n/FF\nFF=x\n/FC=<a>\nFC=y\n$FD=[p],1\n/FB=<b>\nFB=x\nFB={/}\n"},
        {"lines and bookmarks", "(10)x\r\n\r\n 41=A\r\n41=\r\n42=B\r8140=y\r\n// c\r\n8140=\r\n$8142=\r\n"},
        {"carriage returns", "41=A\r8140=x\r/FF\r"},
    };
    for (const auto &entry : std::filesystem::directory_iterator(MORVANE_CORPUS_DIR))
        if (entry.path().extension() == ".tbl") {
            std::ifstream in(entry.path(), std::ios::binary);
            std::string file{std::istreambuf_iterator<char>(in), {}};
            if (file.starts_with(ByteOrderMark))
                file.erase(0, ByteOrderMark.size());
            texts.emplace_back(entry.path().filename().string(), file);
        }
    EXPECT_GE(texts.size(), 20u);
    const std::string path = (std::filesystem::temp_directory_path() / "morvane-keys.tbl").string();
    for (const auto &[name, file] : texts) {
        SCOPED_TRACE(name);
        const std::vector<TableKey> expected = read(file).first;
        // From the file, whole and in pieces of a few bytes, with the mark.
        std::ofstream(path, std::ios::binary) << ByteOrderMark << file;
        for (const std::size_t piece : {std::size_t(1) << 20, std::size_t(7)}) {
            Encoding encoding = Encoding::Windows1250;
            EXPECT_EQ(ReadTableKeys(path, encoding, piece), expected) << piece;
            EXPECT_EQ(encoding, Encoding::Utf8);
        }
    }
    std::ofstream(path, std::ios::binary) << "41=\xB9\r\n8140=\xC4\x85\r\n";
    Encoding encoding = Encoding::Utf8;
    EXPECT_EQ(ReadTableKeys(path, encoding, 4).size(), 2u);
    EXPECT_EQ(encoding, Encoding::Windows1250);   // not UTF-8 as a whole
    std::filesystem::remove(path);
}

// A code page's lead byte has keys on most trail bytes, and a long key runs
// past shorter ones on the same bytes: decoding finds each as a list of
// texts in a table would, longest first.
TEST(Codec, DecodesManyKeysOnOneLeadByte)
{
    std::vector<TableKey> list;
    for (int trail = 0x40; trail < 0x100; trail += 3)
        list.push_back({"\x81"s + char(trail), "k" + std::to_string(trail)});
    list.push_back({"\x81\x40\x01", "long"});
    list.push_back({"\x81", "lead"});
    const Codec codec(list);
    EXPECT_EQ(codec.decode("\x81\x43\x81\x44\x81\x40\x01\x81\x40\x02\x81").text, "k67lead<$44>longk64<$02>lead"s);
    EXPECT_EQ(codec.decode("\x81\xFD\x81\xFF").text, "k253lead<$FF>");
}

// Decoding that pauses after so many bytes goes on where it paused and gives
// the same text, also where a key or a control code's parameters run over
// the pause.
TEST(Codec, DecodingPausesAndGoesOn)
{
    const Codec codec(keys({"41=A", "4142=AB", "F0=[c]", "FF={/}"}));
    std::vector<TableKey> withControl = codec.keys();
    withControl.push_back({"\xF1", "[p]", TableKey::Role::Control, 2});
    const Codec control(withControl);
    const std::string bytes = "AABAB\xF1\x01\x02\x41\x07\xF0\x41\x42\xFF\x41";
    for (const bool stop : {true, false}) {
        const DecodeOptions whole{.stopAtEnd = stop, .unmapped = {}};
        const Decoded all = control.decode(bytes, whole);
        for (std::size_t pause = 1; pause < 4; ++pause) {
            std::string text;
            std::size_t at = 0;
            for (bool ended = false; !ended && at < bytes.size();) {
                const Decoded piece = control.decode(std::string_view(bytes).substr(at),
                                                     {.stopAtEnd = stop, .unmapped = {}, .pauseAfter = pause});
                EXPECT_TRUE(piece.ended || piece.consumed >= std::min(pause, bytes.size() - at));
                text += piece.text;
                at += piece.consumed;
                ended = piece.ended;
            }
            EXPECT_EQ(text, all.text);
            EXPECT_EQ(at, all.consumed);
        }
    }
}

// Bytes whose one-byte keys give only a text are decoded by a path of their
// own: texts around its 16-byte copy, runs longer than the room it makes at
// a time, and the bytes that leave it (a longer key, an end, no key).
TEST(Codec, DecodesLongRunsOfOneByteKeys)
{
    std::vector<TableKey> list;
    std::array<std::string, 256> texts;
    for (int byte = 0; byte < 0xF0; ++byte) {
        texts[byte] = std::string(std::size_t(byte % 20 + 1), char('a' + byte % 26));
        list.push_back({std::string(1, char(byte)), texts[byte]});
    }
    list.push_back({"\xF0\x01", "[long]"});
    list.push_back({"\xF0", "f"});
    list.push_back({"\xFF", "{/}"});
    const Codec codec(list);
    std::mt19937 random(7);
    std::string bytes, expected;
    for (int i = 0; i < 20000; ++i) {
        const auto byte = static_cast<unsigned char>(random() % 0xF0);
        bytes += char(byte);
        expected += texts[byte];
        if (i % 5000 == 4999) {
            bytes += "\xF0\x01\xF0\xF7"s;
            expected += "[long]f<$F7>";
        }
    }
    for (const std::size_t pause : {std::size_t(-1), std::size_t(4097), std::size_t(1)}) {
        std::string text;
        for (std::size_t at = 0; at < bytes.size();) {
            const Decoded piece = codec.decode(std::string_view(bytes).substr(at), {.stopAtEnd = true, .unmapped = {}, .pauseAfter = pause});
            text += piece.text;
            at += piece.consumed;
        }
        EXPECT_EQ(text, expected) << pause;
    }
    const Decoded ended = codec.decode(bytes.substr(0, 9000) + "\xFF" + bytes);
    EXPECT_TRUE(ended.ended);
    EXPECT_EQ(ended.consumed, 9001u);
}

// Every text that starts a text, shortest first, each with the key encoding
// would take for it: the lowest with that text, else a label typed without
// its closing line breaks.
TEST(Codec, ListsEveryTextThatStartsAText)
{
    std::vector<TableKey> list = keys({"41=a", "4142=ab", "42=ab", "8140=abc", "43=b"});
    list.push_back({"\xFF", "[end]\\n", TableKey::Role::End});
    const Codec codec(list);
    std::vector<Codec::TextMatch> matches;
    const auto found = [&](std::string_view text) {
        codec.textMatches(text, matches);
        std::vector<std::pair<std::string, std::size_t>> result;
        for (const Codec::TextMatch &match : matches)
            result.emplace_back(match.key->bytes, match.length);
        return result;
    };
    using Found = std::vector<std::pair<std::string, std::size_t>>;
    EXPECT_EQ(found("abcd"), (Found{{"A", 1}, {"B", 2}, {"\x81\x40", 3}}));
    EXPECT_EQ(found("[end]x"), (Found{{"\xFF", 5}}));
    EXPECT_EQ(found("[end]\nx"), (Found{{"\xFF", 5}, {"\xFF", 6}}));
    EXPECT_EQ(found("xa"), Found{});
}
