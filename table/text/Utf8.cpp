#include "text/Utf8.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace table {

namespace {

// Inlined into the check, which runs for every line of a file.
[[gnu::always_inline]] inline std::size_t sequenceLength(std::string_view bytes)
{
    if (bytes.empty())
        return 0;
    const auto at = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned lead = at(0);
    if (lead < 0x80)
        return 1;
    std::size_t length;
    // The second byte's range rules out overlong forms, surrogates and
    // values past 10FFFF (RFC 3629's table).
    unsigned low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (bytes.size() < length || at(1) < low || at(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (at(i) < 0x80 || at(i) > 0xBF)
            return 0;
    return length;
}

} // namespace

std::size_t Utf8SequenceLength(std::string_view bytes)
{
    return sequenceLength(bytes);
}

namespace {

// The plain check, one sequence at a time: for a short text, and where the
// processor has no AVX2.
void checkBytes(std::string_view bytes, bool &valid, bool &multiByte)
{
    std::size_t i = 0;
    while (valid && i < bytes.size()) {
        // Most of a table is ASCII: skip it eight bytes at a time.
        if (i + 8 <= bytes.size()) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + i, sizeof word);
            if ((word & 0x8080808080808080u) == 0) {
                i += 8;
                continue;
            }
        }
        const std::size_t length = sequenceLength(bytes.substr(i));
        if (length == 0)
            valid = false;
        multiByte = multiByte || length != 1;
        i += length;
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
#define MORVANE_UTF8_SIMD 1

// Thirty-two bytes at a time with AVX2, sixty-four with AVX-512, after
// Keiser and Lemire, "Validating UTF-8 in less than one instruction per
// byte" (2021): every error shows in the high four bits of a byte and the
// whole of the byte before it, so three table lookups of 16 entries classify
// all pairs of bytes at once; the third and fourth bytes of a sequence are
// checked by where the leads two and three bytes back are. A table of
// thousands of CJK entries is a third multi-byte sequences, which a
// byte-by-byte check would walk one by one.
namespace simd {

// Each bit is one kind of error, set by the bytes' classes; a pair is wrong
// where a bit is set in all three lookups.
constexpr std::uint8_t TooShort = 1 << 0;    // a lead not followed by a continuation
constexpr std::uint8_t TooLong = 1 << 1;     // a continuation after ASCII
constexpr std::uint8_t Overlong3 = 1 << 2;   // E0 80..9F
constexpr std::uint8_t TooLarge = 1 << 3;    // past 10FFFF
constexpr std::uint8_t Surrogate = 1 << 4;   // ED A0..BF
constexpr std::uint8_t Overlong2 = 1 << 5;   // C0, C1
constexpr std::uint8_t TooLarge1000 = 1 << 6;
constexpr std::uint8_t Overlong4 = 1 << 6;   // F0 80..8F
constexpr std::uint8_t TwoConts = 1 << 7;    // a continuation after one
constexpr std::uint8_t Carry = TooShort | TooLong | TwoConts;

#define MORVANE_BYTES(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p)                          \
    _mm_setr_epi8(char(a), char(b), char(c), char(d), char(e), char(f), char(g), char(h),       \
                  char(i), char(j), char(k), char(l), char(m), char(n), char(o), char(p))

// The three tables of 16 entries, looked up by four bits of a byte: the
// first byte of a pair by its high and its low bits, the second by its high
// bits.
inline __m128i firstHighTable()
{
    return MORVANE_BYTES(
        TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TooLong,   // ASCII
        TwoConts, TwoConts, TwoConts, TwoConts,                                     // continuation
        TooShort | Overlong2,                                                       // C0..CF
        TooShort,                                                                   // D0..DF
        TooShort | Overlong3 | Surrogate,                                           // E0..EF
        TooShort | TooLarge | TooLarge1000 | Overlong4);                            // F0..FF
}

inline __m128i firstLowTable()
{
    return MORVANE_BYTES(
        Carry | Overlong3 | Overlong2 | Overlong4,   // _0
        Carry | Overlong2,                           // _1
        Carry, Carry,                                // _2, _3
        Carry | TooLarge,                            // _4
        Carry | TooLarge | TooLarge1000, Carry | TooLarge | TooLarge1000,
        Carry | TooLarge | TooLarge1000, Carry | TooLarge | TooLarge1000,
        Carry | TooLarge | TooLarge1000, Carry | TooLarge | TooLarge1000,
        Carry | TooLarge | TooLarge1000, Carry | TooLarge | TooLarge1000,
        Carry | TooLarge | TooLarge1000 | Surrogate,   // _D
        Carry | TooLarge | TooLarge1000, Carry | TooLarge | TooLarge1000);
}

inline __m128i secondHighTable()
{
    return MORVANE_BYTES(
        TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, TooShort,   // ASCII
        TooLong | Overlong2 | TwoConts | Overlong3 | TooLarge1000 | Overlong4,             // 80..8F
        TooLong | Overlong2 | TwoConts | Overlong3 | TooLarge,                             // 90..9F
        TooLong | Overlong2 | TwoConts | Surrogate | TooLarge,                             // A0..AF
        TooLong | Overlong2 | TwoConts | Surrogate | TooLarge,                             // B0..BF
        TooShort, TooShort, TooShort, TooShort);                                           // leads
}

// A block that ends in a lead needs the next block's bytes: subtracted from
// the last lane of a block, what is left is not 0 where a sequence is open.
inline __m128i lastLeadsLane()
{
    return MORVANE_BYTES(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                         0xF0 - 1, 0xE0 - 1, 0xC0 - 1);
}

// A table of 16 entries, looked up by the low four bits of each byte.
[[gnu::target("avx2")]] inline __m256i table16(__m128i entries)
{
    return _mm256_broadcastsi128_si256(entries);
}

[[gnu::target("avx2")]] inline __m256i highNibbles(__m256i bytes)
{
    return _mm256_and_si256(_mm256_srli_epi16(bytes, 4), _mm256_set1_epi8(0x0F));
}

// The 32 bytes that end `shift` bytes before the end of `input`, the first
// of them from the end of `previous`.
template <int shift>
[[gnu::target("avx2")]] inline __m256i before(__m256i input, __m256i previous)
{
    return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(previous, input, 0x21), 16 - shift);
}

// Whether `bytes` are UTF-8; `nonAscii` is set when any byte is 80 or more.
[[gnu::target("avx2")]] bool valid32(std::string_view bytes, bool &nonAscii)
{
    const __m256i firstHigh = table16(firstHighTable());
    const __m256i firstLow = table16(firstLowTable());
    const __m256i secondHigh = table16(secondHighTable());
    const __m256i lastLeads = _mm256_set_m128i(lastLeadsLane(), _mm_set1_epi8(char(0xFF)));
    const __m256i low4 = _mm256_set1_epi8(0x0F);

    const __m256i zero = _mm256_setzero_si256();
    __m256i error = zero;
    __m256i seen = zero;
    __m256i previous = zero;
    __m256i incomplete = zero;
    alignas(32) char tail[32] = {};
    for (std::size_t i = 0; i < bytes.size(); i += 32) {
        const char *block = bytes.data() + i;
        if (bytes.size() - i < 32) {
            std::memcpy(tail, block, bytes.size() - i);
            block = tail;
        }
        const __m256i input = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(block));
        if (_mm256_movemask_epi8(input) == 0) {
            // ASCII: right only if the block before ended its sequence.
            error = _mm256_or_si256(error, incomplete);
            previous = input;
            incomplete = zero;
            continue;
        }
        seen = _mm256_or_si256(seen, input);
        const __m256i prev1 = before<1>(input, previous);
        const __m256i special = _mm256_and_si256(
            _mm256_and_si256(_mm256_shuffle_epi8(firstHigh, highNibbles(prev1)),
                             _mm256_shuffle_epi8(firstLow, _mm256_and_si256(prev1, low4))),
            _mm256_shuffle_epi8(secondHigh, highNibbles(input)));
        // 80 or more only two bytes after E0..FF, or three after F0..FF:
        // where a continuation must be.
        const __m256i mustContinue = _mm256_and_si256(
            _mm256_or_si256(_mm256_subs_epu8(before<2>(input, previous), _mm256_set1_epi8(char(0xE0 - 0x80))),
                            _mm256_subs_epu8(before<3>(input, previous), _mm256_set1_epi8(char(0xF0 - 0x80)))),
            _mm256_set1_epi8(char(0x80)));
        error = _mm256_or_si256(error, _mm256_xor_si256(mustContinue, special));
        previous = input;
        incomplete = _mm256_subs_epu8(input, lastLeads);
    }
    // The text ends: a sequence still open is cut.
    error = _mm256_or_si256(error, incomplete);
    nonAscii = nonAscii || _mm256_movemask_epi8(seen) != 0;
    return _mm256_movemask_epi8(_mm256_cmpeq_epi8(error, zero)) == -1;
}

// The same, 64 bytes at a time with AVX-512: the tables are the same 16
// entries in each of the four lanes. (Masked forms with every bit set, where
// GCC 12's plain forms warn of an undefined register.)
[[gnu::target("avx512f,avx512bw")]] inline __m512i table16x4(__m128i entries)
{
    return _mm512_maskz_broadcast_i32x4(__mmask16(0xFFFF), entries);
}

[[gnu::target("avx512f,avx512bw")]] inline __m512i highNibbles(__m512i bytes)
{
    return _mm512_and_si512(_mm512_srli_epi16(bytes, 4), _mm512_set1_epi8(0x0F));
}

template <int shift>
[[gnu::target("avx512f,avx512bw")]] inline __m512i before(__m512i input, __m512i previous)
{
    // Each lane of `input` after the lane before it: the last of `previous`
    // before the first.
    return _mm512_alignr_epi8(input, _mm512_maskz_alignr_epi64(__mmask8(0xFF), input, previous, 6), 16 - shift);
}

[[gnu::target("avx512f,avx512bw")]] bool valid64(std::string_view bytes, bool &nonAscii)
{
    const __m512i firstHigh = table16x4(firstHighTable());
    const __m512i firstLow = table16x4(firstLowTable());
    const __m512i secondHigh = table16x4(secondHighTable());
    const __m512i lastLeads = _mm512_inserti32x4(_mm512_set1_epi8(char(0xFF)), lastLeadsLane(), 3);
    const __m512i low4 = _mm512_set1_epi8(0x0F);

    const __m512i zero = _mm512_setzero_si512();
    __m512i error = zero;
    __m512i seen = zero;
    __m512i previous = zero;
    __m512i incomplete = zero;
    for (std::size_t i = 0; i < bytes.size(); i += 64) {
        const std::size_t left = bytes.size() - i;
        // The bytes past the text's end read as 0, which is ASCII.
        const __mmask64 present = left >= 64 ? ~__mmask64(0) : (__mmask64(1) << left) - 1;
        const __m512i input = _mm512_maskz_loadu_epi8(present, bytes.data() + i);
        if (_mm512_movepi8_mask(input) == 0) {
            error = _mm512_or_si512(error, incomplete);
            previous = input;
            incomplete = zero;
            continue;
        }
        seen = _mm512_or_si512(seen, input);
        const __m512i prev1 = before<1>(input, previous);
        const __m512i special = _mm512_and_si512(
            _mm512_and_si512(_mm512_shuffle_epi8(firstHigh, highNibbles(prev1)),
                             _mm512_shuffle_epi8(firstLow, _mm512_and_si512(prev1, low4))),
            _mm512_shuffle_epi8(secondHigh, highNibbles(input)));
        const __m512i mustContinue = _mm512_and_si512(
            _mm512_or_si512(_mm512_subs_epu8(before<2>(input, previous), _mm512_set1_epi8(char(0xE0 - 0x80))),
                            _mm512_subs_epu8(before<3>(input, previous), _mm512_set1_epi8(char(0xF0 - 0x80)))),
            _mm512_set1_epi8(char(0x80)));
        error = _mm512_or_si512(error, _mm512_xor_si512(mustContinue, special));
        previous = input;
        incomplete = _mm512_subs_epu8(input, lastLeads);
    }
    error = _mm512_or_si512(error, incomplete);
    nonAscii = nonAscii || _mm512_movepi8_mask(seen) != 0;
    return _mm512_test_epi8_mask(error, error) == 0;
}

#undef MORVANE_BYTES

} // namespace simd
#endif

} // namespace

