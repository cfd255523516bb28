#pragma once

#include "dictionary/Corpus.h"
#include "dictionary/Dictionary.h"

#include <cstdint>
#include <string>
#include <vector>

namespace table::dictionary {

struct Candidate
{
    std::string text;
    std::vector<std::uint32_t> at;   // where it comes in the corpus, overlapping, in order
};

// The texts of two characters up to the limit that come at least twice in
// the corpus's runs (a longer one only where both its shorter ones do),
// that `encoding` can write, at most `keep` of them, those that would save
// most if each character took a byte first; with where each comes.
std::vector<Candidate> FindCandidates(const Corpus &corpus, const DictionaryLimits &limits, Encoding encoding,
                                      std::size_t keep);

} // namespace table::dictionary
