#include "glyphs/GlyphRecognizer.h"

#include "glyphs/GlyphOrder.h"
#include "text/Unicode.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace table {

namespace {

// Candidates are drawn this many pixels a em: enough detail for a 16x16
// kanji, little enough to draw 3,000 of them in a blink.
constexpr int EmPixels = 64;
// Past this many candidate shapes, each glyph first looks at all of them
// coarsely and weighs only the best ShortList of them in full.
constexpr std::size_t CoarseFrom = 600;
constexpr std::size_t ShortList = 48;
constexpr std::size_t Ranked = 10;
// What following the order is worth, in likeness, and how much worse than
// the best shape the order may choose, in parts of what the best one lacks
// (a shape at 0.95 lets the order go down to 0.80; one at 0.99, to 0.96).
constexpr float OrderBonus = 0.3f;
constexpr float OrderReach = 3;
constexpr float OrderAnchor = 0.15f;
// Below this likeness a proposal is unsure whatever its order.
constexpr float SureLikeness = 0.6f;
constexpr float SureMargin = 0.03f;
// What it costs, in likeness, that a candidate's ink, placed in the cell,
// starts or ends higher or lower than the glyph's (past half a pixel of
// rounding), or is wider or narrower (past a pixel), a cost a glyphs'
// height (cap height or em) of difference: the shapes' likeness alone hardly
// tells a dot from a comma.
constexpr float HeightCost = 0.3f;
constexpr float WidthCost = 0.15f;
// A candidate moved up or down onto the glyph's ink pays this much of the
// height cost a pixel moved.
constexpr float ShiftCost = 1.0f;

float excess(float difference, float slack)
{
    return std::max(0.0f, std::abs(difference) - slack);
}

bool cjk(char32_t c) { return c >= 0x2E80; }

std::vector<std::string> defaultFamilies(const std::u32string &candidates)
{
    const auto wide = std::ranges::count_if(candidates, cjk);
    if (wide * 2 > std::ptrdiff_t(candidates.size()))
        return {"Noto Sans CJK JP", "Noto Serif CJK JP"};
    // A typewriter face beside them: pixel fonts draw their dashes and
    // signs cell-wide, as it does, where DejaVu draws them short.
    return {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono", "FreeMono"};
}

std::string utf8(char32_t c)
{
    std::string text;
    AppendUtf8(text, c);
    return text;
}

} // namespace

struct GlyphRecognizer::Family
{
    std::unique_ptr<CandidateFont> font;
    std::vector<DrawnCharacter> drawn;   // one a candidate
    float top = 0, bottom = 1, width = 1;
};

// The shapes of a set of glyphs, read with one choice of ink, against every
// family's candidates placed in their cell.
class GlyphRecognizer::Matcher
{
public:
    Matcher(const std::vector<std::unique_ptr<Family>> &families, std::size_t candidates,
            const std::vector<GlyphBitmap> &glyphs, const InkColours &ink)
        : m_candidates(candidates)
    {
        std::vector<float> tops, bottoms, widths;
        for (const GlyphBitmap &glyph : glyphs) {
            m_boxes.push_back(InkBoxOf(glyph, ink));
            const InkBox &box = m_boxes.back();
            if (!box.empty()) {
                tops.push_back(float(box.top));
                bottoms.push_back(float(box.bottom));
                widths.push_back(float(box.right - box.left));
            }
        }
        if (glyphs.empty())
            return;
        m_grid = {glyphs[0].width * ShapeScale, glyphs[0].height * ShapeScale};
        m_coarse = families.size() * candidates > CoarseFrom;
        for (std::size_t g = 0; g < glyphs.size(); ++g)
            m_glyphs.push_back(blank(g) ? std::vector<float>{} : GlyphShape(glyphs[g], ink, m_boxes[g]));
        Placement placement;
        placement.glyphTop = Median(tops);
        placement.glyphBottom = std::max(Median(bottoms), placement.glyphTop + 1);
        placement.glyphWidth = std::max(Median(widths), 1.0f);
        m_height = placement.glyphBottom - placement.glyphTop;
        for (const auto &family : families) {
            placement.fontTop = family->top;
            placement.fontBottom = family->bottom;
            placement.fontWidth = family->width;
            auto &shapes = m_shapes.emplace_back();
            auto &placed = m_placed.emplace_back();
            for (const DrawnCharacter &drawn : family->drawn) {
                shapes.push_back(drawn.blank() ? std::vector<float>{} : CandidateShape(drawn, placement, m_grid));
                const InkBox box = InkBoxOf(drawn);
                placed.push_back({placement.glyphBottom + (float(box.top) - placement.fontBottom) * placement.scaleY(),
                                  placement.glyphBottom + (float(box.bottom) - placement.fontBottom) * placement.scaleY(),
                                  float(box.right - box.left) * placement.scaleX()});
            }
        }
        if (m_coarse)
            makeCoarse();
    }

