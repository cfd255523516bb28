#pragma once

#include "Utf8.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace table {

struct TableProblem
{
    enum class Kind
    {
        KeyTwice,       // a key on two lines: the later one wins
        SharedText,     // one text on several keys: encoding takes the lowest
        PrefixText,     // a text that is the start of another
        OtherLine,      // a line kept as it is but not understood
        NoEndMarker,    // no key ends a string
    };

    Kind kind;
    std::size_t line = 0;   // of the file, from 1; 0 for the table as a whole
    std::string key;        // the key's bytes, when the problem is about one
    std::string message;    // UTF-8, for the user

    friend bool operator==(const TableProblem &, const TableProblem &) = default;
};

// The problems of a table file's text (after any byte order mark), in line
// order, the table's own problems last. Lines are those the reader sees; a
// multi-byte entry among the other lines is an entry here. `encoding` is the
// one the table's texts are quoted in.
std::vector<TableProblem> CheckTable(std::string_view fileText, Encoding encoding);

} // namespace table
