#include "codec/Codec.h"

#include "codec/ShortestEncoding.h"
#include "text/HexDigits.h"
#include "model/MultiByte.h"
#include "model/TableLines.h"

#include <algorithm>
#include <iterator>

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

// "\n" as a line break; every other backslash stays itself.
std::string withLineBreaks(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            result += '\n';
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

void addLength(std::vector<std::size_t> &lengths, std::size_t length)
{
    const auto at = std::lower_bound(lengths.begin(), lengths.end(), length, std::greater<>());
    if (at == lengths.end() || *at != length)
        lengths.insert(at, length);
}

} // namespace

std::string EscapedByte(unsigned char byte)
{
    return "<$" + HexBytes({reinterpret_cast<const char *>(&byte), 1}) + ">";
}

bool LowerKey(std::string_view a, std::string_view b)
{
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

TableKey MarkerKey(unsigned char byte, std::string_view marker, std::string_view line)
{
    TableKey key{std::string(1, static_cast<char>(byte)), std::string(marker)};
    key.role = marker == EndMarker ? TableKey::Role::End : TableKey::Role::LineBreak;
    if (const auto label = MarkerLabel(line); label && !label->empty())
        key.text = *label;
    return key;
}

TableKey EntryKey(MultiByteEntry entry)
{
    if (!entry.control)
        return {std::move(entry.key), std::move(entry.text)};
    TableKey key{std::move(entry.key), {}, TableKey::Role::Control};
    const std::string_view value = entry.text;
    const auto number = [](std::string_view text) -> std::optional<std::size_t> {
        if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        return std::size_t(std::stoul(std::string(text)));
    };
    if (const auto n = number(value)) {
        // The older form: a count alone, the key shown as its bytes.
        for (const char byte : key.bytes)
            key.text += EscapedByte(static_cast<unsigned char>(byte));
        key.parameters = *n;
        return key;
    }
    const std::size_t comma = value.find(',');
    key.text = value.substr(0, comma);
    for (std::size_t at = comma; at != std::string_view::npos;) {
        const std::size_t next = value.find(',', at + 1);
        const std::string_view parameter = value.substr(at + 1, next == std::string_view::npos ? next : next - at - 1);
        key.parameters += number(parameter).value_or(1);
        at = next;
    }
    return key;
}

std::vector<TableKey> TableKeys(const Grid &grid, std::string_view otherLines)
{
    std::vector<TableKey> keys;
    for (int byte = 0; byte < 256; ++byte) {
        const std::string &text = grid.Cells(Grid::colOf(byte), Grid::rowOf(byte));
        if (text.empty())
            continue;
        if (text == EndMarker || text == LineBreakMarker)
            keys.push_back(MarkerKey(static_cast<unsigned char>(byte), text, grid.markerLine(byte)));
        else
            keys.push_back({std::string(1, static_cast<char>(byte)), text});
    }
    ForEachOtherLine(otherLines, [&keys](std::size_t, std::string_view line) {
        if (auto entry = ParseMultiByteLine(line))
            keys.push_back(EntryKey(std::move(*entry)));
    });
    return keys;
}

std::vector<TableKey> Utf8Keys(std::vector<TableKey> keys, Encoding encoding)
{
    if (encoding != Encoding::Utf8)
        for (TableKey &key : keys)
            key.text = ToUtf8(key.text, encoding);
    return keys;
}

bool IsEndKey(const TableKey &key)
{
    return key.role == TableKey::Role::End || (key.role == TableKey::Role::Text && key.text == EndMarker);
}

bool IsLineBreakKey(const TableKey &key)
{
    return key.role == TableKey::Role::LineBreak || (key.role == TableKey::Role::Text && key.text == LineBreakMarker);
}

std::string KeyText(const TableKey &key)
{
    if (IsLineBreakKey(key))
        return key.text == LineBreakMarker ? "\n" : withLineBreaks(key.text) + "\n";
    if (IsEndKey(key))
        return key.text == EndMarker ? std::string(EndMarker) : withLineBreaks(key.text);
    return withLineBreaks(key.text);
}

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
            m_gone.emplace(key.bytes, None);
    std::erase_if(m_keys, [](const TableKey &key) { return key.text.empty(); });
    index();
}

