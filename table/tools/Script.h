#pragma once

#include "codec/Codec.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace table {

// A file's text as a script: the strings of a range of bytes, each under the
// line that says where it goes, in the form the translation community's
// dumpers write and its inserters (Atlas) read:
//
//   #JMP($1F00,$1F1F)      the string's room: its first and its last byte
//   //Hello<LINE>          the text as dumped, kept as a comment
//   //World<END>
//   Hello<LINE>            the text to write, with the table's texts; a line
//   World<END>             break or an end without a label of its own is
//                          written as Atlas names them, "<LINE>" and "<END>",
//                          and a table's "\n" as "\n" at a line's end
//
// A string runs from where the one before it ended to where decoding ends it
// (its end token included), or to the end of the range. Its room is the bytes
// it holds. Lines beginning "//" are comments anywhere; "#VAR", "#ADDTBL" and
// "#ACTIVETBL" (an Atlas script's table lines) are passed over, the table
// being the one given; "#JMP($1F00)" alone takes as its room the string that
// is there in the file now. Each line's end is a line break of the text,
// unless the line ends with one already. The one empty line that ends a
// string's lines is only space between strings; any other empty line is a
// line break of its text.
//
// A script with any other of Atlas's commands (pointers, several tables) is
// read as Atlas reads it: see RunScript.
//
// Where a piece of a string would not come back from its text (a text on two
// keys, a text that starts a longer one, a line that would read as a
// command, a comment or nothing, a CR), the dump writes
// its bytes as "<$XX>" instead, so that inserting a dump unchanged gives back
// the same bytes.

// "$1F00": an address as a script writes it.
std::string ScriptAddress(std::size_t n);

// The first lines of a dump: its table as Atlas declares one.
std::string ScriptHeader(std::string_view tableName);
// `text`'s lines, each after "//", and a line's end.
void AppendCommented(std::string &block, std::string_view text);

// The end token that ends the string at the start of `bytes`, empty when
// none does.
std::string_view EndTokenOf(const Codec &codec, std::string_view bytes);

// How many bytes the string at the start of `bytes` holds: up to where
// decoding ends it, its end token included, or all of them.
std::size_t StringLength(const Codec &codec, std::string_view bytes);

// The whole script of the bytes of `file` from `offset` to `end`, handed to
// `out` a string at a time. `tableName` goes into the Atlas table lines.
// Raises TableError if some bytes cannot be written in a script at all (a
// table whose texts begin with "<$" can take an escape's place).
void DumpScript(std::string_view file, std::size_t offset, std::size_t end, const Codec &codec,
                Encoding encoding, std::string_view tableName,
                const std::function<void(std::string_view)> &out);

// As DumpScript, each string's room taken from `original`, the file as it
// was before (a translated file's strings end sooner than their rooms):
// under each room, the text of `file` there, up to its end token.
void DumpScriptInRooms(std::string_view file, std::string_view original, std::size_t offset, std::size_t end,
                       const Codec &codec, Encoding encoding, std::string_view tableName,
                       const std::function<void(std::string_view)> &out);

// A line of a script with what is wrong there.
struct ScriptProblem
{
    std::size_t line = 0;   // from 1
    std::string message;

    friend bool operator==(const ScriptProblem &, const ScriptProblem &) = default;
};

// One string of a script.
struct ScriptString
{
    std::size_t line = 0;                 // its "#JMP" line
    std::size_t textLine = 0;             // the line its text starts on
    std::size_t start = 0;
    std::optional<std::size_t> last;      // the room's last byte, when given
    std::string text;
};

struct ParsedScript
{
    std::vector<ScriptString> strings;
    std::vector<ScriptProblem> problems;
};

// Reads a script's lines (ending in LF or CR LF; a byte order mark at the
// start is passed over).
ParsedScript ParseScript(std::string_view script);
// The same a string at a time: each is handed to `take` once its text is
// read, and may be moved from there.
void ReadScript(std::string_view script, const std::function<void(ScriptString &)> &take,
                std::vector<ScriptProblem> &problems);

// A text encoded for its room under the room rule: the text is followed by
// the end token of the string the room holds now (unless it ends with one
// already), the token counted in the bytes it needs; a text that needs more
// bytes than the room has is refused, and the rest of a room it does not
// fill keeps its bytes.
struct Placement
{
    std::string bytes;        // what goes at the room's start
    std::size_t needed = 0;   // bytes the text takes, the added end token included
    std::size_t endToken = 0; // bytes of the end token added
    std::size_t room = 0;
    std::vector<UnmappedCharacter> unmapped;   // when any, there are no bytes
    std::optional<std::string> decodedBack;    // see Encoded

    bool fits() const { return unmapped.empty() && needed <= room; }
};

// `room` is the room's bytes as they are now.
Placement PlaceText(const Codec &codec, std::string_view text, Encoding encoding, std::string_view room);

// The bytes a placement needs, saying what of them its end token takes:
// "5 bajtów (w tym znacznik końca: 1 bajt)".
std::string NeededBytes(const Placement &placement);

// Bytes to write at an offset.
struct ScriptWrite
{
    std::size_t offset = 0;
    std::string bytes;
};

struct InsertPlan
{
    std::vector<ScriptWrite> writes;
    std::vector<ScriptProblem> problems;   // when any, nothing may be written
};

// What inserting a script into `file` writes, each string under the room
// rule, or the problems that forbid it: a line the script cannot have, a
// room outside the file or over another string's, a character with no
// entry, a text longer than its room. A script of Atlas's commands is run
// as RunScript runs it; `tables` reads the tables its "#ADDTBL" lines name
// after the first (which is `codec`'s).
InsertPlan PlanInsert(std::string_view script, std::string_view file, const Codec &codec, Encoding encoding,
                      const std::function<std::shared_ptr<const Codec>(std::string_view)> &tables = {});

// `bytes` decoded string after string, each on a line of its own; an end
// marker with no label of its own shows as "{/}". Texts in UTF-8 when the
// codec's keys are.
std::string StringsText(const Codec &codec, std::string_view bytes);

} // namespace table
