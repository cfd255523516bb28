#include "codec/ShortestEncoding.h"

#include "codec/ExpectedText.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

namespace table {

namespace {

constexpr std::uint32_t Unreached = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t EscapeLength = 5;   // "<$XX>"

// A step as the path keeps it: the length of the text it covers, shifted,
// and its kind in the low bits. A key's parameters follow from the text.
enum Kind : std::uint32_t
{
    KeyStep = 1,
    EscapeStep = 2,
    EndStep = 3,
};

std::uint32_t keyStep(std::size_t length)
{
    return static_cast<std::uint32_t>(length << 2) | KeyStep;
}

// How many "<$XX>" follow at the start of `text`, at most `count`: the
// parameters a control code takes, as greedy encoding counts them.
std::size_t parametersAt(std::string_view text, std::size_t count)
{
    std::size_t n = 0;
    while (n < count && EscapedByteAt(text.substr(std::min(text.size(), n * EscapeLength))))
        ++n;
    return n;
}

// The step that starts the fewest bytes from each place of the text to its
// end, found from the end backwards. Steps are tried in the order greedy
// encoding prefers them (the longest text first; a key's text before
// "<$XX>" or "{/}" of the same length), and only a fewer bytes replaces the
// step found first.
// The fewest bytes are needed only as far as one step reaches, so they are
// kept in a ring; the steps are kept for every place, in a byte each where
// the step's text is short, as most are: the text's length in fresh memory,
// not eight times that.
class Path
{
public:
    Path(std::size_t n, std::size_t longestStep)
        : m_step(new std::uint8_t[n + 1]), m_bytes(std::bit_ceil(longestStep + 1)), m_mask(m_bytes.size() - 1)
    {
    }

    std::uint32_t &bytes(std::size_t at) { return m_bytes[at & m_mask]; }

    void setStep(std::size_t at, std::uint32_t step)
    {
        if (step <= 0xFF) {
            m_step[at] = static_cast<std::uint8_t>(step);
        } else {
            m_step[at] = 0;
            m_longSteps[at] = step;
        }
    }

