#include "codec/Codec.h"

#include "codec/ExpectedText.h"
#include "codec/KeySlots.h"
#include "codec/ShortestEncoding.h"

#include "text/HexDigits.h"
#include "model/MultiByte.h"
#include "model/TableLines.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <unordered_map>

namespace table {

namespace {

// The byte of a "<$XX>" at the start of text, either case.
std::optional<unsigned char> escapedByte(std::string_view text)
{
    if (text.size() < 5 || text[0] != '<' || text[1] != '$' || text[4] != '>')
        return std::nullopt;
    const int high = HexDigitOf(text[2]), low = HexDigitOf(text[3]);
    if (high < 0 || low < 0)
        return std::nullopt;
    return static_cast<unsigned char>(high * 16 + low);
}

// A parameter byte typed as its format says ("%2X": two hex digits, "%D":
// up to three decimal digits, "%B": eight binary digits), and the
// characters it took; nothing for a parameter with no format.
std::optional<std::pair<unsigned char, std::size_t>> formattedByte(std::string_view text, char format)
{
    const std::size_t most = format == 'X' ? 2 : format == 'D' ? 3 : format == 'B' ? 8 : 0;
    // A parameter with no format of these is typed only as "<$XX>".
    if (most == 0)
        return std::nullopt;
    const int base = format == 'X' ? 16 : format == 'D' ? 10 : 2;
    unsigned value = 0;
    std::size_t taken = 0;
    for (; taken < most && taken < text.size(); ++taken) {
        const int digit = HexDigitOf(text[taken]);
        if (digit < 0 || digit >= base)
            break;
        value = value * unsigned(base) + unsigned(digit);
    }
    const bool whole = format == 'D' ? taken > 0 : taken == most;
    if (!whole || value > 255)
        return std::nullopt;
    return std::pair{static_cast<unsigned char>(value), taken};
}

} // namespace

// ---- KeyIndex

KeyIndex::KeyIndex()
{
    m_single.fill(None);
}

KeyIndex::KeyIndex(std::vector<TableKey> keys) : KeyIndex()
{
    // Each key in force, at the place its bytes were first given: the last
    // key given with those bytes.
    std::vector<std::size_t> last;
    {
        std::unordered_map<std::string_view, std::size_t> placed;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i].bytes.empty())
                continue;
            const auto [at, added] = placed.try_emplace(keys[i].bytes, last.size());
            if (added)
                last.push_back(i);
            else
                last[at->second] = i;
        }
    }
    m_keys.reserve(last.size());
    for (const std::size_t i : last)
        m_keys.push_back(std::move(keys[i]));
    for (const TableKey &key : m_keys)
        if (key.text.empty())
            m_gone.emplace(key.bytes);
    std::erase_if(m_keys, [](const TableKey &key) { return key.text.empty(); });
    index();
}

void KeyIndex::index()
{
    std::vector<std::pair<std::string_view, std::uint32_t>> multi;
    m_texts.reserve(m_keys.size());
    for (std::uint32_t i = 0; i < m_keys.size(); ++i) {
        const std::string &bytes = m_keys[i].bytes;
        if (bytes.size() == 1)
            m_single[static_cast<unsigned char>(bytes[0])] = i;
        else
            multi.emplace_back(bytes, i);
        m_texts.push_back(KeyText(m_keys[i]));
        // A parameter is written "<$XX>".
        m_longestStep = std::max(m_longestStep, m_texts.back().size() + m_keys[i].parameters * 5);
        if (IsEndKey(m_keys[i]) && (m_end == None || LowerKey(bytes, m_keys[m_end].bytes)))
            m_end = i;
    }
    m_multi = PrefixTree(std::move(multi));
    indexTexts();
}

