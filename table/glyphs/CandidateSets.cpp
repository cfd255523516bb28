/*
 * Builds ordered lists of distinct code points, from named sets or from a caller's UTF-8 text.
 * Both public functions gather their characters first, then pass them through appendNew, where
 * blanks and repeats are dropped.
 */
#include "glyphs/CandidateSets.h"

#include "model/TableError.h"
#include "text/Unicode.h"
#include "text/Utf8.h"

#include <algorithm>

namespace table {

namespace {

constexpr std::string_view JisLevel1 =
#include "glyphs/JisLevel1.inc"
    ;

// The Japanese punctuation of JIS X 0208's first row that game fonts keep,
// in that row's order.
constexpr std::string_view KanaPunctuation = "、。，．・：；？！゛゜ヽヾゝゞ々ー―／～…「」『』（）";

// Both ends are included, so `last` must be below the largest char32_t value or the loop would
// never end.
std::u32string range(char32_t first, char32_t last)
{
    std::u32string characters;
    for (char32_t c = first; c <= last; ++c)
        characters += c;
    return characters;
}

std::u32string decode(std::string_view utf8)
{
    std::u32string characters;
    while (!utf8.empty()) {
        const std::size_t length = Utf8SequenceLength(utf8);
        // Raising here also keeps the loop finite: removing a prefix of 0 bytes would never
        // shorten the view.
        if (length == 0)
            throw TableError("Plik znaków nie jest w UTF-8");
        characters += DecodeUtf8(utf8.substr(0, length));
        utf8.remove_prefix(length);
    }
    return characters;
}

std::u32string namedSet(std::string_view name)
{
    if (name == "ascii")
        return range(0x21, 0x7E);
    // Ó and ó are not in the literal, as the range already holds them (0xD3 and 0xF3).
    if (name == "latin")
        return range(0x21, 0x7E) + range(0xA1, 0xFF) + U"ĄĆĘŁŃŚŹŻąćęłńśźż";
    if (name == "kana")
        return decode(KanaPunctuation) + range(0x3041, 0x3093) + range(0x30A1, 0x30F6);
    if (name == "kanji")
        return decode(JisLevel1);
    throw TableError("Nieznany zbiór znaków „" + std::string(name) + "” (są: ascii, latin, kana, kanji)");
}

// Searches the growing set for each character, so repeats within `characters` are dropped too and
// first places are kept.
void appendNew(std::u32string &set, std::u32string_view characters)
{
    for (char32_t c : characters)
        if (c != U' ' && c != U'\t' && c != U'\n' && c != U'\r' && c != 0xA0 && c != 0x3000
            && c != 0xFEFF && std::ranges::find(set, c) == set.end())
            set += c;
}

} // namespace

std::u32string CandidateSet(std::string_view names)
{
    std::u32string set;
    while (true) {
        const std::size_t comma = names.find(',');
        // Without a comma, npos makes substr take all that is left. A trailing comma, as in
        // "ascii,", leaves an empty name, which namedSet rejects.
        appendNew(set, namedSet(names.substr(0, comma)));
        if (comma == std::string_view::npos)
            return set;
        names.remove_prefix(comma + 1);
    }
}

std::u32string CandidateCharacters(std::string_view utf8)
{
    std::u32string set;
    appendNew(set, decode(utf8));
    return set;
}

} // namespace table