bool Utf8MethodAvailable(Utf8Method method)
{
    switch (method) {
    case Utf8Method::Sequences:
        return true;
#if defined(MORVANE_UTF8_SIMD)
    case Utf8Method::Avx2: {
        static const bool avx2 = __builtin_cpu_supports("avx2");
        return avx2;
    }
    case Utf8Method::Avx512: {
        static const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
        return avx512;
    }
#else
    case Utf8Method::Avx2:
    case Utf8Method::Avx512:
        return false;
#endif
    }
    return false;
}

bool CheckUtf8(Utf8Method method, std::string_view bytes, bool &nonAscii)
{
#if defined(MORVANE_UTF8_SIMD)
    // A short text costs more to set up for than to walk.
    if (bytes.size() >= 64) {
        if (method == Utf8Method::Avx512)
            return simd::valid64(bytes, nonAscii);
        if (method == Utf8Method::Avx2)
            return simd::valid32(bytes, nonAscii);
    }
#endif
    bool valid = true;
    checkBytes(bytes, valid, nonAscii);
    return valid;
}

void Utf8Check::add(std::string_view bytes)
{
    static const Utf8Method fastest = Utf8MethodAvailable(Utf8Method::Avx512) ? Utf8Method::Avx512
                                      : Utf8MethodAvailable(Utf8Method::Avx2) ? Utf8Method::Avx2
                                                                              : Utf8Method::Sequences;
    if (m_valid)
        m_valid = CheckUtf8(fastest, bytes, m_multiByte);
}

} // namespace table