void KeyIndex::indexTexts()
{
    // The texts point into m_texts, which stays as it is from here on.
    std::unordered_map<std::string_view, std::uint32_t> slots;
    const auto lowest = [&](std::string_view text, std::uint32_t TextKeys::*which, std::uint32_t i) {
        const auto [at, added] = slots.try_emplace(text, std::uint32_t(m_textKeys.size()));
        if (added)
            m_textKeys.emplace_back();
        std::uint32_t &key = m_textKeys[at->second].*which;
        if (key == None || LowerKey(m_keys[i].bytes, m_keys[key].bytes))
            key = i;
    };
    for (std::uint32_t i = 0; i < m_keys.size(); ++i) {
        const std::string_view text = m_texts[i];
        lowest(text, &TextKeys::text, i);
        // The line breaks that end a label lay out what decoding writes,
        // and are no part of what the user types: "[end]" encodes as
        // "[end]\n\n" does, unless some key has that text of its own.
        if (const std::size_t end = text.find_last_not_of('\n'); end != std::string::npos && end + 1 < text.size())
            lowest(text.substr(0, end + 1), &TextKeys::label, i);
    }
    m_byText = PrefixTree({slots.begin(), slots.end()});
}

std::uint32_t KeyIndex::find(std::string_view bytes) const
{
    if (bytes.size() == 1)
        return m_single[static_cast<unsigned char>(bytes[0])];
    return m_multi.find(bytes);
}

bool KeyIndex::has(std::string_view bytes) const
{
    return find(bytes) != None || m_gone.contains(bytes);
}

// ---- Codec

// Text written into a string through a pointer of its own: a key's text is
// mostly a few bytes, for which the string's own append costs more than the
// copy. The string is given room ahead and cut to the text at the end.
class Codec::TextOut
{
public:
    // Bytes that may be copied past a text's end.
    static constexpr std::size_t Slack = 16;

    explicit TextOut(std::string &text) : m_text(text) { m_text.clear(); }
    ~TextOut() { m_text.resize(m_size); }
    TextOut(const TextOut &) = delete;
    TextOut &operator=(const TextOut &) = delete;

    void add(std::string_view text)
    {
        room(text.size());
        char *to = m_text.data() + m_size;
        if (text.size() <= 4)   // most keys and texts: a call to copy them costs more
            for (const char c : text)
                *to++ = c;
        else
            std::memcpy(to, text.data(), text.size());
        m_size += text.size();
    }
    // Room for `size` bytes and Slack more, to be written from the pointer
    // returned; `written` says where the writing ended.
    char *ahead(std::size_t size)
    {
        room(size);
        return m_text.data() + m_size;
    }
    void written(const char *end) { m_size = std::size_t(end - m_text.data()); }

private:
    void room(std::size_t size)
    {
        if (m_size + size + Slack > m_text.size())
            m_text.resize(std::max(2 * m_text.size(), m_size + size + Slack + 64));
    }

    std::string &m_text;
    std::size_t m_size = 0;
};

namespace {

const std::shared_ptr<const KeyIndex> &noKeys()
{
    static const auto none = std::make_shared<const KeyIndex>();
    return none;
}

} // namespace

Codec::Codec() : Codec(std::vector<TableKey>{}) {}

Codec::Codec(std::vector<TableKey> keys) : Codec(std::move(keys), noKeys()) {}

Codec::Codec(std::vector<TableKey> first, std::shared_ptr<const KeyIndex> later) : m_later(std::move(later))
{
    // A key of the later list takes the place of one with the same bytes in
    // the first, also when it is left with no text.
    std::erase_if(first, [this](const TableKey &key) { return m_later->has(key.bytes); });
    m_first = KeyIndex(std::move(first));
    for (unsigned byte = 0; byte < 256; ++byte) {
        ByteKeys &keys = m_bytes[byte];
        keys.later = m_later->m_single[byte] != KeyIndex::None;
        keys.key = keys.later ? m_later->m_single[byte] : m_first.m_single[byte];
        keys.longer = m_first.m_multi.next(PrefixTree::Root, static_cast<unsigned char>(byte)) != PrefixTree::None
                      || m_later->m_multi.next(PrefixTree::Root, static_cast<unsigned char>(byte)) != PrefixTree::None;
        const Found key = found(keys.later, keys.key);
        if (key && !keys.longer && !IsEndKey(*key) && key->parameters == 0 && key.text().size() < sizeof(PlainByte)) {
            PlainByte &plain = m_plain[byte];
            std::memcpy(plain.text, key.text().data(), key.text().size());
            plain.size = std::uint8_t(key.text().size());
        }
    }
}