    bool blank(std::size_t g) const { return m_boxes[g].empty(); }

    float score(std::size_t g, std::size_t c) const
    {
        float best = 0;
        const InkBox &glyph = m_boxes[g];
        for (std::size_t f = 0; f < m_shapes.size(); ++f) {
            if (m_shapes[f][c].empty())
                continue;
            const PlacedBox &box = m_placed[f][c];
            const float widthCost = WidthCost * excess(box.width - float(glyph.right - glyph.left), 1.0f);
            const auto cost = [&](float shift) {
                return (HeightCost * (excess(box.top + shift - glyph.top, 0.5f)
                                      + excess(box.bottom + shift - glyph.bottom, 0.5f) + ShiftCost * std::abs(shift))
                        + widthCost)
                       / m_height;
            };
            const float *shape = m_glyphs[g].data(), *candidate = m_shapes[f][c].data();
            best = std::max(best, Likeness(shape, candidate, m_grid.size()) - cost(0));
            // Fonts disagree on where some signs sit (a tilde at the top or
            // in the middle): the candidate moved onto the glyph's ink too,
            // for about half what being that far off costs in the cell.
            const int steps = int(std::lround(((glyph.top + glyph.bottom) - (box.top + box.bottom)) * ShapeScale / 2.0f));
            if (steps == 0 || std::abs(steps) >= m_grid.height)
                continue;
            const std::size_t skip = std::size_t(std::abs(steps)) * std::size_t(m_grid.width);
            const float moved = steps > 0 ? Likeness(shape + skip, candidate, m_grid.size() - skip)
                                          : Likeness(shape, candidate + skip, m_grid.size() - skip);
            best = std::max(best, moved - cost(float(steps) / ShapeScale));
        }
        return best;
    }

    // The best `count` candidates for glyph `g`, best first.
    std::vector<std::pair<std::size_t, float>> ranked(std::size_t g, std::size_t count) const
    {
        std::vector<std::pair<std::size_t, float>> all;
        for (std::size_t c = 0; c < m_candidates; ++c)
            all.emplace_back(c, m_coarse ? coarseScore(g, c) : score(g, c));
        const auto byScore = [](const auto &a, const auto &b) { return a.second > b.second; };
        if (m_coarse) {
            const std::size_t keep = std::min(ShortList, all.size());
            std::ranges::partial_sort(all, all.begin() + std::ptrdiff_t(keep), byScore);
            all.resize(keep);
            for (auto &[c, likeness] : all)
                likeness = score(g, c);
        }
        count = std::min(count, all.size());
        std::ranges::partial_sort(all, all.begin() + std::ptrdiff_t(count), byScore);
        all.resize(count);
        return all;
    }

private:
    // A candidate's ink box in the glyphs' cell.
    struct PlacedBox
    {
        float top, bottom, width;
    };

    void makeCoarse()
    {
        const int factor = 2 * ShapeScale;
        m_coarseGrid = m_grid.size() / std::size_t(factor * factor);
        for (const auto &glyph : m_glyphs)
            m_coarseGlyphs.push_back(glyph.empty() ? glyph : PooledShape(glyph, m_grid, factor));
        for (const auto &shapes : m_shapes) {
            auto &coarse = m_coarseShapes.emplace_back();
            for (const auto &shape : shapes)
                coarse.push_back(shape.empty() ? shape : PooledShape(shape, m_grid, factor));
        }
    }

    float coarseScore(std::size_t g, std::size_t c) const
    {
        float best = 0;
        for (const auto &shapes : m_coarseShapes)
            if (!shapes[c].empty())
                best = std::max(best, Likeness(m_coarseGlyphs[g].data(), shapes[c].data(), m_coarseGrid));
        return best;
    }

