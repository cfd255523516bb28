#include "Codec.h"

#include "HexDigits.h"
#include "MultiByte.h"
#include "TableLines.h"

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

// The other lines one by one, each without its CR LF.
template <typename F>
void forEachOtherLine(std::string_view otherLines, F f)
{
    for (std::size_t start = 0; start < otherLines.size();) {
        const std::size_t end = otherLines.find("\r\n", start);
        const std::size_t length = (end == std::string_view::npos ? otherLines.size() : end) - start;
        f(otherLines.substr(start, length));
        start += length + 2;
    }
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

std::optional<TableKey> ParseControlLine(std::string_view line)
{
    if (!line.starts_with('$'))
        return std::nullopt;
    std::size_t digits = 1;
    while (digits < line.size() && HexDigitOf(line[digits]) >= 0)
        ++digits;
    const std::size_t count = digits - 1;
    if (count < 2 || count % 2 != 0 || digits == line.size() || line[digits] != '=')
        return std::nullopt;
    TableKey key;
    key.role = TableKey::Role::Control;
    for (std::size_t i = 1; i < digits; i += 2)
        key.bytes += static_cast<char>(HexDigitOf(line[i]) * 16 + HexDigitOf(line[i + 1]));
    const std::string_view value = line.substr(digits + 1);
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
        TableKey key{std::string(1, static_cast<char>(byte)), text};
        if (text == EndMarker || text == LineBreakMarker) {
            key.role = text == EndMarker ? TableKey::Role::End : TableKey::Role::LineBreak;
            if (const auto label = MarkerLabel(grid.markerLine(byte)); label && !label->empty())
                key.text = *label;
        }
        keys.push_back(std::move(key));
    }
    forEachOtherLine(otherLines, [&keys](std::string_view line) {
        if (auto control = ParseControlLine(line))
            keys.push_back(std::move(*control));
        else if (auto entry = ParseMultiByteLine(line))
            keys.push_back({std::move(entry->key), std::move(entry->text)});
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

std::string KeyText(const TableKey &key)
{
    using Role = TableKey::Role;
    if (key.role == Role::LineBreak || (key.role == Role::Text && key.text == LineBreakMarker))
        return key.text == LineBreakMarker ? "\n" : withLineBreaks(key.text) + "\n";
    if (IsEndKey(key))
        return key.text == EndMarker ? std::string(EndMarker) : withLineBreaks(key.text);
    return withLineBreaks(key.text);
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
            m_keys[at->second] = key;
    }
    std::erase_if(m_keys, [](const TableKey &key) { return key.text.empty(); });

    m_single.fill(None);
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
        const auto [at, added] = m_byText.try_emplace(text, i);
        if (!added && lowerKey(bytes, m_keys[at->second].bytes))
            at->second = i;
        addLength(m_textLengths, text.size());
        if (IsEndKey(m_keys[i]) && (m_end == None || lowerKey(bytes, m_keys[m_end].bytes)))
            m_end = i;
    }
    // The line breaks that end a label lay out what decoding writes, and
    // are no part of what the user types: "[end]" encodes as "[end]\n\n"
    // does, unless some key has that text of its own.
    Index labels;
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        const std::string_view text = m_texts[i];
        const std::size_t end = text.find_last_not_of('\n');
        if (end == std::string_view::npos || end + 1 == text.size())
            continue;
        const auto [at, added] = labels.try_emplace(std::string(text.substr(0, end + 1)), i);
        if (!added && lowerKey(m_keys[i].bytes, m_keys[at->second].bytes))
            at->second = i;
    }
    for (auto &[label, key] : labels)
        if (m_byText.try_emplace(label, key).second)
            addLength(m_textLengths, label.size());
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
        const std::string &text = m_texts[std::size_t(key - m_keys.data())];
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

Encoded Codec::encode(std::string_view text, Encoding encoding) const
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
        std::size_t best = None, bestLength = 0;
        for (const std::size_t length : m_textLengths) {
            if (length > rest.size())
                continue;
            const auto found = m_byText.find(rest.substr(0, length));
            if (found != m_byText.end()) {
                best = found->second;
                bestLength = length;
                break;
            }
        }
        const auto escaped = escapedByte(rest);
        if (escaped && bestLength < 5) {
            const char byte = static_cast<char>(*escaped);
            result.bytes += byte;
            expected += decode({&byte, 1}, Continuing).text;
            at += 5;
        } else if (m_end != None && bestLength < EndMarker.size() && rest.starts_with(EndMarker)) {
            result.bytes += m_keys[m_end].bytes;
            expected += m_texts[m_end];
            at += EndMarker.size();
        } else if (best != None) {
            const TableKey &key = m_keys[best];
            result.bytes += key.bytes;
            expected += m_texts[best];   // a label typed without its line breaks comes back with them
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