Codec::Found Codec::endKey() const
{
    return lower(found(false, m_first.m_end), found(true, m_later->m_end));
}

std::vector<TableKey> Codec::keys() const
{
    std::vector<TableKey> keys = m_first.keys();
    keys.insert(keys.end(), m_later->keys().begin(), m_later->keys().end());
    return keys;
}

Codec::Found Codec::lower(Found a, Found b)
{
    if (!a || !b)
        return a ? a : b;
    return LowerKey(b->bytes, a->bytes) ? b : a;
}

template <typename F>
void Codec::forEachTextIn(bool later, std::string_view text, F &&f) const
{
    const KeyIndex &part = later ? *m_later : m_first;
    PrefixTree::Node node = PrefixTree::Root;
    for (std::size_t i = 0; i < text.size(); ++i) {
        node = part.m_byText.next(node, static_cast<unsigned char>(text[i]));
        if (node == PrefixTree::None)
            return;
        if (const std::uint32_t value = part.m_byText.value(node); value != KeyIndex::None) {
            const KeyIndex::TextKeys &keys = part.m_textKeys[value];
            f(found(later, keys.text != KeyIndex::None ? keys.text : keys.label), i + 1);
        }
    }
}

template <typename F>
void Codec::forEachText(std::string_view text, F &&f) const
{
    // Most codecs have keys in one list only: that list's tree alone.
    const PrefixTree &firstTree = m_first.m_byText, &laterTree = m_later->m_byText;
    if (firstTree.empty() || laterTree.empty())
        return forEachTextIn(firstTree.empty(), text, f);
    // Both lists' trees walked side by side: at each length, the lowest key
    // of either whose text it is, failing that the lowest by label.
    PrefixTree::Node first = PrefixTree::Root, later = PrefixTree::Root;
    for (std::size_t i = 0; i < text.size() && (first != PrefixTree::None || later != PrefixTree::None); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (first != PrefixTree::None)
            first = firstTree.next(first, byte);
        if (later != PrefixTree::None)
            later = laterTree.next(later, byte);
        const std::uint32_t a = first == PrefixTree::None ? KeyIndex::None : firstTree.value(first);
        const std::uint32_t b = later == PrefixTree::None ? KeyIndex::None : laterTree.value(later);
        if (a == KeyIndex::None && b == KeyIndex::None)
            continue;
        const KeyIndex::TextKeys none, &inFirst = a == KeyIndex::None ? none : m_first.m_textKeys[a],
                                      &inLater = b == KeyIndex::None ? none : m_later->m_textKeys[b];
        Found key = lower(found(false, inFirst.text), found(true, inLater.text));
        if (!key)
            key = lower(found(false, inFirst.label), found(true, inLater.label));
        if (key)
            f(key, i + 1);
    }
}

std::pair<Codec::Found, std::size_t> Codec::longestText(std::string_view text) const
{
    std::pair<Found, std::size_t> longest;
    forEachText(text, [&longest](Found key, std::size_t length) { longest = {key, length}; });
    return longest;
}

void Codec::textMatches(std::string_view text, std::vector<TextMatch> &matches) const
{
    matches.clear();
    forEachText(text, [&matches](Found key, std::size_t length) { matches.push_back({&*key, length, &key.text()}); });
}

Codec::TextMatch Codec::textKey(std::string_view text) const
{
    const auto [found, length] = longestText(text);
    return found && length == text.size() ? TextMatch{&*found, length, &found.text()} : TextMatch{};
}

