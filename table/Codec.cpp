#include "Codec.h"

#include "HexDigits.h"
#include "MultiByte.h"

#include <algorithm>

namespace table {

namespace {

constexpr std::size_t None = std::size_t(-1);

// Decoding to compare with a text: an end marker is its text "{/}".
constexpr DecodeOptions Continuing{.stopAtEnd = false, .unmapped = {}};

// The lower of two keys: the shorter, then the lower bytes.
bool lowerKey(const std::string &a, const std::string &b)
{
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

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

std::vector<TableKey> TableKeys(const Grid &grid, std::string_view otherLines)
{
    std::vector<TableKey> keys;
    for (int byte = 0; byte < 256; ++byte) {
        const std::string &text = grid.Cells(Grid::colOf(byte), Grid::rowOf(byte));
        if (!text.empty())
            keys.push_back({std::string(1, static_cast<char>(byte)), text});
    }
    for (MultiByteEntry &entry : MultiByteEntries(otherLines))
        keys.push_back({std::move(entry.key), std::move(entry.text)});
    return keys;
}

std::string_view Codec::encodedText(const TableKey &key)
{
    return key.text == LineBreakMarker ? std::string_view("\n") : std::string_view(key.text);
}

Codec::Codec(const std::vector<TableKey> &keys)
{
    std::unordered_map<std::string_view, std::size_t> placed;
    for (const TableKey &key : keys) {
        if (key.bytes.empty())
            continue;
        const auto [at, added] = placed.try_emplace(key.bytes, m_keys.size());
        if (added)
            m_keys.push_back(key);
        else
            m_keys[at->second].text = key.text;
    }
    std::erase_if(m_keys, [](const TableKey &key) { return key.text.empty(); });

    m_single.fill(None);
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        const std::string &bytes = m_keys[i].bytes;
        if (bytes.size() == 1) {
            m_single[static_cast<unsigned char>(bytes[0])] = i;
        } else {
            m_multi.emplace(bytes, i);
            addLength(m_multiLengths, bytes.size());
        }
        const std::string_view text = encodedText(m_keys[i]);
        const auto [at, added] = m_byText.try_emplace(std::string(text), i);
        if (!added && lowerKey(bytes, m_keys[at->second].bytes))
            at->second = i;
        addLength(m_textLengths, text.size());
    }
}

const TableKey *Codec::match(std::string_view bytes) const
{
    for (const std::size_t length : m_multiLengths) {
        if (length > bytes.size())
            continue;
        const auto at = m_multi.find(bytes.substr(0, length));
        if (at != m_multi.end())
            return &m_keys[at->second];
    }
    if (bytes.empty())
        return nullptr;
    const std::size_t single = m_single[static_cast<unsigned char>(bytes[0])];
    return single == None ? nullptr : &m_keys[single];
}

Decoded Codec::decode(std::string_view bytes, const DecodeOptions &options) const
{
    Decoded result;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const TableKey *key = match(bytes.substr(at));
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
        if (key->text == EndMarker && options.stopAtEnd) {
            result.ended = true;
            break;
        }
        result.text += encodedText(*key);
    }
    result.consumed = at;
    return result;
}

Encoded Codec::encode(std::string_view text, Encoding encoding) const
{
    Encoded result;
    // What decoding should give back: the text, except that a "<$XX>" comes
    // back as whatever the byte XX decodes to.
    std::string expected;
    std::size_t counted = 0, characters = 0;
    const auto characterAt = [&](std::size_t offset) {
        for (; counted < offset; ++characters)
            counted += CharacterLength(text.substr(counted), encoding);
        return characters;
    };
    for (std::size_t at = 0; at < text.size();) {
        const std::string_view rest = text.substr(at);
        const TableKey *best = nullptr;
        for (const std::size_t length : m_textLengths) {
            if (length > rest.size())
                continue;
            const auto found = m_byText.find(rest.substr(0, length));
            if (found != m_byText.end()) {
                best = &m_keys[found->second];
                break;
            }
        }
        const std::size_t bestLength = best ? encodedText(*best).size() : 0;
        const auto escaped = escapedByte(rest);
        if (escaped && bestLength < 5) {
            const char byte = static_cast<char>(*escaped);
            result.bytes += byte;
            expected += decode({&byte, 1}, Continuing).text;
            at += 5;
        } else if (best) {
            result.bytes += best->bytes;
            expected += rest.substr(0, bestLength);
            at += bestLength;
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
