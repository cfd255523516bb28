#pragma once

#include "glyphs/GlyphShapes.h"
#include "tiles/Tiles.h"

#include <memory>
#include <string>
#include <vector>

namespace table {

struct GlyphGuess
{
    std::string text;   // UTF-8
    float score = 0;    // the shapes' likeness, 0 to 1
};

struct GlyphProposal
{
    std::string text;   // empty: a blank glyph, nothing proposed
    float score = 0;
    // Out of its neighbours' order, or a weak or near match: the user should
    // look at it.
    bool unsure = false;
    std::vector<GlyphGuess> alternatives;   // the next best, best first
};

struct RecognitionOptions
{
    std::u32string candidates;            // see CandidateSet
    std::vector<std::string> families;    // empty: sans, serif and monospaced faces (a typewriter's too, for Latin) for the candidates' script
    std::vector<int> inkColours;          // empty: found from the glyphs
    bool inOrder = true;                  // lean on the order fonts keep
    int alternatives = 3;
};

// Proposes for each of a font's glyphs the character it shows, from a set of
// candidates drawn with the machine's fonts (see CandidateFont).
//
// The glyphs are read as one font: the paper is their commonest colour, the
// ink the colours that match the candidates best (all the others, or one
// alone where the rest is a shadow or an outline), and their cell's usual
// top, baseline and width are laid over the drawn characters' own, so a
// glyph is compared where it sits in its cell. Glyphs that follow one another
// in the candidates' order, as a game's font follows its character set,
// support each other: a run proposes its neighbours, the distance most
// glyphs keep from their candidate places the rest, and a proposal out of
// order is marked unsure, but a neighbour's proposal is taken only where its
// shape is nearly as good as the best one.
class GlyphRecognizer
{
public:
    // Draws the candidates; raises TableError where no font answers.
    explicit GlyphRecognizer(RecognitionOptions options);
    ~GlyphRecognizer();
    GlyphRecognizer(const GlyphRecognizer &) = delete;
    GlyphRecognizer &operator=(const GlyphRecognizer &) = delete;

    // One proposal a glyph; all glyphs of one size.
    std::vector<GlyphProposal> recognise(const std::vector<GlyphBitmap> &glyphs);
    // The colours the last recognise took as ink.
    const InkColours &inkColours() const { return m_ink; }
    // The font files the candidates were drawn from.
    std::vector<std::string> fontFiles() const;

private:
    struct Family;
    class Matcher;
    // Takes the ink the user gave, or the choice that matches best.
    void chooseInk(const std::vector<GlyphBitmap> &glyphs);
    float inkTrial(const std::vector<GlyphBitmap> &glyphs, const InkColours &ink) const;

    RecognitionOptions m_options;
    std::vector<std::unique_ptr<Family>> m_families;
    InkColours m_ink{};
};

} // namespace table