const TableKey *Codec::lowestEndKey() const
{
    const Found end = endKey();
    return end ? &*end : nullptr;
}

std::size_t Codec::longestStep() const
{
    return std::max(m_first.m_longestStep, m_later ? m_later->m_longestStep : 0);
}

Codec::Found Codec::matchKey(std::string_view bytes) const
{
    if (bytes.empty())
        return {};
    const ByteKeys &keys = m_bytes[static_cast<unsigned char>(bytes[0])];
    if (keys.longer) {
        // The two lists share no bytes, so the longer match is the one.
        const auto [inLater, laterLength] = m_later->m_multi.longest(bytes);
        const auto [inFirst, firstLength] = m_first.m_multi.longest(bytes);
        if (inLater != KeyIndex::None || inFirst != KeyIndex::None)
            return laterLength >= firstLength ? found(true, inLater) : found(false, inFirst);
    }
    return found(keys.later, keys.key);
}

const TableKey *Codec::match(std::string_view bytes) const
{
    const Found found = matchKey(bytes);
    return found ? &*found : nullptr;
}

Codec::ByteMatch Codec::matchText(std::string_view bytes) const
{
    const Found found = matchKey(bytes);
    return found ? ByteMatch{&*found, &found.text()} : ByteMatch{};
}

std::size_t Codec::decodePlain(std::string_view bytes, std::size_t at, std::size_t end, TextOut &text) const
{
    // Room is made for a stretch of bytes at a time, so that the loop over
    // them holds its pointers in registers and asks for no room.
    constexpr std::size_t Stretch = 4096;
    const auto *from = reinterpret_cast<const unsigned char *>(bytes.data());
    while (at < end) {
        const std::size_t stop = std::min(end, at + Stretch);
        char *to = text.ahead((stop - at) * sizeof(PlainByte));
        std::size_t i = at;
        for (; i < stop; ++i) {
            const PlainByte &plain = m_plain[from[i]];
            if (plain.size == 0)
                break;
            std::memcpy(to, &plain, sizeof(PlainByte));
            to += plain.size;
        }
        text.written(to);
        if (i < stop)
            return i;
        at = i;
    }
    return at;
}

Decoded Codec::decode(std::string_view bytes, const DecodeOptions &options) const
{
    Decoded result;
    decode(bytes, options, result);
    return result;
}

void Codec::decode(std::string_view bytes, const DecodeOptions &options, Decoded &result) const
{
    result.consumed = 0;
    result.ended = result.endLabelled = false;
    result.unmapped.clear();
    TextOut text(result.text);
    const std::size_t pause = std::min(options.pauseAfter, bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (m_plain[static_cast<unsigned char>(bytes[at])].size != 0) {
            at = decodePlain(bytes, at, pause, text);
            if (at >= pause)
                break;
            continue;
        }
        const Found key = matchKey(bytes.substr(at));
        if (!key) {
            if (options.unmapped.empty())
                text.add(EscapedByte(static_cast<unsigned char>(bytes[at])));
            else
                text.add(options.unmapped);
            result.unmapped.push_back(at);
            if (++at >= pause)
                break;
            continue;
        }
        at += key->bytes.size();
        if (options.stopAtEnd && IsEndKey(*key)) {
            result.ended = true;
            result.endLabelled = key->text != EndMarker;
            if (result.endLabelled)
                text.add(key.text());
            break;
        }
        text.add(key.text());
        for (std::size_t p = 0; p < key->parameters && at < bytes.size(); ++p, ++at)
            text.add(EscapedByte(static_cast<unsigned char>(bytes[at])));
        if (at >= pause)
            break;
    }
    result.consumed = at;
}

std::optional<unsigned char> EscapedByteAt(std::string_view text)
{
    return escapedByte(text);
}

