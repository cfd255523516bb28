#pragma once

#include "codec/Codec.h"

#include <string_view>

namespace table {

// `text` encoded with the fewest bytes: a shortest path over the text whose
// steps are those greedy encoding chooses among (every key text that starts
// a place, a control code followed by its parameters, "<$XX>", "{/}"), each
// text on its lowest key. Among encodings of the same length it takes, from
// the start, the step greedy encoding prefers, so that where the greedy
// encoding is shortest the two agree. Where no path covers the whole text,
// or the shortest one reads back as another text, the result is the greedy
// one: never longer, and refused just as it is.
// `known`, when given: some bytes and the text they decode to (as
// Codec::decode with Continuing), so that bytes found equal to them are not
// decoded again to be checked.
struct KnownDecoding
{
    std::string_view bytes;
    std::string_view text;
};
Encoded EncodeShortest(const Codec &codec, std::string_view text, Encoding encoding,
                       const KnownDecoding *known = nullptr);

// The same by the path over every place of the text, without taking the
// steps that are the only ones first (Codec::onlyStep):
// what those shortcuts must always agree with.
Encoded EncodeShortestByPath(const Codec &codec, std::string_view text, Encoding encoding,
                             const KnownDecoding *known = nullptr);

} // namespace table
