#include "tools/TableCheck.h"

#include <gtest/gtest.h>

using namespace table;
using namespace std::string_literals;
using Kind = TableProblem::Kind;

namespace {

struct Found
{
    Kind kind;
    std::size_t line;
    std::string key;
    std::size_t count = 1;

    friend bool operator==(const Found &, const Found &) = default;
    friend std::ostream &operator<<(std::ostream &out, const Found &f)
    {
        return out << "{kind " << int(f.kind) << ", line " << f.line << ", key " << testing::PrintToString(f.key)
                   << ", count " << f.count << "}";
    }
};

std::vector<Found> found(std::string_view text)
{
    std::vector<Found> result;
    for (const TableProblem &p : CheckTable(text, Encoding::Windows1250))
        result.push_back({p.kind, p.line, p.key, p.count});
    return result;
}

std::string messageOf(std::string_view text, Encoding encoding = Encoding::Windows1250)
{
    const auto problems = CheckTable(text, encoding);
    return problems.empty() ? std::string() : problems.front().message;
}

} // namespace

TEST(TableCheck, FindsEachKindOfProblemOnItsLine)
{
    struct Case
    {
        std::string_view text;
        std::vector<Found> problems;
    };
    const Case cases[] = {
        {"41=A\n42=B\n/FF\n", {}},
        {"41=A\n4a=B\n/FF\n", {}},                                                     // lower-case digits
        {"41=A\n/41\n", {{Kind::KeyTwice, 1, "A"}}},                                  // a marker on the same cell
        {"8140=x\n8140=y\n/FF\n", {{Kind::KeyTwiceKept, 1, "\x81\x40"}}},   // both lines are kept
        // Keys kept twice are one note, however many, with their count.
        {"8141=a\n8140=x\n8140=y\n$41=z\n41=A\n8141=b\n/FF\n", {{Kind::KeyTwiceKept, 1, "\x81\x41", 3}}},
        {"41=A\n41=B\n41=C\n/FF", {{Kind::KeyTwice, 1, "A"}, {Kind::KeyTwice, 2, "A"}}},
        {"41=A\n41=\n/FF", {{Kind::KeyTwice, 1, "A"}}},                               // emptied: no text left
        {"41=A\n61=A\n/FF\n", {{Kind::SharedText, 1, "A"}}},
        // Texts on several keys are one note, on the first such line.
        {"42=B\n41=A\n62=B\n61=A\n63=A\n/FF\n", {{Kind::SharedText, 1, "B", 2}}},
        // Lost cells among the other problems, in line order.
        {"42=B\n41=A\nA=1\n41=C\n42=D\n41=E\n/FF", {{Kind::KeyTwice, 1, "B"}, {Kind::KeyTwice, 2, "A"},
                                                    {Kind::NotWholeBytes, 3, ""}, {Kind::KeyTwice, 4, "A"}}},
        // Keys one after another that read as a longer one: once for each longer key.
        {"81=B\n40=@\n8140=x\n/FF\n", {{Kind::SplitKey, 3, "\x81\x40", 1}}},
        {"81=B\n40=@\n814040=y\n8140=x\n/FF\n", {{Kind::SplitKey, 3, "\x81\x40\x40", 2}}},
        {"81=B\n8140=x\n/FF\n", {}},   // 40 is no key: "B" and a byte cannot be typed as one
        {"41=t\n42=th\n43=the\n/FF", {{Kind::PrefixText, 1, "A"}, {Kind::PrefixText, 2, "B"}}},
        {"8140=ab\n41=a\n/FF", {{Kind::PrefixText, 2, "A"}}},                          // multi-byte entries count
        {"; a comment\n41=A\n/FF\n", {{Kind::Comment, 1, ""}}},
        {"#a\n// b\n41=A\n/FF\n", {{Kind::Comment, 1, "", 2}}},
        {"!F8=KATA,0\n41=A\n/FF\n", {{Kind::TableSwitch, 1, ""}}},
        // A problem comes before every note, whatever its line.
        {"zz\n41=A\n41=B\n/FF", {{Kind::KeyTwice, 2, "A"}, {Kind::OtherLine, 1, ""}}},
        {"A=12345678\n123=x\n$F0F=y\n/FF", {{Kind::NotWholeBytes, 1, ""}, {Kind::NotWholeBytes, 2, ""},
                                            {Kind::NotWholeBytes, 3, ""}}},
        // A marker on two bytes marks the first; a label or junk is no key.
        {"/FF00=<END>\n*FE0A\n/FD=<E>\n*FC=x", {{Kind::LongMarker, 1, "\xFF"}, {Kind::LongMarker, 2, "\xFE"}}},
        {"(x)\n(y)z\n/FF", {{Kind::LostBookmark, 1, ""}}},
        // Bare keys, as character-set tables leave unassigned bytes: one note.
        {"01\n02\n41=A\n03\n/FF", {{Kind::OtherLine, 1, "", 3}}},
        // The community's forms: a labelled end token, a control code, "\\n".
        {"/ff=[end]\\n\\n\n41=A\n", {}},
        {"$F0=[area],%2X\n$f1=[fade],val\n41=A\n/FF", {}},
        {"$F0=A\n41=A\n/FF", {{Kind::SharedText, 1, "\xF0"}}},
        // A control code on a cell's byte is kept and wins, wherever it is.
        {"$41=x\n41=A\n/FF", {{Kind::KeyTwiceKept, 2, "A"}}},
        {"41=A\n$41=x\n41=B\n/FF", {{Kind::KeyTwice, 1, "A"}, {Kind::KeyTwiceKept, 3, "A"}}},
        {"FE=\\n\n*FD\n/FF", {{Kind::SharedText, 1, "\xFE"}}},
        {"41=A\n", {{Kind::NoEndMarker, 0, ""}}},
        {"", {{Kind::NoEndMarker, 0, ""}}},
        // Blank lines and bookmarks count as lines and are no problem.
        {"41=A\r\n\r\n (1)x\r\n(1)x\r\n \r\n 4A=x\r\n/FF", {{Kind::OtherLine, 3, "", 2}}},
        // A lone CR ends no line: "41=A" CR "42=B" is one entry.
        {"41=A\r42=B\n; x\n/FF", {{Kind::Comment, 2, ""}}},
        // With no LF in the file, CR ends the lines.
        {"41=A\r41=B\r; x\r/FF", {{Kind::KeyTwice, 1, "A"}, {Kind::Comment, 3, ""}}},
        // The line-break marker's text is a line break, which "{*}x" does not start.
        {"*FE\n41={*}x\n/FF", {}},
        {"41=A\n\n61=A\nzz\n", {{Kind::SharedText, 1, "A"}, {Kind::OtherLine, 4, ""}, {Kind::NoEndMarker, 0, ""}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(found(c.text), c.problems);
    }
}

TEST(TableCheck, MessagesNameTheLinesKeysAndTexts)
{
    EXPECT_EQ(messageOf("41=A\n41=B\n/FF"),
              "klucz 41 jest wpisany jeszcze raz w wierszu 2; komórka mieści jeden tekst, "
              "więc ten zginie przy zapisie");
    EXPECT_EQ(messageOf("8140=x\n8140=y\n/FF"), "klucz 8140 jest wpisany jeszcze raz w wierszu 2; obowiązuje późniejszy");
    EXPECT_EQ(messageOf("8140=x\n8140=y\n8141=a\n8140=z\n8141=b\n8142=c\n8142=d\n8142=e\n8143=f\n8143=g\n/FF"),
              "klucz 8140 jest wpisany jeszcze raz w wierszu 4; obowiązuje późniejszy"
              " — takich wierszy: 6 (1, 2, 3, 6, 7, …)");
    EXPECT_EQ(messageOf("41=\xB9\n61=\xB9\n/FF"),
              "tekst „ą” ma klucze 41 (wiersz 1), 61 (wiersz 2); kodowanie weźmie 41");
    EXPECT_EQ(messageOf("41=A\n61=A\n42=B\n62=B\n/FF"),
              "tekst „A” ma klucze 41 (wiersz 1), 61 (wiersz 2); kodowanie weźmie 41 — takich tekstów: 2 (1, 3)");
    EXPECT_EQ(messageOf("41=\xC4\x85\n8140=\xC4\x85\n/FF", Encoding::Utf8),
              "tekst „ą” ma klucze 41 (wiersz 1), 8140 (wiersz 2); kodowanie weźmie 41");
    EXPECT_EQ(messageOf("41=t\n42=th\n/FF"),
              "tekst „t” (klucz 41) jest początkiem tekstów: „th” (wiersz 2); kodowanie wybiera najdłuższy, "
              "więc odczyt może dać inny tekst");
    EXPECT_NE(messageOf("41=a\x07\n42=a\x07\n/FF").find("„a<$07>”"), std::string::npos);
    EXPECT_EQ(messageOf("4E=\\n\n4C=\\n\\n\n/FF"),
              "tekst {*} (klucz 4E) jest początkiem tekstów: „\\n\\n” (wiersz 2); kodowanie wybiera najdłuższy, "
              "więc odczyt może dać inny tekst");
    EXPECT_EQ(messageOf("41=A"), "tablica nie ma znacznika końca {/} (wiersz taki jak „/=FF”); "
                                 "potrzebny tylko, gdy napisy kończy bajt");
    EXPECT_EQ(messageOf("01\n02\n03\n04\n05\n06\n/FF"),
              "wiersz nie jest wpisem, znacznikiem ani zakładką; zostaje w pliku, ale tablica go nie używa"
              " — takich wierszy: 6 (1, 2, 3, 4, 5, …)");
    EXPECT_EQ(messageOf("/FF00=<END>"),
              "znacznik ma klucz dłuższy niż jeden bajt („FF00”); tablica bierze za znacznik tylko pierwszy bajt");
    EXPECT_EQ(messageOf("81=B\n40=@\n8140=\xE3\x81\x82\n/FF", Encoding::Utf8),
              "klucze 81 („B”), 40 („@”) zapisane jeden po drugim dają bajty 81 40, które odczyt bierze za klucz "
              "8140 („あ”, wiersz 3)");
    EXPECT_EQ(messageOf("81=B\n40=@\n814040=y\n8140=x\n/FF"),
              "klucze 8140 („x”), 40 („@”) zapisane jeden po drugim dają bajty 81 40 40, które odczyt bierze za klucz "
              "814040 („y”, wiersz 3) — takich kluczy: 2 (814040, 8140)");
    EXPECT_EQ(messageOf("A=1\n/FF"), "klucz „A” ma nieparzystą liczbę cyfr, więc nie jest całymi bajtami; "
                                      "wiersz zostaje w pliku, ale nie daje klucza");

    // Many longer texts are counted past the first few.
    std::string many = "20=a\n/FF\n";
    for (char c = '0'; c <= '7'; ++c)
        many += "8"s + c + "=a" + char('a' + (c - '0')) + "\n";
    const std::string prefix = CheckTable(many, Encoding::Windows1250).front().message;
    EXPECT_NE(prefix.find("„ae” (wiersz 7) i 3 innych"), std::string::npos) << prefix;
}
