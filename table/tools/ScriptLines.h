#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace table {

struct ScriptProblem;

// An argument of a script's command, as Atlas types them: a number ("$1F00"
// hexadecimal, "7936" decimal, either with a minus: "$-8000"), a string in
// double quotes, or a name (a variable's).
struct ScriptArgument
{
    enum class Kind { Number, String, Name };
    Kind kind = Kind::Number;
    std::int64_t number = 0;
    std::string text;   // a string's or a name's
};

// A line of a script that is not a comment: a command, or a line of text
// (its blanks kept; a line of blanks alone is empty text, which is nothing).
struct ScriptLine
{
    std::size_t line = 0;   // from 1
    bool command = false;
    std::string name;       // a command's, in capitals
    std::vector<ScriptArgument> arguments;
    std::string text;       // a text line's, or a command's line as written
};

// The lines of a script (ending in LF or CR LF; a byte order mark at the
// start passed over), read as Atlas reads them: a line whose first
// non-blank character is "#" is a command, "//" there makes a comment, and
// every other line is text. A command written wrongly is a problem on its
// line.
std::vector<ScriptLine> ReadScriptLines(std::string_view script, std::vector<ScriptProblem> &problems);

// Whether a line of text would be read as anything but itself: a command,
// a comment, or a line of blanks alone (which is no text).
bool ScriptLineIsUnsafe(std::string_view line);

} // namespace table
