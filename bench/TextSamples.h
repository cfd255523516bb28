#pragma once

// Generated game-like texts for the encoding and dictionary benchmarks:
// sentences of common words drawn by their rank (Zipf's law), in strings of
// a few lines, each string ending in "{/}", and the table that writes them.

#include "codec/Codec.h"

#include <cstddef>
#include <string>
#include <vector>

enum class Language
{
    English,
    Polish,
};

// Strings of UTF-8 text, lines parted by "\n", each ending in "{/}", about
// `size` bytes in all.
std::vector<std::string> SampleStrings(Language language, std::size_t size);

// The strings as a script that dump writes: each under "#JMP($start,$end)"
// with its text as a comment, its room the length of its text.
std::string SampleScript(const std::vector<std::string> &strings);

// A one-byte table for the strings (UTF-8 texts): "{/}" on 00, a line break
// on 0A, the printable ASCII characters on their codes, the Polish letters
// on 01-09 and 0B-1A. 80-FF are free.
std::vector<table::TableKey> SampleTable();