    std::size_t m_candidates;
    ShapeGrid m_grid;
    bool m_coarse = false;
    float m_height = 1;   // the glyphs' usual height of ink
    std::size_t m_coarseGrid = 0;
    std::vector<InkBox> m_boxes;
    std::vector<std::vector<float>> m_glyphs, m_coarseGlyphs;
    std::vector<std::vector<std::vector<float>>> m_shapes, m_coarseShapes;   // family, candidate
    std::vector<std::vector<PlacedBox>> m_placed;
};

GlyphRecognizer::GlyphRecognizer(RecognitionOptions options) : m_options(std::move(options))
{
    if (m_options.families.empty())
        m_options.families = defaultFamilies(m_options.candidates);
    for (const std::string &name : m_options.families) {
        auto family = std::make_unique<Family>();
        family->font = std::make_unique<CandidateFont>(name);
        std::vector<float> tops, bottoms, widths;
        for (char32_t c : m_options.candidates) {
            family->drawn.push_back(family->font->draw(c, EmPixels));
            const InkBox box = InkBoxOf(family->drawn.back());
            if (!box.empty()) {
                tops.push_back(float(box.top));
                bottoms.push_back(float(box.bottom));
                widths.push_back(float(box.right - box.left));
            }
        }
        family->top = Median(tops);
        family->bottom = std::max(Median(bottoms), family->top + 1);
        family->width = std::max(Median(widths), 1.0f);
        m_families.push_back(std::move(family));
    }
}

GlyphRecognizer::~GlyphRecognizer() = default;

std::vector<std::string> GlyphRecognizer::fontFiles() const
{
    std::vector<std::string> files;
    for (const auto &family : m_families)
        for (const std::string &file : family->font->files())
            if (std::ranges::find(files, file) == files.end())
                files.push_back(file);
    return files;
}

// How well the glyphs read with `ink` match their best candidates, over a
// sample of them.
float GlyphRecognizer::inkTrial(const std::vector<GlyphBitmap> &glyphs, const InkColours &ink) const
{
    constexpr std::size_t Sample = 24;
    std::vector<GlyphBitmap> sample;
    const std::size_t step = std::max<std::size_t>(1, glyphs.size() / Sample);
    for (std::size_t g = 0; g < glyphs.size() && sample.size() < Sample; g += step)
        if (!InkBoxOf(glyphs[g], ink).empty())
            sample.push_back(glyphs[g]);
    if (sample.empty())
        return 0;
    const Matcher matcher(m_families, m_options.candidates.size(), sample, ink);
    float sum = 0;
    for (std::size_t g = 0; g < sample.size(); ++g)
        sum += matcher.ranked(g, 1).front().second;
    return sum / float(sample.size());
}

void GlyphRecognizer::chooseInk(const std::vector<GlyphBitmap> &glyphs)
{
    if (!m_options.inkColours.empty()) {
        m_ink = {};
        for (int c : m_options.inkColours)
            m_ink[std::size_t(c) & 255] = true;
        return;
    }
    const std::vector<InkColours> choices = InkChoices(glyphs);
    m_ink = choices.front();
    float best = -1;
    for (const InkColours &choice : choices)
        if (const float trial = choices.size() > 1 ? inkTrial(glyphs, choice) : 0; trial > best) {
            best = trial;
            m_ink = choice;
        }
}

std::vector<GlyphProposal> GlyphRecognizer::recognise(const std::vector<GlyphBitmap> &glyphs)
{
    std::vector<GlyphProposal> proposals(glyphs.size());
    if (glyphs.empty() || m_options.candidates.empty())
        return proposals;
    chooseInk(glyphs);
    const Matcher matcher(m_families, m_options.candidates.size(), glyphs, m_ink);

    std::vector<OrderedGlyph> shown;   // the glyphs with ink
    std::vector<std::size_t> index;
    for (std::size_t g = 0; g < glyphs.size(); ++g)
        if (!matcher.blank(g)) {
            shown.push_back({g, {}});
            index.push_back(g);
        }
    // The glyphs are ranked on every core: each reads the matcher only.
    {
        const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 16);
        std::vector<std::jthread> workers;
        for (std::size_t t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                for (std::size_t i = t; i < shown.size(); i += threads)
                    shown[i].ranked = matcher.ranked(index[i], Ranked);
            });
    }
    if (shown.empty())
        return proposals;
    std::vector<std::size_t> chosen;
    if (m_options.inOrder) {
        const auto score = [&](std::size_t i, std::size_t c) { return matcher.score(index[i], c); };
        chosen = FollowOrder(shown, m_options.candidates.size(), score, {OrderBonus, OrderReach, OrderAnchor});
    } else {
        for (const OrderedGlyph &glyph : shown)
            chosen.push_back(glyph.ranked.front().first);
    }

    for (std::size_t i = 0; i < shown.size(); ++i) {
        GlyphProposal &proposal = proposals[index[i]];
        proposal.text = utf8(m_options.candidates[chosen[i]]);
        proposal.score = matcher.score(index[i], chosen[i]);
        const auto &ranked = shown[i].ranked;
        for (const auto &[c, likeness] : ranked)
            if (c != chosen[i] && int(proposal.alternatives.size()) < m_options.alternatives)
                proposal.alternatives.push_back({utf8(m_options.candidates[c]), likeness});
        const float rival = proposal.alternatives.empty() ? 0 : proposal.alternatives.front().score;
        const bool weak = proposal.score < SureLikeness || proposal.score - rival < SureMargin;
        proposal.unsure = m_options.inOrder ? !InOrder(shown, chosen, i) || proposal.score < SureLikeness : weak;
    }
    return proposals;
}

} // namespace table