void KeyIndex::index()
{
    const auto lowest = [this](Index &byText, std::string_view text, std::size_t i) {
        const auto [at, added] = byText.try_emplace(std::string(text), i);
        if (!added && LowerKey(m_keys[i].bytes, m_keys[at->second].bytes))
            at->second = i;
        addLength(m_textLengths, text.size());
    };
    m_texts.reserve(m_keys.size());
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        const std::string &bytes = m_keys[i].bytes;
        if (bytes.size() == 1) {
            m_single[static_cast<unsigned char>(bytes[0])] = i;
        } else {
            m_multi.emplace(bytes, i);
            addLength(m_multiLengths, bytes.size());
        }
        const std::string &text = m_texts.emplace_back(KeyText(m_keys[i]));
        lowest(m_byText, text, i);
        noteStart(text);
        if (IsEndKey(m_keys[i]) && (m_end == None || LowerKey(bytes, m_keys[m_end].bytes)))
            m_end = i;
        // The line breaks that end a label lay out what decoding writes,
        // and are no part of what the user types: "[end]" encodes as
        // "[end]\n\n" does, unless some key has that text of its own.
        if (const std::size_t end = text.find_last_not_of('\n'); end != std::string::npos && end + 1 < text.size()) {
            lowest(m_byLabel, std::string_view(text).substr(0, end + 1), i);
            noteStart(std::string_view(text).substr(0, end + 1));
        }
    }
}

void KeyIndex::noteStart(std::string_view text)
{
    if (m_startLengths.empty())
        m_startLengths.resize(256 * 256);
    const std::size_t first = static_cast<unsigned char>(text[0]) * 256;
    if (text.size() == 1) {
        for (std::size_t second = 0; second < 256; ++second)
            m_startLengths[first + second] |= 2;
    } else {
        m_startLengths[first + static_cast<unsigned char>(text[1])] |= std::uint64_t(1) << std::min<std::size_t>(text.size(), 63);
    }
}

std::uint64_t KeyIndex::startLengths(std::string_view text) const
{
    if (m_startLengths.empty())
        return 0;
    return m_startLengths[static_cast<unsigned char>(text[0]) * 256 + static_cast<unsigned char>(text[1])];
}

std::size_t KeyIndex::find(std::string_view bytes) const
{
    if (bytes.size() == 1)
        return m_single[static_cast<unsigned char>(bytes[0])];
    const auto at = m_multi.find(bytes);
    return at == m_multi.end() ? None : at->second;
}

bool KeyIndex::has(std::string_view bytes) const
{
    return find(bytes) != None || m_gone.contains(bytes);
}

std::size_t KeyIndex::lookUp(const Index &index, std::string_view text)
{
    if (index.empty())
        return None;
    const auto at = index.find(text);
    return at == index.end() ? None : at->second;
}

// ---- Codec

namespace {

// The lengths of two lists, longest first, each once.
std::vector<std::size_t> merged(const std::vector<std::size_t> &a, const std::vector<std::size_t> &b)
{
    std::vector<std::size_t> lengths;
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(lengths), std::greater<>());
    return lengths;
}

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
    m_multiLengths = merged(m_first.m_multiLengths, m_later->m_multiLengths);
    m_textLengths = merged(m_first.m_textLengths, m_later->m_textLengths);
}

Codec::Found Codec::endKey() const
{
    const auto end = [](const KeyIndex &part) {
        return Found{part.m_end == KeyIndex::None ? nullptr : &part, part.m_end};
    };
    return lower(end(m_first), end(*m_later));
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

Codec::Found Codec::byText(std::string_view text) const
{
    const auto in = [text](const KeyIndex &part, const KeyIndex::Index &index) {
        const std::size_t key = KeyIndex::lookUp(index, text);
        return Found{key == KeyIndex::None ? nullptr : &part, key};
    };
    if (const Found found = lower(in(m_first, m_first.m_byText), in(*m_later, m_later->m_byText)))
        return found;
    return lower(in(m_first, m_first.m_byLabel), in(*m_later, m_later->m_byLabel));
}

std::pair<Codec::Found, std::size_t> Codec::longestText(std::string_view text) const
{
    for (const std::size_t length : m_textLengths)
        if (length <= text.size())
            if (const Found found = byText(text.substr(0, length)))
                return {found, length};
    return {};
}

Codec::Found Codec::matchKey(std::string_view bytes) const
{
    const auto in = [](const KeyIndex &part, std::string_view key) {
        const std::size_t found = part.find(key);
        return Found{found == KeyIndex::None ? nullptr : &part, found};
    };
    for (const std::size_t length : m_multiLengths) {
        if (length > bytes.size())
            continue;
        const std::string_view key = bytes.substr(0, length);
        if (const Found found = in(*m_later, key))
            return found;
        if (const Found found = in(m_first, key))
            return found;
    }
    if (bytes.empty())
        return {};
    if (const Found found = in(*m_later, bytes.substr(0, 1)))
        return found;
    return in(m_first, bytes.substr(0, 1));
}

const TableKey *Codec::match(std::string_view bytes) const
{
    const Found found = matchKey(bytes);
    return found ? &*found : nullptr;
}

Decoded Codec::decode(std::string_view bytes, const DecodeOptions &options) const
{
    Decoded result;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const Found key = matchKey(bytes.substr(at));
        if (!key) {
            if (options.unmapped.empty())
                result.text += EscapedByte(static_cast<unsigned char>(bytes[at]));
            else
                result.text += options.unmapped;
            result.unmapped.push_back(at);
            ++at;
            continue;
        }
        at += key->bytes.size();
        const std::string &text = key.text();
        if (options.stopAtEnd && IsEndKey(*key)) {
            result.ended = true;
            result.endLabelled = key->text != EndMarker;
            if (result.endLabelled)
                result.text += text;
            break;
        }
        result.text += text;
        for (std::size_t p = 0; p < key->parameters && at < bytes.size(); ++p, ++at)
            result.text += EscapedByte(static_cast<unsigned char>(bytes[at]));
    }
    result.consumed = at;
    return result;
}

