#pragma once

#include "text/Utf8.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace table {

// What the check finds. A problem is what a save would lose or change, or a
// line that decoding or encoding reads wrongly; anything else is a note.
struct TableProblem
{
    enum class Kind
    {
        // Problems
        KeyTwice,       // a one-byte key on two lines: a save keeps only the later
        NotWholeBytes,  // a key of an odd number of hex digits: no key is read
        LongMarker,     // a marker on more than one byte: only the first is the marker
        LostBookmark,   // a bookmark with no content: a save drops it
        // Notes
        KeyTwiceKept,   // a multi-byte key on two lines: both kept, the later used (one note for all)
        SharedText,     // one text on several keys: encoding takes the lowest
        PrefixText,     // a text that is the start of another
        OtherLine,      // a line kept as it is but not understood
        Comment,        // a comment line, kept as it is
        TableSwitch,    // a table switch ("!XX="), kept but not applied
        NoEndMarker,    // no key ends a string
    };

    Kind kind;
    std::size_t line = 0;   // of the file, from 1; 0 for the table as a whole
    std::string key;        // the key's bytes, when the problem is about one
    std::string message;    // UTF-8, for the user
    std::size_t count = 1;  // notes that repeat are one, on the first line

    bool isNote() const { return kind >= Kind::KeyTwiceKept; }

    friend bool operator==(const TableProblem &, const TableProblem &) = default;
};

// The problems of a table file's text (after any byte order mark), then its
// notes, each in line order, the table's own last. Lines are those the
// reader sees; a multi-byte entry or a control code among the other lines is
// a key here. Notes of one kind that come again are one note, with their
// count and first lines. `encoding` is the one the table's texts are quoted
// in.
std::vector<TableProblem> CheckTable(std::string_view fileText, Encoding encoding);
// The same, each handed to `out` in that order, for a table with more
// problems than are worth holding as messages.
void CheckTable(std::string_view fileText, Encoding encoding, const std::function<void(const TableProblem &)> &out);

} // namespace table
