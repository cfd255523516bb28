#include "tools/ScriptText.h"

#include "codec/ShortestEncoding.h"

#include <algorithm>

namespace table {

namespace {

// A key's text as a script writes it: without the line breaks that lay out
// what decoding writes after it.
std::string nameOf(const TableKey &key)
{
    std::string text = KeyText(key);
    while (text.ends_with('\n'))
        text.pop_back();
    return text;
}

} // namespace

std::string ScriptLineText(std::string_view line)
{
    return WithLineBreaks(line);
}

std::string EndTokenTextAt(const Codec &codec, std::string_view string)
{
    const TableKey *last = nullptr;
    for (std::size_t at = 0; at < string.size();) {
        last = codec.match(string.substr(at));
        at += last ? last->bytes.size() + (IsEndKey(*last) ? 0 : last->parameters) : 1;
    }
    return last && IsEndKey(*last) ? nameOf(*last) : std::string();
}

bool IsEndTokenText(const Codec &codec, std::string_view token)
{
    for (const TableKey &key : codec.keys())
        if (IsEndKey(key) && nameOf(key) == token)
            return true;
    return false;
}

ScriptReader::ScriptReader(const Codec &codec, Encoding encoding) : m_codec(codec), m_encoding(encoding)
{
    for (const TableKey &key : codec.keys()) {
        if (key.role != TableKey::Role::LineBreak)
            continue;
        m_labels.push_back(nameOf(key));
        if (key.text == "<LINE>")
            m_plainBreak = key.text;
    }
}

std::string ScriptReader::roomText(std::string_view text) const
{
    std::string result;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = ScriptLineText(text.substr(at, end - at));
        result += line;
        if (end == text.size())
            break;
        at = end + 1;
        if (line.ends_with('\n'))
            continue;   // the "\n" written was this line's break
        bool labelled = false;
        for (const std::string &label : m_labels)
            labelled = labelled || (!label.empty() && line.ends_with(label));
        if (!labelled)
            result += m_plainBreak;
        result += '\n';
    }
    return result;
}

bool ScriptReader::bytesOf(std::string_view text, bool atlas, std::string &bytes,
                           std::optional<std::string_view> from, std::string_view fromText) const
{
    // Only the bytes are wanted, so greedy encoding need not decode them
    // back; the shortest way decodes them to choose, unless they are known.
    const auto encode = [&](std::string_view part, std::string &bytes, const KnownDecoding *known = nullptr) {
        Encoded encoded = m_codec.encodingWay() == EncodingWay::Shortest
                              ? EncodeShortest(m_codec, part, m_encoding, known)
                              : m_codec.encodeGreedy(part, m_encoding, false);
        bytes += encoded.bytes;
        return encoded.unmapped.empty();
    };
    bytes.clear();
    if (!atlas) {
        const std::string room = roomText(text);
        // The known bytes decode to `fromText`, which is what is encoded
        // only when the lines make nothing else of it.
        if (!from || room != (fromText.empty() ? text : fromText))
            return encode(room, bytes);
        if (m_codec.encodesBackSurely(*from, room)) {
            bytes.assign(*from);
            return true;
        }
        const KnownDecoding known{*from, room};
        return encode(room, bytes, &known);
    }
    bool complete = true;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        complete = encode(ScriptLineText(text.substr(at, end - at)), bytes) && complete;
        at = end + 1;
    }
    return complete;
}

} // namespace table