Encoded Codec::encode(std::string_view text, Encoding encoding, bool checkBack) const
{
    return m_way == EncodingWay::Shortest ? EncodeShortest(*this, text, encoding) : encodeGreedy(text, encoding, checkBack);
}

Encoded Codec::encodeGreedy(std::string_view text, Encoding encoding, bool checkBack) const
{
    Encoded result;
    ExpectedText expected(text);
    const StepFacts &facts = stepFacts();
    // Decoding reads each step's key back (no longer key starts with its
    // bytes, all its parameters written): no need to decode the bytes.
    bool readsBack = true;
    std::size_t counted = 0, characters = 0;
    const auto characterAt = [&](std::size_t offset) {
        for (; counted < offset; ++characters)
            counted += CharacterLength(text.substr(counted), encoding);
        return characters;
    };
    {
        TextOut bytes(result.bytes);
        for (std::size_t at = 0; at < text.size();) {
            const std::string_view rest = text.substr(at);
            const auto [best, bestLength] = longestText(rest);
            const auto escaped = rest[0] == '<' ? escapedByte(rest) : std::nullopt;
            if (escaped && bestLength < 5) {
                const char byte = static_cast<char>(*escaped);
                bytes.add({&byte, 1});
                expected.add(at, 5, decode({&byte, 1}, Continuing).text);
                readsBack = readsBack && byteReadsBack(*escaped);
                at += 5;
            } else if (const Found end = bestLength < EndMarker.size() && rest.starts_with(EndMarker) ? endKey() : Found{}) {
                bytes.add(end->bytes);
                expected.add(at, EndMarker.size(), end.text());
                readsBack = readsBack && (factsOf(facts, end) & ReadsBack);
                at += EndMarker.size();
            } else if (best) {
                bytes.add(best->bytes);
                // A label typed without its line breaks comes back with them.
                if (bestLength == best.text().size())
                    expected.keep(at, bestLength);
                else
                    expected.add(at, bestLength, best.text());
                readsBack = readsBack && (factsOf(facts, best) & ReadsBack);
                at += bestLength;
                const std::size_t written = writeParameters(*best, text, at, bytes, expected);
                readsBack = readsBack && written == best->parameters;
            } else {
                const std::size_t length = CharacterLength(rest, encoding);
                result.unmapped.push_back({at, characterAt(at), std::string(rest.substr(0, length))});
                at += length;
            }
        }
    }
    if (checkBack && result.unmapped.empty() && !readsBack && !decodesAs(result.bytes, expected.text()))
        result.decodedBack = decode(result.bytes, Continuing).text;
    return result;
}

std::size_t Codec::writeParameters(const TableKey &key, std::string_view text, std::size_t &at,
                                                    TextOut &bytes, ExpectedText &expected)
{
    // As many bytes as the code takes, each written "<$XX>" or as its
    // format says.
    std::size_t p = 0;
    for (; p < key.parameters; ++p) {
        std::optional<std::pair<unsigned char, std::size_t>> parameter;
        if (const auto escaped = escapedByte(text.substr(at))) {
            parameter.emplace(*escaped, 5);
        } else if (p < key.formats.size()) {
            parameter = formattedByte(text.substr(at), key.formats[p]);
        }
        if (!parameter)
            break;
        const char byte = static_cast<char>(parameter->first);
        bytes.add({&byte, 1});
        expected.add(at, parameter->second, EscapedByte(parameter->first));
        at += parameter->second;
    }
    return p;
}

bool Codec::decodesAs(std::string_view bytes, std::string_view text) const
{
    Decoded block;
    DecodeOptions options = Continuing;
    options.pauseAfter = std::size_t(1) << 20;
    std::size_t textAt = 0;
    for (std::size_t at = 0; at < bytes.size(); at += block.consumed) {
        decode(bytes.substr(at), options, block);
        if (text.substr(textAt, block.text.size()) != block.text)
            return false;
        textAt += block.text.size();
    }
    return textAt == text.size();
}

} // namespace table
