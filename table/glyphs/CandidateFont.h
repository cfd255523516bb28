#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace table {

// A character drawn by a font on the machine, large and anti-aliased, for
// glyphs to be compared with. Coordinates in pixels from the pen's origin
// on the baseline, y growing downwards.
struct DrawnCharacter
{
    char32_t character = 0;
    int left = 0;    // the bitmap's first column
    int top = 0;     // its first row (negative: above the baseline)
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage;   // 0 to 255, row by row
    bool blank() const { return width == 0 || height == 0; }
};

// The outline fonts of a family, found through fontconfig and drawn with
// FreeType. A character the family lacks is drawn with the first outline
// font fontconfig ranks after it that has it. Bitmap fonts are never used:
// the characters are drawn at any size, and a bitmap font installed beside
// a game's font could be its very copy.
class CandidateFont
{
public:
    // Raises TableError where fontconfig or FreeType cannot start, or no
    // outline font answers the family.
    explicit CandidateFont(const std::string &family);
    ~CandidateFont();
    CandidateFont(const CandidateFont &) = delete;
    CandidateFont &operator=(const CandidateFont &) = delete;

    // The family of the font drawn for most characters.
    const std::string &family() const { return m_family; }
    // `c` drawn `pixels` high a em; empty where no font has it.
    DrawnCharacter draw(char32_t c, int pixels);
    // The files drawn from so far.
    std::vector<std::string> files() const;

private:
    struct Faces;
    std::unique_ptr<Faces> m_faces;
    std::string m_family;
};

} // namespace table
