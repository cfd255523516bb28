#pragma once

#include <QtGlobal>

#include <string_view>

// What a view is given of a cell's text. A cell shows a few dozen
// characters, but a file may hold a line of 64 MiB, and converting or laying
// out all of it would stall every paint and every move to the cell.
namespace ShownText {

// The most characters of a text a cell draws.
constexpr qsizetype MaxCharacters = 1024;

// The start of a cell's bytes that holds its first MaxCharacters characters
// in any encoding a cell is shown in (a character takes at most 4 bytes).
constexpr std::string_view start(std::string_view bytes)
{
    return bytes.substr(0, 4 * MaxCharacters);
}

// Whether a text is past what a cell editor holds (a line edit takes 32767
// characters, four bytes at most each): such a text is shown cut, in a
// read-only editor, and is never converted whole.
constexpr bool tooLongToEdit(std::string_view bytes)
{
    return bytes.size() > 4 * 32767;
}

} // namespace ShownText
