#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace table {

// The characters a glyph may be recognised as, in the order a font of that
// set keeps them (a game's font follows its character set: ASCII, the JIS
// rows, the kana rows), which recognition leans on.
//   ascii  printable ASCII (the space left out: it draws nothing)
//   latin  ascii, Latin-1's letters and signs, and the Polish letters
//   kana   Japanese punctuation, hiragana, katakana (JIS X 0208 rows 1, 4, 5)
//   kanji  JIS X 0208 level 1, 2,965 kanji in the standard's order
// `names` is one name or several joined by commas, in that order; a
// character is kept once, where it first comes. Raises TableError for an
// unknown name.
std::u32string CandidateSet(std::string_view names);
// The characters of a UTF-8 text (a file the user gives), in its order,
// each once, with spaces, tabs and line ends left out. Raises TableError
// where the text is not UTF-8.
std::u32string CandidateCharacters(std::string_view utf8);

} // namespace table
