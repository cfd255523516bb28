#pragma once

#include "codec/Codec.h"
#include "io/FileAccess.h"
#include "text/Unicode.h"

#include <string>
#include <vector>

// A table file's text after any byte order mark, and the encoding its
// texts are in.
std::string_view TableText(const table::MappedFile &file, table::Encoding &encoding);

// A table's keys as the codec takes them, each once, with their texts in
// UTF-8: read from the file as a load reads it, but with nothing else kept.
// `encoding`, when given, receives the table's.
std::vector<table::TableKey> tableKeys(const std::string &name, table::Encoding *encoding = nullptr);

// A script goes out in its table's encoding, as Atlas compares a script's
// bytes with its table's: the UTF-8 text `text` as Windows-1250 for such a
// table (a piece with a character Windows-1250 has not stays UTF-8).
std::string ScriptOut(std::string_view text, table::Encoding encoding);
// A script read in: in UTF-8 when it is, else in the table's encoding. A
// UTF-8 script is the one given, not a copy; another is converted into
// `converted`.
std::string_view ScriptIn(std::string_view script, table::Encoding encoding, std::string &converted);
