// The UTF-8 check of a file's text against reading it sequence by sequence:
// each check that takes many bytes at a time must say "valid" exactly when
// every sequence is well formed, and see bytes past ASCII exactly when there
// are some. The input is checked whole and cut into two texts at its first
// byte's place, since a sequence never runs from one text into the next.

#include "text/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

bool validBySequences(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = table::Utf8SequenceLength(bytes.substr(i));
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

bool beyondAscii(std::string_view bytes)
{
    return std::ranges::any_of(bytes, [](char c) { return (c & 0x80) != 0; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);

    table::Utf8Check whole;
    whole.add(bytes);
    if (whole.valid() != validBySequences(bytes))
        std::abort();
    if (whole.valid() && whole.multiByte() != beyondAscii(bytes))
        std::abort();
    // Each way of checking that this processor has, not only the fastest.
    for (const auto method : {table::Utf8Method::Sequences, table::Utf8Method::Avx2, table::Utf8Method::Avx512}) {
        if (!table::Utf8MethodAvailable(method))
            continue;
        bool nonAscii = false;
        if (table::CheckUtf8(method, bytes, nonAscii) != whole.valid()
            || (whole.valid() && nonAscii != whole.multiByte()))
            std::abort();
    }

    if (size > 0) {
        const std::size_t cut = std::min<std::size_t>(data[0], size);
        table::Utf8Check pieces;
        pieces.add(bytes.substr(0, cut));
        pieces.add(bytes.substr(cut));
        if (pieces.valid() != (validBySequences(bytes.substr(0, cut)) && validBySequences(bytes.substr(cut))))
            std::abort();
    }
    return 0;
}
