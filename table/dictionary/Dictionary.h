#pragma once

#include "codec/Codec.h"
#include "text/Unicode.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace table {

// Texts for a table's free cells (pairs of letters, DTE, and longer words,
// MTE) that make a translation take fewer bytes. A proposal never holds or
// spans an end token, a line break, a control code or an escaped byte.

struct DictionaryLimits
{
    std::size_t maxLength = 8;   // characters in a proposal, 2 at least
    bool pairsOnly = false;      // two characters only
};

struct Proposal
{
    unsigned char byte = 0;
    std::string text;          // UTF-8
    std::size_t saving = 0;    // bytes it saved when it was chosen, beside those chosen before it

    friend bool operator==(const Proposal &, const Proposal &) = default;
};

struct Dictionary
{
    std::vector<Proposal> proposals;   // in the order chosen
    std::size_t bytesBefore = 0;       // the texts encoded with the table
    std::size_t bytesAfter = 0;        // ...and with the proposals
};

// The bytes from `first` to `last` that can take a proposal: no one-byte key
// has them, and no longer key starts with them (a proposal there would read
// as that key where the next byte fits it).
std::vector<unsigned char> FreeSlots(const std::vector<TableKey> &keys, unsigned char first = 0,
                                     unsigned char last = 0xFF);

// The texts of a file for the dictionary: the strings of a script (the
// dump/insert form), or, for a file with no "#JMP" string, its lines.
std::vector<std::string> DictionaryTexts(std::string_view file);

// Proposals for `slots` (free one-byte keys, in the order to fill) from the
// table's keys (texts in UTF-8) and the texts: each chosen, one after
// another, for the bytes it saves with the table and those chosen before it
// (the fewest bytes of each text, recounted as entries are chosen, since
// texts overlap); then each in turn given up for another candidate where
// that saves more. Only texts that `encoding` can write are proposed.
Dictionary ProposeDictionary(const std::vector<TableKey> &keys, const std::vector<std::string> &texts,
                             const std::vector<unsigned char> &slots, const DictionaryLimits &limits,
                             Encoding encoding);

// The classic choice to measure against: the pairs of characters that come
// most often (each counted without overlap), as many as `count`.
std::vector<std::string> FrequentPairs(const std::vector<TableKey> &keys, const std::vector<std::string> &texts,
                                       std::size_t count, Encoding encoding);

// The bytes of the texts encoded (the fewest bytes) with `keys` and the
// texts of `added` on `slots`, in order.
std::size_t EncodedSize(const std::vector<TableKey> &keys, const std::vector<std::string> &texts,
                        const std::vector<std::string> &added = {}, const std::vector<unsigned char> &slots = {});

} // namespace table
