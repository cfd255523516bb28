// Glyphs recognised against the machine's fonts: a small pixel font drawn
// here by hand, read on its own shapes and in its cell, with a shadow, and
// in order; a kana glyph drawn with one face and recognised with another;
// the candidate sets; the order's rules on their own.

#include "glyphs/CandidateFont.h"
#include "glyphs/CandidateSets.h"
#include "glyphs/GlyphOrder.h"
#include "glyphs/GlyphRecognizer.h"
#include "model/TableError.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace table;

namespace {

// A 5x7 font in 8x16 cells: capitals on rows 3 to 9, the baseline under
// row 9, descenders to row 11.
struct HandGlyph
{
    const char *text;
    int top;
    std::vector<std::string> rows;
};

const std::vector<HandGlyph> HandFont = {
    {"H", 3, {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {"E", 3, {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {"L", 3, {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {"O", 3, {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {"P", 3, {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {"a", 5, {".###.", "....#", ".####", "#...#", ".####"}},
    {"b", 3, {"#....", "#....", "####.", "#...#", "#...#", "#...#", "####."}},
    {"d", 3, {"....#", "....#", ".####", "#...#", "#...#", "#...#", ".####"}},
    {"o", 5, {".###.", "#...#", "#...#", "#...#", ".###."}},
    {"p", 5, {"####.", "#...#", "#...#", "#...#", "####.", "#....", "#...."}},
    {".", 8, {".##..", ".##.."}},
    {",", 8, {".##..", ".##..", "..#..", ".#..."}},
    {"_", 11, {"#####"}},
    {"-", 6, {"#####"}},
};

// A tilde at the top of the cell, where terminal fonts keep it; the
// machine's fonts draw it in the middle.
const HandGlyph HighTilde = {"~", 3, {".##.#", "#..#."}};

// The glyph in colour `ink` on colour 0, with a shadow of colour `shadow`
// one pixel down and right where there is paper (0: no shadow).
GlyphBitmap draw(const HandGlyph &hand, int ink = 1, int shadow = 0)
{
    GlyphBitmap glyph{8, 16, std::vector<std::uint8_t>(8 * 16)};
    for (std::size_t y = 0; y < hand.rows.size(); ++y)
        for (std::size_t x = 0; x < hand.rows[y].size(); ++x)
            if (hand.rows[y][x] == '#') {
                glyph.pixels[(hand.top + y) * 8 + x + 1] = std::uint8_t(ink);
                std::uint8_t &under = glyph.pixels[(hand.top + y + 1) * 8 + x + 2];
                if (shadow && under == 0)
                    under = std::uint8_t(shadow);
            }
    return glyph;
}

std::vector<std::string> texts(const std::vector<GlyphProposal> &proposals)
{
    std::vector<std::string> texts;
    for (const GlyphProposal &proposal : proposals)
        texts.push_back(proposal.text);
    return texts;
}

std::vector<std::string> handTexts()
{
    std::vector<std::string> texts;
    for (const HandGlyph &hand : HandFont)
        texts.push_back(hand.text);
    return texts;
}

// The hand font's glyphs read by shape alone: the cell tells o from O, p
// from P and . from , (an ink box alone would not), and a full-width dash
// is no tilde; a blank glyph gets nothing. A shadow in a second colour does
// not change the reading: the ink is found to be colour 1 alone. A sign that
// sits higher than the machine's fonts put it is still a near candidate.
TEST(Glyphs, AHandDrawnFontIsReadInItsCellWithOrWithoutAShadow)
{
    for (const int shadow : {0, 2}) {
        SCOPED_TRACE(shadow ? "with a shadow" : "plain");
        RecognitionOptions options;
        options.candidates = CandidateSet("ascii");
        options.inOrder = false;
        GlyphRecognizer recognizer(options);
        std::vector<GlyphBitmap> glyphs;
        for (const HandGlyph &hand : HandFont)
            glyphs.push_back(draw(hand, 1, shadow));
        glyphs.push_back(GlyphBitmap{8, 16, std::vector<std::uint8_t>(8 * 16)});
        glyphs.push_back(draw(HighTilde, 1, shadow));
        std::vector<GlyphProposal> proposals = recognizer.recognise(glyphs);
        const GlyphProposal tilde = proposals.back();
        proposals.pop_back();
        std::vector<std::string> expected = handTexts();
        expected.push_back("");
        EXPECT_EQ(texts(proposals), expected);
        const GlyphGuess second = tilde.alternatives.at(0);
        EXPECT_TRUE(tilde.text == "~" || (second.text == "~" && second.score > 0.8f)) << tilde.text;
        EXPECT_TRUE(proposals.back().alternatives.empty());
        EXPECT_TRUE(recognizer.inkColours()[1]);
        EXPECT_EQ(recognizer.inkColours()[2], false);
        for (std::size_t i = 0; i + 1 < proposals.size(); ++i) {
            EXPECT_GT(proposals[i].score, 0.5f) << proposals[i].text;
            ASSERT_EQ(proposals[i].alternatives.size(), 3u);
            EXPECT_LE(proposals[i].alternatives[0].score, proposals[i].score);
        }
    }
}

// Kana drawn with the serif face at a game's size and cut to two colours
// are recognised with the sans face alone, on shape alone (out of order):
// at most one of fifteen is missed (タ and メ are a close call at 16 pixels).
TEST(Glyphs, AKanaDrawnWithOneFaceIsRecognisedWithAnother)
{
    CandidateFont serif("Noto Serif CJK JP");
    const std::u32string drawnHere = U"あかさたなはまやらわアカサタナ";
    std::vector<GlyphBitmap> glyphs;
    for (char32_t c : drawnHere) {
        const DrawnCharacter drawn = serif.draw(c, 16);
        GlyphBitmap glyph{16, 16, std::vector<std::uint8_t>(256)};
        for (int y = 0; y < drawn.height; ++y)
            for (int x = 0; x < drawn.width; ++x) {
                const int gx = drawn.left + x, gy = 14 + drawn.top + y;   // the baseline under row 13
                if (gx >= 0 && gx < 16 && gy >= 0 && gy < 16 && drawn.coverage[std::size_t(y) * drawn.width + x] >= 100)
                    glyph.pixels[std::size_t(gy) * 16 + gx] = 3;
            }
        glyphs.push_back(glyph);
    }
    RecognitionOptions options;
    options.candidates = CandidateSet("kana");
    options.families = {"Noto Sans CJK JP"};
    options.inOrder = false;
    GlyphRecognizer recognizer(options);
    const std::vector<GlyphProposal> proposals = recognizer.recognise(glyphs);
    std::u32string read;
    for (const GlyphProposal &proposal : proposals)
        read += CandidateCharacters(proposal.text);
    ASSERT_EQ(read.size(), drawnHere.size());
    int missed = 0;
    for (std::size_t i = 0; i < read.size(); ++i)
        missed += read[i] != drawnHere[i];
    EXPECT_LE(missed, 1) << std::string(proposals[13].text);
    for (const std::string &file : recognizer.fontFiles())
        EXPECT_EQ(file.find("Serif"), std::string::npos) << file;
}

TEST(Glyphs, CandidateSets)
{
    const std::u32string kanji = CandidateSet("kanji");
    ASSERT_EQ(kanji.size(), 2965u);
    EXPECT_EQ(kanji.front(), U'亜');
    EXPECT_EQ(kanji.back(), U'腕');
    EXPECT_EQ(CandidateSet("ascii").size(), 94u);
    EXPECT_EQ(CandidateSet("ascii").front(), U'!');
    // Latin takes ASCII first; a set named twice adds nothing.
    const std::u32string latin = CandidateSet("latin,ascii");
    EXPECT_EQ(latin.substr(0, 94), CandidateSet("ascii"));
    EXPECT_NE(latin.find(U'ł'), std::u32string::npos);
    EXPECT_NE(latin.find(U'é'), std::u32string::npos);
    const std::u32string kana = CandidateSet("kana");
    EXPECT_LT(kana.find(U'ぁ'), kana.find(U'ア'));
    EXPECT_EQ(kana.find(U'ぁ') + 1, kana.find(U'あ'));
    EXPECT_THROW(CandidateSet("ascii,greek"), TableError);
    EXPECT_THROW(CandidateSet(""), TableError);
    EXPECT_EQ(CandidateCharacters("ab\nba c\xE3\x81\x82"), U"abcあ");
    EXPECT_THROW(CandidateCharacters("a\xFF"), TableError);
}

// The order on its own: candidates numbered as the set keeps them, glyphs
// at positions 0 to 4 (3 is blank and left out).
TEST(Glyphs, OrderTakesANeighboursCandidateOnlyWhenItsShapeIsClose)
{
    struct Case
    {
        const char *name;
        float rival;   // the shape score of the candidate out of order, at glyph 2
        std::size_t expected;
    } cases[] = {
        {"a near shape in order wins", 0.82f, 12},
        {"a clearly better shape out of order wins", 0.95f, 40},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::pair<std::size_t, std::size_t>, float> scores = {
            {{0, 10}, 0.9f}, {{1, 11}, 0.9f}, {{2, 12}, 0.8f}, {{2, 40}, c.rival}, {{3, 14}, 0.9f}, {{3, 50}, 0.7f}};
        const std::vector<OrderedGlyph> glyphs = {
            {0, {{10, 0.9f}}}, {1, {{11, 0.9f}}}, {2, {{40, c.rival}, {12, 0.8f}}}, {4, {{14, 0.9f}, {50, 0.7f}}}};
        const auto score = [&](std::size_t g, std::size_t candidate) {
            const auto found = scores.find({g, candidate});
            return found == scores.end() ? 0.1f : found->second;
        };
        const std::vector<std::size_t> chosen = FollowOrder(glyphs, 100, score, {0.06f, 3});
        EXPECT_EQ(chosen, (std::vector<std::size_t>{10, 11, c.expected, 14}));
        EXPECT_EQ(InOrder(glyphs, chosen, 2), c.expected == 12);
        EXPECT_TRUE(InOrder(glyphs, chosen, 3) == (c.expected == 12));
    }
}

// A font in its set's order whose run is broken by a glyph that reads as a
// look-alike out of order (glyph 9), and whose last two glyphs are poor
// shapes that read best as a pair of their own (50, 51): the distance most
// glyphs keep between place and candidate puts them back at 20 and 21.
TEST(Glyphs, TheFontsLongRunPlacesAWeakGlyphAfterABreak)
{
    std::map<std::pair<std::size_t, std::size_t>, float> scores = {
        {{9, 60}, 0.95f}, {{9, 19}, 0.6f}, {{10, 50}, 0.7f}, {{10, 20}, 0.65f}, {{11, 51}, 0.72f}, {{11, 21}, 0.6f}};
    std::vector<OrderedGlyph> glyphs;
    for (std::size_t g = 0; g < 9; ++g) {
        scores[{g, g + 10}] = 0.9f;
        glyphs.push_back({g, {{g + 10, 0.9f}}});
    }
    glyphs.push_back({9, {{60, 0.95f}, {19, 0.6f}}});
    glyphs.push_back({10, {{50, 0.7f}, {20, 0.65f}}});
    glyphs.push_back({11, {{51, 0.72f}, {21, 0.6f}}});
    const auto score = [&](std::size_t g, std::size_t candidate) {
        const auto found = scores.find({g, candidate});
        return found == scores.end() ? 0.1f : found->second;
    };
    struct Case
    {
        const char *name;
        float anchor;
        std::size_t last[2];
    } cases[] = {{"neighbours alone", 0, {50, 51}}, {"with the font's run", 0.15f, {20, 21}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::size_t> chosen = FollowOrder(glyphs, 100, score, {0.3f, 3, c.anchor});
        EXPECT_EQ(chosen[9], 60u);   // its shape is too sure for the order to move it
        EXPECT_EQ(chosen[10], c.last[0]);
        EXPECT_EQ(chosen[11], c.last[1]);
    }
}

// A drawn character below a short cell (an underscore under an 8x8 glyph's
// baseline) lies on the cell's last row rather than vanishing.
TEST(Glyphs, InkBelowTheCellLiesOnItsLastRow)
{
    DrawnCharacter underscore{U'_', 0, 20, 30, 4, std::vector<std::uint8_t>(120, 255)};
    const Placement placement{1, 7, 5, -60, 0, 40};   // caps 60 high drawn, 6 in the glyphs
    const ShapeGrid grid{16, 16};
    const std::vector<float> shape = CandidateShape(underscore, placement, grid);
    float bottom = 0, rest = 0;
    for (std::size_t i = 0; i < shape.size(); ++i)
        (i >= std::size_t(grid.width) * 14 ? bottom : rest) += shape[i];
    EXPECT_GT(bottom, 0);
    EXPECT_GT(bottom, 2 * rest);
}

TEST(Glyphs, AnUnknownFamilyStillDrawsWithTheMachinesFonts)
{
    CandidateFont font("No Such Family Anywhere");
    EXPECT_FALSE(font.draw(U'A', 32).blank());
    EXPECT_TRUE(font.draw(U'\uE000', 32).blank());   // a private-use character no font draws
}

} // namespace
