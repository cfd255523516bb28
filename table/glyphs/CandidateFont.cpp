/*
 * Draws single characters as grey coverage bitmaps, using fontconfig to rank fonts for a family
 * and FreeType to render. The constructor sorts the fonts and settles the family name; each draw
 * then walks the ranking for the first outline font that has the character, so different
 * characters may come from different fonts. Faces holds the library, the ranking and the opened
 * faces, and files() reports what has been opened so far.
 */
#include "glyphs/CandidateFont.h"

#include "model/TableError.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace table {

// The fonts fontconfig ranks for the family, opened as they are first
// needed.
struct CandidateFont::Faces
{
    FT_Library library = nullptr;
    FcFontSet *ranked = nullptr;
    std::vector<FT_Face> faces;   // one a ranked font, null until opened
    std::vector<std::string> files;

    // Faces go before the library that made them. The null checks matter because the constructor
    // can throw with only some of this set up.
    ~Faces()
    {
        for (FT_Face face : faces)
            if (face)
                FT_Done_Face(face);
        if (ranked)
            FcFontSetDestroy(ranked);
        if (library)
            FT_Done_FreeType(library);
    }

    bool outline(int i) const
    {
        // A property the pattern lacks leaves its value false, so such a font is passed over.
        FcBool scalable = FcFalse, outline = FcFalse;
        FcPatternGetBool(ranked->fonts[i], FC_SCALABLE, 0, &scalable);
        FcPatternGetBool(ranked->fonts[i], FC_OUTLINE, 0, &outline);
        return scalable && outline;
    }

    FT_Face face(int i)
    {
        if (!faces[i]) {
            FcChar8 *file = nullptr;
            int index = 0;
            FcPatternGetString(ranked->fonts[i], FC_FILE, 0, &file);
            FcPatternGetInteger(ranked->fonts[i], FC_INDEX, 0, &index);
            // A font that fails to open stays null with no file recorded, and is tried again the
            // next time it is asked for.
            if (!file || FT_New_Face(library, reinterpret_cast<const char *>(file), index, &faces[i]) != 0)
                return faces[i] = nullptr;
            files[i] = reinterpret_cast<const char *>(file);
        }
        return faces[i];
    }

    // The first outline font with `c`.
    FT_Face faceFor(char32_t c)
    {
        for (int i = 0; i < ranked->nfont; ++i) {
            if (!outline(i))
                continue;
            // The charset is asked first, so that a font without the character is not opened for
            // nothing; the opened face must then confirm it has a glyph.
            FcCharSet *charset = nullptr;
            if (FcPatternGetCharSet(ranked->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch
                || !FcCharSetHasChar(charset, c))
                continue;
            if (FT_Face f = face(i); f && FT_Get_Char_Index(f, c) != 0)
                return f;
        }
        return nullptr;
    }
};

CandidateFont::CandidateFont(const std::string &family) : m_faces(std::make_unique<Faces>())
{
    if (!FcInit() || FT_Init_FreeType(&m_faces->library) != 0)
        throw TableError("Nie można uruchomić fontconfig ani FreeType");
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(family.c_str()));
    // This only sways the ranking: fonts that are not scalable can still be in it, hence the
    // outline() checks.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    m_faces->ranked = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    if (!m_faces->ranked || m_faces->ranked->nfont == 0)
        throw TableError("Nie znaleziono czcionki „" + family + "”");
    // face() indexes both lists by rank without a check, so they need a place for each ranked
    // font.
    m_faces->faces.assign(m_faces->ranked->nfont, nullptr);
    m_faces->files.assign(m_faces->ranked->nfont, {});
    // The name kept is that of the best outline font, which may be a substitute for the family
    // asked for.
    for (int i = 0; i < m_faces->ranked->nfont && m_family.empty(); ++i) {
        FcChar8 *name = nullptr;
        if (m_faces->outline(i) && FcPatternGetString(m_faces->ranked->fonts[i], FC_FAMILY, 0, &name) == FcResultMatch)
            m_family = reinterpret_cast<const char *>(name);
    }
    if (m_family.empty())
        throw TableError("Nie znaleziono czcionki „" + family + "”");
}

// Defined here, where Faces is a complete type and can be destroyed.
CandidateFont::~CandidateFont() = default;

DrawnCharacter CandidateFont::draw(char32_t c, int pixels)
{
    DrawnCharacter drawn;
    drawn.character = c;
    FT_Face face = m_faces->faceFor(c);
    if (!face || FT_Set_Pixel_Sizes(face, 0, pixels) != 0
        || FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0)
        return drawn;
    const FT_Bitmap &bitmap = face->glyph->bitmap;
    // The copy below takes one byte a pixel, which only the grey mode gives.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return drawn;
    drawn.left = face->glyph->bitmap_left;
    // FreeType measures the top upwards from the baseline; here down is positive, so a glyph
    // reaching 12 rows above it gets -12.
    drawn.top = -face->glyph->bitmap_top;
    drawn.width = int(bitmap.width);
    drawn.height = int(bitmap.rows);
    drawn.coverage.resize(std::size_t(drawn.width) * drawn.height);
    // Rows are copied one by one because the pitch may be larger than the width; the result has no
    // padding. The copy is needed, as the face's next load replaces its bitmap.
    for (int y = 0; y < drawn.height; ++y)
        std::copy_n(bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch, drawn.width,
                    drawn.coverage.begin() + std::ptrdiff_t(y) * drawn.width);
    return drawn;
}

std::vector<std::string> CandidateFont::files() const
{
    // The order is that of the ranking, and a file with several opened faces comes once for each.
    std::vector<std::string> files;
    for (const std::string &file : m_faces->files)
        if (!file.empty())
            files.push_back(file);
    return files;
}

} // namespace table
