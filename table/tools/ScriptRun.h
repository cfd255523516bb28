#pragma once

#include "codec/Codec.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace table {

struct InsertPlan;

// A table that a script's "#ADDTBL" names, as its file is read (the caller
// says relative to what); null when it cannot be read.
using ScriptTables = std::function<std::shared_ptr<const Codec>(std::string_view name)>;

// The keys a script reads and writes, as Atlas reads a table: an end marker
// without a label is "<END>", a line break without one "<LINE>". A script's
// line breaks are layout, so these are how such markers are written in it.
std::vector<TableKey> ScriptKeys(std::vector<TableKey> keys);

// What inserting a script of Atlas's commands into `file` writes: the texts
// packed one after another from each "#JMP", the pointers its commands
// write, or the problems that forbid it (then nothing is written). `first`
// is the table of the script's first "#ADDTBL" (the one the user gave);
// `tables` reads the others.
InsertPlan RunScript(std::string_view script, std::string_view file, std::shared_ptr<const Codec> first,
                     Encoding encoding, const ScriptTables &tables);

// Whether a script needs the commands above: any command but "#VAR",
// "#ACTIVETBL", "#JMP" and one "#ADDTBL". A script without them keeps the
// room rule of one string to a "#JMP".
bool UsesScriptCommands(std::string_view script);

} // namespace table
