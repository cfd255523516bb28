// How well glyphs are recognised, on bitmap fonts that Debian packages and
// that recognition never draws its candidates from, packed into tiles in
// several formats as a game keeps its font; and how long it takes, against
// a plain pass of the tile decoder over the same bytes.
//
// Each font's glyphs lie in their set's order, as a game's font follows its
// character set; "shape" reads them out of order (by shape alone). Fonts
// marked "tuning" are the ones the matcher's constants were set on; the
// others are held apart. For ASCII, l/1/I/|, O/0 and '/` count as one.
//
// Usage: bench_Glyphs [--quick] [--only SET] [--misses] [--speed]
//   --quick: one font a set; --only: that set's fonts; --misses: each font's
//   misreadings with their candidates; --speed: the speed alone

#include "BitmapFonts.h"
#include "glyphs/CandidateSets.h"
#include "glyphs/GlyphRecognizer.h"
#include "text/Unicode.h"
#include "tiles/Tiles.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace table;

namespace {

const std::string Misc = "/usr/share/fonts/X11/misc/";
const std::string Terminus = "/usr/share/fonts/truetype/terminus/TerminusTTF-4.46.0.ttf";

// One row of the accuracy table: a font, the candidate set it is read against and the tile layout
// its glyphs are packed in. The set name goes to CandidateSet, and "ascii" also turns on the
// look-alike rule in same. A non-zero shadow is handed to the reader with each glyph and marks the
// row "shadowed"; tuning only changes the label printed.
struct Config
{
    const char *set;
    BitmapFont font;
    GlyphLayout layout;
    int shadow = 0;
    bool tuning = false;
};

// Row order matters twice. With --quick the first row of each set is the one measured, and main
// picks its speed fonts by index: all[4] is 6x13 and all[15] is unifont against the kanji. A row
// put in above those shifts them, so the indices in main must move with it.
std::vector<Config> configs()
{
    const auto misc = [](const char *name, bool jis = false) {
        return BitmapFont{name, Misc + name + ".pcf.gz", 0, jis};
    };
    using F = TileFormat;
    using O = TileOrder;
    return {
        {"ascii", misc("5x7"), {F::OneBpp, 8, 8}, 0, true},
        {"ascii", misc("5x8"), {F::Nes, 8, 8}},
        {"ascii", misc("clR6x8"), {F::GameBoy, 8, 8}},
        {"ascii", misc("clR8x8"), {F::Snes4, 8, 8}, 2},
        {"ascii", misc("6x13"), {F::GameBoy, 8, 16, O::Columns}, 0, true},
        {"ascii", misc("7x14"), {F::OneBpp, 8, 16}},
        {"ascii", misc("8x13"), {F::Nes, 8, 16, O::Columns}},
        {"ascii", misc("8x16"), {F::MegaDrive4, 8, 16}, 3},
        {"ascii", BitmapFont{"Terminus 16", Terminus, 16}, {F::Gba4, 8, 16}},
        {"ascii", misc("unifont"), {F::EightBpp, 8, 16}},
        {"kana", misc("12x13ja"), {F::Gba4, 16, 16}, 0, true},
        {"kana", misc("unifont"), {F::Snes4, 16, 16}},
        {"kana", misc("jiskan16", true), {F::OneBpp, 16, 16, O::Columns}},
        {"kana", misc("k14", true), {F::MegaDrive4, 16, 16}, 2},
        {"kanji", misc("12x13ja"), {F::OneBpp, 16, 16}, 0, true},
        {"kanji", misc("unifont"), {F::GameBoy, 16, 16}},
        {"kanji", misc("jiskan16", true), {F::Snes4, 16, 16, O::Columns}},
        {"kanji", misc("k14", true), {F::EightBpp, 16, 16}},
    };
}

// Maps each look-alike to one representative, so two characters count as one when their results
// are equal. The representatives l, O and ' need no case of their own, since default returns them
// unchanged.
char32_t sameAs(char32_t c)
{
    switch (c) {
    case U'1': case U'I': case U'|': return U'l';
    case U'0': return U'O';
    case U'`': return U'\'';
    default: return c;
    }
}

bool same(const std::string &proposal, char32_t expected, bool ascii)
{
    const std::u32string p = proposal.empty() ? U"" : CandidateCharacters(proposal);
    return p.size() == 1 && (p[0] == expected || (ascii && sameAs(p[0]) == sameAs(expected)));
}

std::string utf8(char32_t c)
{
    std::string text;
    AppendUtf8(text, c);
    return text;
}

// top1, top3 and count come from the pass in order, shapeTop1 from the pass by shape. One count
// serves as the divisor for all three, so both passes must be given the same glyphs.
struct Score
{
    int top1 = 0, top3 = 0, shapeTop1 = 0, count = 0;
};

// Adds the proposals' hits to `score` (to its shape count where `byShape`);
// the misses go to `confused` ("expected→read").
void count(const std::vector<GlyphProposal> &proposals, const std::u32string &expected, bool ascii, Score &score,
           std::map<std::string, int> &confused, bool byShape, bool misses = false)
{
    // Proposal i is judged against expected[i], so expected must be at least as long as proposals
    // and in the same order.
    for (std::size_t i = 0; i < proposals.size(); ++i) {
        const GlyphProposal &p = proposals[i];
        const bool first = same(p.text, expected[i], ascii);
        if (!first)
            ++confused[utf8(expected[i]) + "→" + (p.text.empty() ? "∅" : p.text)];
        // The shape pass stops here, after its miss has gone into its own confusion map. Going on
        // would add the same glyphs to count a second time and halve the percentages.
        if (byShape) {
            score.shapeTop1 += first;
            continue;
        }
        // Top-3 means the proposal itself and its first two alternatives. If the right character
        // is alternatives[1], top3 rises and top1 does not; at alternatives[2] neither does.
        bool three = first;
        for (std::size_t a = 0; a < std::min<std::size_t>(2, p.alternatives.size()); ++a)
            three = three || same(p.alternatives[a].text, expected[i], ascii);
        score.top1 += first;
        score.top3 += three;
        score.count += 1;
        if (first)
            continue;
        // Prints the first three alternatives whatever they are, and beyond them only one that is
        // right, set off by "… ". That shows how far down the right character came, or that it was
        // not offered at all.
        if (misses) {
            std::printf("  %s→%s %.3f%s", utf8(expected[i]).c_str(), p.text.c_str(), p.score, p.unsure ? "?" : "");
            for (std::size_t a = 0; a < p.alternatives.size(); ++a)
                if (a < 3 || same(p.alternatives[a].text, expected[i], ascii))
                    std::printf(" %s%s %.3f", a < 3 ? "" : "… ", p.alternatives[a].text.c_str(), p.alternatives[a].score);
            std::printf("\n");
        }
    }
}

// An empty count gives 0 rather than a division by zero.
double percent(int n, int of) { return of ? 100.0 * n / of : 0; }

// The font's glyphs of the set, in its order, packed into tiles and decoded
// back as the program reads a game's file.
std::vector<GlyphBitmap> glyphsOf(const Config &config, const std::u32string &set, std::u32string &shown)
{
    // A character for which the reader gives no pixels is left out of both shown and bytes, which
    // keeps glyph i of the result matched to shown[i]. shown is appended to and its size is the
    // number of glyphs decoded, so the caller must pass it in empty.
    const BitmapFontReader reader(config.font);
    std::string bytes;
    for (char32_t c : set) {
        const GlyphBitmap glyph = reader.glyph(c, config.layout.width, config.layout.height, config.shadow);
        if (glyph.pixels.empty())
            continue;
        shown += c;
        bytes += EncodeGlyph(glyph, config.layout);
    }
    return DecodeGlyphs(bytes, 0, shown.size(), config.layout);
}

// True if the recogniser's candidates come from the font being measured, which would make the
// score meaningless. Any Terminus or Unifont file counts too, whichever font the row measures; the
// names are searched without their first letter so that either case matches.
bool drawsFrom(const GlyphRecognizer &recognizer, const Config &config)
{
    for (const std::string &file : recognizer.fontFiles())
        if (file == config.font.file || file.find("erminus") != std::string::npos || file.find("nifont") != std::string::npos)
            return true;
    return false;
}

void printConfusions(const std::map<std::string, std::map<std::string, int>> &confusions, const char *how)
{
    for (const auto &[set, confused] : confusions) {
        // The count goes first in the pair so that sorting in descending order puts the commonest
        // misreading on top; equal counts fall back to the text, which keeps the order the same
        // from run to run.
        std::vector<std::pair<int, std::string>> ranked;
        for (const auto &[pair, n] : confused)
            ranked.emplace_back(n, pair);
        std::ranges::sort(ranked, std::greater<>());
        std::printf("%s, commonest misreadings (%s):", set.c_str(), how);
        for (std::size_t i = 0; i < std::min<std::size_t>(12, ranked.size()); ++i)
            std::printf(" %s×%d", ranked[i].second.c_str(), ranked[i].first);
        std::printf("\n");
    }
}

// Measures each chosen row twice, in order and by shape, and prints one line for it. Confusions
// are gathered by set, so the lists at the end add up all the fonts of a set. Returns 1 as soon as
// a row's candidates turn out to be drawn from its own font, leaving the rest unmeasured.
int accuracy(bool quick, const std::string &only, bool misses)
{
    std::printf("%-6s %-13s %-6s %-5s %-7s %6s %6s %6s %7s %s\n", "set", "font", "format", "cell", "order", "glyphs",
                "top-1", "top-3", "shape", "");
    std::map<std::string, std::map<std::string, int>> confusions, byShapeConfusions;
    std::map<std::string, bool> done;
    for (const Config &config : configs()) {
        if ((quick && done[config.set]) || (!only.empty() && only != config.set))
            continue;
        done[config.set] = true;
        const std::u32string set = CandidateSet(config.set);
        std::u32string shown;
        const std::vector<GlyphBitmap> glyphs = glyphsOf(config, set, shown);
        RecognitionOptions options;
        options.candidates = set;
        // Nine alternatives give --misses room to show a right answer that came below the third
        // place; the scores themselves look at two.
        options.alternatives = misses ? 9 : 3;
        GlyphRecognizer recognizer(options);
        if (drawsFrom(recognizer, config)) {
            std::printf("the candidates were drawn from the measured font: %s\n", config.font.file.c_str());
            return 1;
        }
        Score score;
        const bool ascii = std::string(config.set) == "ascii";
        count(recognizer.recognise(glyphs), shown, ascii, score, confusions[config.set], false, misses);
        // Only inOrder changes between the two recognisers, so the gap between the top-1 and shape
        // columns is what the order of the glyphs contributes.
        options.inOrder = false;
        GlyphRecognizer byShape(options);
        count(byShape.recognise(glyphs), shown, ascii, score, byShapeConfusions[config.set], true);
        const std::string cell = std::to_string(config.layout.width) + "x" + std::to_string(config.layout.height);
        std::printf("%-6s %-13s %-6s %-5s %-7s %6d %5.1f%% %5.1f%% %6.1f%% %s%s\n", config.set, config.font.name.c_str(),
                    std::string(TileFormatOf(config.layout.format).name).c_str(), cell.c_str(),
                    config.layout.order == TileOrder::Rows ? "rows" : "columns", score.count,
                    percent(score.top1, score.count), percent(score.top3, score.count),
                    percent(score.shapeTop1, score.count), config.tuning ? "tuning" : "held apart",
                    config.shadow ? ", shadowed" : "");
    }
    printConfusions(confusions, "in order");
    printConfusions(byShapeConfusions, "by shape alone");
    return 0;
}

} // namespace

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// `count` glyphs of `set` from the font, over and over, recognised from their
// bytes (the candidates drawn too) against decoding the same bytes alone.
void speed(const char *set, const Config &config, std::size_t count, double goal)
{
    std::u32string shown;
    const std::vector<GlyphBitmap> font = glyphsOf(config, CandidateSet(set), shown);
    std::string bytes;
    // Repeats the font's glyphs until there are count of them, so the font must have given at
    // least one. This is done before any clock starts.
    for (std::size_t i = 0; i < count; ++i)
        bytes += EncodeGlyph(font[i % font.size()], config.layout);

    const int passes = 200;
    auto start = Clock::now();
    std::size_t decoded = 0;
    // One decoding pass is short, so 200 are timed and averaged. The summed sizes also let the end
    // of the function check that each pass gave count glyphs: 256 × 200 = 51,200 for ascii.
    for (int i = 0; i < passes; ++i)
        decoded += DecodeGlyphs(bytes, 0, count, config.layout).size();
    const double decode = seconds(start) / passes;

    // Timed once, from drawing the candidates to the last proposal, with a decoding of the bytes
    // included. std::clock adds up the processor time of all threads, so it can exceed the wall
    // time when several cores work.
    start = Clock::now();
    const std::clock_t cpuStart = std::clock();
    RecognitionOptions options;
    options.candidates = CandidateSet(set);
    GlyphRecognizer recognizer(options);
    const auto proposals = recognizer.recognise(DecodeGlyphs(bytes, 0, count, config.layout));
    const double recognise = seconds(start);
    const double cpu = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    std::printf("%zu glyphs against %s (%zu candidates, %s %dx%d): %.3f s wall (goal %.1f s), %.3f s processor "
                "time on all cores; the decoder alone %.6f s; ratio %.0f\n",
                proposals.size(), set, options.candidates.size(), config.font.name.c_str(), config.layout.width,
                config.layout.height, recognise, goal, cpu, decode, recognise / decode);
    if (decoded != count * passes)
        std::printf("the decoder gave %zu glyphs\n", decoded);
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto has = [&](const char *word) { return std::ranges::find(args, word) != args.end(); };
    const auto only = std::ranges::find(args, "--only");
    // An --only with nothing after it passes an empty name, which filters no set out. A failed
    // accuracy run ends the program before the timing.
    if (!has("--speed") && accuracy(has("--quick"), only != args.end() && only + 1 != args.end() ? *(only + 1) : "", has("--misses")) != 0)
        return 1;
    if (only != args.end())
        return 0;
    const std::vector<Config> all = configs();
    speed("ascii", all[4], 256, 0.2);
    speed("kanji", all[15], 4096, 10);
    return 0;
}
