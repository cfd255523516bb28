#include "Utf8.h"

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
#define MORVANE_UTF8_AVX2 1

// Thirty-two bytes at a time, after Keiser and Lemire, "Validating UTF-8 in
// less than one instruction per byte" (2021): every error shows in the
// high four bits of a byte and the whole of the byte before it, so three
// table lookups of 16 entries classify all pairs of bytes at once; the third
// and fourth bytes of a sequence are checked by where the leads two and
// three bytes back are. A table of thousands of CJK entries is a third
// multi-byte sequences, which a byte-by-byte check would walk one by one.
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
    const __m256i firstHigh = table16(MORVANE_BYTES(
        TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TooLong,   // ASCII
        TwoConts, TwoConts, TwoConts, TwoConts,                                     // continuation
        TooShort | Overlong2,                                                       // C0..CF
        TooShort,                                                                   // D0..DF
        TooShort | Overlong3 | Surrogate,                                           // E0..EF
        TooShort | TooLarge | TooLarge1000 | Overlong4));                           // F0..FF
    const __m256i firstLow = table16(MORVANE_BYTES(
        Carry | Overlong3 | Overlong2 | Overlong4,   // _0
        Carry | Overlong2,                           // _1
        Carry, Carry,                                // _2, _3
        Carry | TooLarge,                            // _4
        Carry | TooLarge | TooLarge1000, Carry | TooLarge | TooLarge1000,
        Carry | TooLarge | TooLarge1000, Carry | TooLarge | TooLarge1000,
        Carry | TooLarge | TooLarge1000, Carry | TooLarge | TooLarge1000,
        Carry | TooLarge | TooLarge1000, Carry | TooLarge | TooLarge1000,
        Carry | TooLarge | TooLarge1000 | Surrogate,   // _D
        Carry | TooLarge | TooLarge1000, Carry | TooLarge | TooLarge1000));
    const __m256i secondHigh = table16(MORVANE_BYTES(
        TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, TooShort,   // ASCII
        TooLong | Overlong2 | TwoConts | Overlong3 | TooLarge1000 | Overlong4,             // 80..8F
        TooLong | Overlong2 | TwoConts | Overlong3 | TooLarge,                             // 90..9F
        TooLong | Overlong2 | TwoConts | Surrogate | TooLarge,                             // A0..AF
        TooLong | Overlong2 | TwoConts | Surrogate | TooLarge,                             // B0..BF
        TooShort, TooShort, TooShort, TooShort));                                          // leads
    // A block that ends in a lead needs the next block's bytes.
    const __m256i lastLeads = _mm256_set_m128i(
        MORVANE_BYTES(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                      0xF0 - 1, 0xE0 - 1, 0xC0 - 1),
        _mm_set1_epi8(char(0xFF)));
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

#undef MORVANE_BYTES

bool available()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

} // namespace simd
#endif

} // namespace

void Utf8Check::add(std::string_view bytes)
{
    if (!m_valid)
        return;
#if defined(MORVANE_UTF8_AVX2)
    // A short text costs more to set up for than to walk.
    if (bytes.size() >= 64 && simd::available()) {
        m_valid = simd::valid32(bytes, m_multiByte);
        return;
    }
#endif
    checkBytes(bytes, m_valid, m_multiByte);
}

} // namespace table