    std::uint32_t step(std::size_t at) const { return m_step[at] ? m_step[at] : m_longSteps.at(at); }

private:
    std::unique_ptr<std::uint8_t[]> m_step;   // 0: in m_longSteps
    std::unordered_map<std::size_t, std::uint32_t> m_longSteps;
    std::vector<std::uint32_t> m_bytes;
    std::size_t m_mask;
};

Path shortestPath(const Codec &codec, std::string_view text)
{
    const std::size_t n = text.size();
    Path path(n, std::max({codec.longestStep(), EscapeLength, EndMarker.size()}));
    path.bytes(n) = 0;
    const TableKey *end = codec.lowestEndKey();
    std::vector<Codec::TextMatch> matches;
    for (std::size_t at = n; at-- > 0;) {
        const std::string_view rest = text.substr(at);
        std::uint64_t best = Unreached;
        std::uint32_t chosen = 0;
        const auto consider = [&](std::size_t length, std::size_t bytes, std::uint32_t step) {
            const std::uint32_t after = path.bytes(at + length);
            if (after != Unreached && after + std::uint64_t(bytes) < best) {
                best = after + std::uint64_t(bytes);
                chosen = step;
            }
        };
        bool escape = EscapedByteAt(rest).has_value();
        bool endMarker = end && rest.starts_with(EndMarker);
        const auto others = [&](std::size_t longerThan) {
            if (escape && EscapeLength > longerThan) {
                consider(EscapeLength, 1, EscapeLength << 2 | EscapeStep);
                escape = false;
            }
            if (endMarker && EndMarker.size() > longerThan) {
                consider(EndMarker.size(), end->bytes.size(), EndMarker.size() << 2 | EndStep);
                endMarker = false;
            }
        };
        codec.textMatches(rest, matches);
        for (auto match = matches.rbegin(); match != matches.rend(); ++match) {
            others(match->length);
            const std::size_t parameters =
                match->key->parameters ? parametersAt(rest.substr(match->length), match->key->parameters) : 0;
            consider(match->length + parameters * EscapeLength, match->key->bytes.size() + parameters,
                     keyStep(match->length));
        }
        others(0);
        path.bytes(at) = static_cast<std::uint32_t>(best);
        path.setStep(at, chosen);
    }
    return path;
}

// A key that matched `length` of the text at `at`, written with the
// parameters that follow it; the text it covers.
std::size_t writeKey(const TableKey &key, const std::string &keyText, std::string_view text, std::size_t at,
                     std::size_t length, std::string &bytes, ExpectedText &expected)
{
    bytes += key.bytes;
    if (length == keyText.size())
        expected.keep(at, length);
    else
        expected.add(at, length, keyText);
    std::size_t after = at + length;
    for (std::size_t p = key.parameters ? parametersAt(text.substr(after), key.parameters) : 0; p > 0; --p) {
        const unsigned char byte = *EscapedByteAt(text.substr(after));
        bytes += static_cast<char>(byte);
        expected.add(after, EscapeLength, EscapedByte(byte));
        after += EscapeLength;
    }
    return after - at;
}

// The step the path keeps at `at`, written; the text it covers, its
// parameters included.
std::size_t writeStep(const Codec &codec, std::string_view text, std::size_t at, std::uint32_t step,
                      std::string &bytes, ExpectedText &expected)
{
    const std::size_t length = step >> 2;
    switch (step & 3) {
    case EscapeStep: {
        const char byte = static_cast<char>(*EscapedByteAt(text.substr(at)));
        bytes += byte;
        expected.add(at, length, codec.decode({&byte, 1}, Continuing).text);
        return length;
    }
    case EndStep: {
        const TableKey &end = *codec.lowestEndKey();
        bytes += end.bytes;
        expected.add(at, length, KeyText(end));
        return length;
    }
    default: {
        const Codec::TextMatch match = codec.textKey(text.substr(at, length));
        return writeKey(*match.key, *match.text, text, at, length, bytes, expected);
    }
    }
}

// The first place from `from` on that no step from before it runs past:
// every way of covering the text passes there, so the fewest bytes before
// it are found apart from those after it. The text's end where none comes
// soon: a text whose steps overlap throughout is walked once, not twice.
std::size_t cutAfter(const Codec &codec, std::string_view text, std::size_t from)
{
    constexpr std::size_t Farthest = 1024;
    const bool hasEnd = codec.lowestEndKey() != nullptr;
    std::vector<Codec::TextMatch> matches;
    std::size_t reach = from;
    for (std::size_t at = from; at < text.size(); ++at) {
        if (at > from && reach <= at)
            return at;
        if (at - from > Farthest)
            return text.size();
        const std::string_view rest = text.substr(at);
        codec.textMatches(rest, matches);
        for (const Codec::TextMatch &match : matches)
            reach = std::max(reach, at + match.length
                                        + parametersAt(rest.substr(match.length), match.key->parameters) * EscapeLength);
        if (EscapedByteAt(rest))
            reach = std::max(reach, at + EscapeLength);
        if (hasEnd && rest.starts_with(EndMarker))
            reach = std::max(reach, at + EndMarker.size());
    }
    return text.size();
}

// What the path over every place gives, with the path found only between
// cuts around the places where a step is not the only one; from where such
// places grow too many for that to pay (each is walked twice), over all the
// rest at once.
Encoded encodeBetweenCuts(const Codec &codec, std::string_view text, Encoding encoding, const KnownDecoding *known)
{
    Encoded result;
    result.bytes.reserve(text.size() / 2 + 16);   // most keys take fewer bytes than their texts
    ExpectedText expected(text);
    bool readsBack = true;
    std::size_t steps = 0, doubtful = 0;
    for (std::size_t at = 0; at < text.size();) {
        const bool dense = doubtful > 4 && doubtful * 8 > steps;
        ++steps;
        if (const Codec::OnlyStep only = dense ? Codec::OnlyStep{} : codec.onlyStep(text.substr(at));
            only.kind != Codec::OnlyStep::None) {
            readsBack = readsBack && only.readsBack;
            if (only.kind == Codec::OnlyStep::Key)
                at += writeKey(*only.key, *only.text, text, at, only.length, result.bytes, expected);
            else
                at += writeStep(codec, text, at,
                                static_cast<std::uint32_t>(only.length << 2)
                                    | (only.kind == Codec::OnlyStep::Escape ? EscapeStep : EndStep),
                                result.bytes, expected);
            continue;
        }
        ++doubtful;
        readsBack = false;
        const std::size_t cut = dense ? text.size() : cutAfter(codec, text, at);
        const std::string_view part = text.substr(at, cut - at);
        Path path = shortestPath(codec, part);
        if (path.bytes(0) == Unreached)
            return codec.encodeGreedy(text, encoding);   // every way passes through this part
        for (std::size_t in = 0; in < part.size();)
            in += writeStep(codec, text, at + in, path.step(in), result.bytes, expected);
        at = cut;
    }
    const bool asKnown = known && known->bytes == result.bytes;
    if (!readsBack && (asKnown ? known->text != expected.text() : !codec.decodesAs(result.bytes, expected.text())))
        return codec.encodeGreedy(text, encoding);
    return result;
}

} // namespace

Encoded EncodeShortest(const Codec &codec, std::string_view text, Encoding encoding, const KnownDecoding *known)
{
    return encodeBetweenCuts(codec, text, encoding, known);
}

Encoded EncodeShortestByPath(const Codec &codec, std::string_view text, Encoding encoding,
                             const KnownDecoding *known)
{
    Path path = shortestPath(codec, text);
    if (path.bytes(0) == Unreached)
        return codec.encodeGreedy(text, encoding);
    Encoded result;
    result.bytes.reserve(path.bytes(0));
    // What decoding should give back, as greedy encoding reckons it: the
    // text itself, unless some step comes back otherwise.
    ExpectedText expected(text);
    for (std::size_t at = 0; at < text.size();)
        at += writeStep(codec, text, at, path.step(at), result.bytes, expected);
    const bool asKnown = known && known->bytes == result.bytes;
    if (asKnown ? known->text != expected.text() : !codec.decodesAs(result.bytes, expected.text()))
        return codec.encodeGreedy(text, encoding);
    return result;
}

} // namespace table