std::optional<unsigned char> EscapedByteAt(std::string_view text)
{
    return escapedByte(text);
}

Encoded Codec::encode(std::string_view text, Encoding encoding) const
{
    return m_way == EncodingWay::Shortest ? EncodeShortest(*this, text, encoding) : encodeGreedy(text, encoding);
}

void Codec::textsAt(std::string_view text, std::vector<TextMatch> &matches) const
{
    matches.clear();
    const std::uint64_t starting = text.size() < 2 ? ~std::uint64_t(0)
                                                   : m_first.startLengths(text) | m_later->startLengths(text);
    for (const std::size_t length : m_textLengths)
        if (length <= text.size() && (starting >> std::min<std::size_t>(length, 63) & 1))
            if (const Found found = byText(text.substr(0, length)))
                matches.push_back({&*found, &found.text(), length});
}

TextMatch Codec::textKey(std::string_view text) const
{
    const Found found = byText(text);
    return found ? TextMatch{&*found, &found.text(), text.size()} : TextMatch{};
}

const TableKey *Codec::lowestEndKey() const
{
    const Found end = endKey();
    return end ? &*end : nullptr;
}

Encoded Codec::encodeGreedy(std::string_view text, Encoding encoding) const
{
    Encoded result;
    // What decoding should give back: the text, except that a "<$XX>" or a
    // "{/}" comes back as whatever its bytes decode to.
    std::string expected;
    std::size_t counted = 0, characters = 0;
    const auto characterAt = [&](std::size_t offset) {
        for (; counted < offset; ++characters)
            counted += CharacterLength(text.substr(counted), encoding);
        return characters;
    };
    for (std::size_t at = 0; at < text.size();) {
        const std::string_view rest = text.substr(at);
        const auto [best, bestLength] = longestText(rest);
        const auto escaped = escapedByte(rest);
        if (escaped && bestLength < 5) {
            const char byte = static_cast<char>(*escaped);
            result.bytes += byte;
            expected += decode({&byte, 1}, Continuing).text;
            at += 5;
        } else if (const Found end = endKey(); end && bestLength < EndMarker.size() && rest.starts_with(EndMarker)) {
            result.bytes += end->bytes;
            expected += end.text();
            at += EndMarker.size();
        } else if (best) {
            const TableKey &key = *best;
            result.bytes += key.bytes;
            expected += best.text();   // a label typed without its line breaks comes back with them
            at += bestLength;
            // A control code's parameters: as many bytes as it takes, each
            // written "<$XX>".
            for (std::size_t p = 0; p < key.parameters; ++p) {
                const auto parameter = escapedByte(text.substr(at));
                if (!parameter)
                    break;
                result.bytes += static_cast<char>(*parameter);
                expected += EscapedByte(*parameter);
                at += 5;
            }
        } else {
            const std::size_t length = CharacterLength(rest, encoding);
            result.unmapped.push_back({at, characterAt(at), std::string(rest.substr(0, length))});
            at += length;
        }
    }
    if (result.unmapped.empty()) {
        std::string back = decode(result.bytes, Continuing).text;
        if (back != expected)
            result.decodedBack = std::move(back);
    }
    return result;
}

} // namespace table
