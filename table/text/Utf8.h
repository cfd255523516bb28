#pragma once

#include <cstddef>
#include <string_view>

namespace table {

// How a table's bytes are shown and how typed text becomes bytes. The bytes
// themselves never change with it.
enum class Encoding { Windows1250, Utf8 };

// EF BB BF at the very start of a file marks it as UTF-8; it belongs to no
// line.
inline constexpr std::string_view ByteOrderMark{"\xEF\xBB\xBF", 3};

// The length (1 to 4) of the well-formed UTF-8 sequence at the start of
// `bytes`, or 0 when none starts there: a stray continuation byte, an
// overlong form, a surrogate, a value past 10FFFF, or a cut sequence.
std::size_t Utf8SequenceLength(std::string_view bytes);

// Whether texts read one after another are all UTF-8, and whether any of
// them holds a byte past ASCII (in UTF-8, a sequence of more than one byte).
// Each text is checked on its own: a sequence never runs from one into the
// next.
class Utf8Check
{
public:
    void add(std::string_view bytes);

    bool valid() const { return m_valid; }
    bool multiByte() const { return m_multiByte; }

private:
    bool m_valid = true;
    bool m_multiByte = false;
};

// The ways of checking a text, each faster than the one before where the
// processor has it. Utf8Check takes the fastest; each must agree with the
// others on every text.
enum class Utf8Method { Sequences, Avx2, Avx512 };
bool Utf8MethodAvailable(Utf8Method method);

// Whether `bytes` are UTF-8, by `method` (one that is available); sets
// `nonAscii` when any byte is 80 or more, and leaves it otherwise.
bool CheckUtf8(Utf8Method method, std::string_view bytes, bool &nonAscii);

} // namespace table
