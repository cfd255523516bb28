#include "tools/Script.h"

#include "text/HexDigits.h"
#include "model/TableError.h"
#include "text/Unicode.h"
#include "tools/ScriptLines.h"
#include "tools/ScriptRun.h"
#include "tools/ScriptText.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace table {

namespace {

constexpr std::size_t None = std::string_view::npos;

std::string address(std::size_t n)
{
    return ScriptAddress(n);
}

std::string escaped(std::string_view bytes)
{
    std::string text;
    for (const char byte : bytes)
        text += EscapedByte(static_cast<unsigned char>(byte));
    return text;
}

// Where each key of `bytes` starts, as decoding reads them: a key's bytes
// and its parameters, or one byte that no key matches.
std::vector<std::size_t> pieceStarts(const Codec &codec, std::string_view bytes)
{
    std::vector<std::size_t> starts;
    starts.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        starts.push_back(at);
        const TableKey *key = codec.match(bytes.substr(at));
        at = key ? std::min(bytes.size(), at + key->bytes.size() + key->parameters) : at + 1;
    }
    return starts;
}

} // namespace

std::string ScriptAddress(std::size_t n)
{
    return "$" + HexNumber(n, 4);
}

std::string_view EndTokenOf(const Codec &codec, std::string_view bytes)
{
    // As decoding reads the bytes, without making their text.
    for (std::size_t at = 0; at < bytes.size();) {
        const TableKey *key = codec.match(bytes.substr(at));
        if (!key) {
            ++at;
            continue;
        }
        if (IsEndKey(*key))
            return bytes.substr(at, key->bytes.size());
        at = std::min(bytes.size(), at + key->bytes.size() + key->parameters);
    }
    return {};
}

namespace {

// The places in a text that a script's text line cannot hold: the start of
// a line that would read as a command, a comment or nothing (blanks alone),
// and a CR (a CR LF script drops it). None for a text a script holds as it is.
std::vector<std::size_t> unsafePlaces(std::string_view text)
{
    std::vector<std::size_t> places;
    for (std::size_t line = 0; line < text.size();) {
        const std::size_t next = std::min(text.find('\n', line), text.size());
        if (ScriptLineIsUnsafe(text.substr(line, next - line)))
            places.push_back(line);
        line = next + 1;
    }
    for (std::size_t cr = text.find('\r'); cr != None; cr = text.find('\r', cr + 1))
        places.push_back(cr);
    return places;
}

// Where reading `text` back first fails to give `bytes`; None when it gives
// them.
// `decoded`, when given, is what the bytes decode to (going on past end
// markers); `text` itself when that is empty.
std::size_t mismatchOf(const ScriptReader &reader, bool atlas, std::string_view text, std::string_view bytes,
                       bool decodedFromBytes = false, std::string_view decoded = {})
{
    std::string read;
    const bool complete =
        reader.bytesOf(text, atlas, read, decodedFromBytes ? std::optional(bytes) : std::nullopt, decoded);
    const auto [at, _] = std::ranges::mismatch(read, bytes);
    const std::size_t first = static_cast<std::size_t>(at - read.begin());
    if (first == bytes.size() && read.size() == bytes.size() && complete)
        return None;
    return first;
}

// A key's text as a script writes it: a line break that a table's text
// holds as "\n" is written so (and the line ends there), as only a
// line-break key's own break is the line's end.
std::string scriptSpelling(const Codec &codec, std::string_view piece, std::string text)
{
    const TableKey *key = codec.match(piece);
    if (!key || IsLineBreakKey(*key) || text.find('\n') == None)
        return text;
    std::string spelled;
    for (const char c : text)
        spelled += c == '\n' ? std::string_view("\\n\n") : std::string_view(&c, 1);
    return spelled;
}

// Whether any key but a line break's has a line break in its text, which a
// script spells otherwise than decoding gives it.
bool textHoldsLineBreaks(const Codec &codec)
{
    return std::ranges::any_of(codec.keys(), [](const TableKey &key) {
        return !IsLineBreakKey(key) && KeyText(key).find('\n') != None;
    });
}

// The keys of one string as decoding reads them, each given in a script by
// its text or, where that would not come back, by its bytes as "<$XX>".
class Pieces
{
public:
    // `text` is what the bytes decode to, going on past end markers.
    Pieces(const Codec &codec, std::string_view bytes, std::string_view text)
        : m_bytes(bytes), m_starts(pieceStarts(codec, bytes)), m_escaped(m_starts.size())
    {
        m_starts.push_back(bytes.size());
        // Each piece's text found once, where building a text again and
        // again would decode every piece each time: its part of the whole's.
        m_textStarts.reserve(m_starts.size());
        m_texts.reserve(text.size());
        std::size_t t = 0;
        for (std::size_t i = 0; i < size(); ++i) {
            m_textStarts.push_back(m_texts.size());
            const std::string_view piece = this->bytes(i, i + 1);
            const Codec::ByteMatch match = codec.matchText(piece);
            const std::size_t length = match.key ? match.text->size() + (piece.size() - match.key->bytes.size()) * 5 : 5;
            const std::string_view pieceText = text.substr(t, length);
            t += length;
            if (match.key && !IsLineBreakKey(*match.key) && pieceText.find('\n') != None)
                m_texts += scriptSpelling(codec, piece, std::string(pieceText));
            else
                m_texts += pieceText;
        }
        m_textStarts.push_back(m_texts.size());
    }

    std::size_t size() const { return m_escaped.size(); }
    std::string_view bytes(std::size_t first, std::size_t last) const
    {
        return m_bytes.substr(m_starts[first], m_starts[last] - m_starts[first]);
    }

    // The text of pieces first to last (not included), and where each
    // starts in it.
    std::string text(std::size_t first, std::size_t last, std::vector<std::size_t> &offsets) const
    {
        std::string text;
        offsets.clear();
        for (std::size_t i = first; i < last; ++i) {
            offsets.push_back(text.size());
            if (m_escaped[i])
                text += escaped(bytes(i, i + 1));
            else
                text.append(m_texts, m_textStarts[i], m_textStarts[i + 1] - m_textStarts[i]);
        }
        return text;
    }

    // The piece among first to last that holds a byte (counted from the
    // first's); the last one for a byte past them.
    std::size_t atByte(std::size_t first, std::size_t last, std::size_t byte) const
    {
        const auto end = m_starts.begin() + long(last);
        const auto found = std::upper_bound(m_starts.begin() + long(first), end, m_starts[first] + byte);
        return std::size_t(found - m_starts.begin()) - 1;
    }

    // Escapes the piece, or the nearest one before it (from `first` on) not
    // escaped yet: a longer text may have started there and run into it.
    // False when all are.
    bool escape(std::size_t first, std::size_t piece)
    {
        for (; m_escaped[piece]; --piece)
            if (piece == first)
                return false;
        m_escaped[piece] = true;
        return true;
    }

private:
    std::string_view m_bytes;
    std::vector<std::size_t> m_starts;   // and the end of the last
    std::string m_texts;                 // every piece's text, one after another
    std::vector<std::size_t> m_textStarts;
    std::vector<bool> m_escaped;
};

// The text of `bytes` as a script spells it (scriptSpelling) with no piece
// written "<$XX>", from `text`, what decoding gives them.
std::string spelledText(const Codec &codec, std::string_view bytes, std::string_view text)
{
    std::string spelled;
    spelled.reserve(text.size() + text.size() / 8);
    std::size_t t = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        const Codec::ByteMatch match = codec.matchText(bytes.substr(at));
        std::size_t next = at + 1, length = EscapedByte(0).size();
        if (match.key) {
            next = std::min(bytes.size(), at + match.key->bytes.size() + match.key->parameters);
            length = match.text->size() + (next - at - match.key->bytes.size()) * EscapedByte(0).size();
        }
        const std::string_view piece = text.substr(t, length);
        if (match.key && !IsLineBreakKey(*match.key) && piece.find('\n') != None)
            for (const char c : piece)
                spelled += c == '\n' ? std::string_view("\\n\n") : std::string_view(&c, 1);
        else
            spelled += piece;
        t += length;
        at = next;
    }
    return spelled;
}

// The text a script gives one string's bytes: what decoding gives, except
// for the pieces that would not come back from it, written "<$XX>". Each
// failure escapes one more piece. That is done over a window of a few pieces
// moved along the string first, so that a long string with many such pieces
// costs no new encoding of the whole string for each; the windows overlap,
// so that a text running over from one into the next is mended there too.
// The whole is then checked, and mended the same way where it still fails.
std::string scriptTextOf(const ScriptSpelling &spelling, std::string_view bytes, std::optional<std::string> decoded)
{
    const Codec &codec = spelling.codec;
    std::string text = decoded ? std::move(*decoded) : codec.decode(bytes, Continuing).text;
    if (!spelling.textBreaks) {
        if (unsafePlaces(text).empty() && mismatchOf(spelling.reader, spelling.atlas, text, bytes, true) == None)
            return text;
    } else if (!spelling.atlas) {
        // Where the whole comes back, the windows of pieces below would
        // escape none: each window's fewest bytes are the whole's there,
        // unless a window's end cuts a control code's parameters short, or
        // its keys are each the only step at their place.
        std::string spelled = spelledText(codec, bytes, text);
        if (unsafePlaces(spelled).empty() && spelling.reader.roomText(spelled) == text
            && (codec.encodesBackSurely(bytes, text)
                || (!spelling.parameters && mismatchOf(spelling.reader, false, spelled, bytes, true, text) == None)))
            return spelled;
    }

    Pieces pieces(codec, bytes, text);
    const std::size_t n = pieces.size();
    std::vector<std::size_t> offsets;
    const auto fail = [&] {
        throw TableError("bajtów " + escaped(bytes.substr(0, 64)) + (bytes.size() > 64 ? "..." : "")
                         + " nie da się zapisać w skrypcie tak, by wróciły te same: "
                           "tekst tablicy zajmuje miejsce zapisu <$XX>");
    };
    // Escaping never makes a place unsafe, so one pass (or a few, where an
    // escape hid a line break) settles them.
    for (;;) {
        text = pieces.text(0, n, offsets);
        const std::vector<std::size_t> unsafe = unsafePlaces(text);
        if (unsafe.empty())
            break;
        std::vector<std::size_t> held;
        for (const std::size_t place : unsafe)
            held.push_back(std::size_t(std::ranges::upper_bound(offsets, place) - offsets.begin()) - 1);
        std::ranges::sort(held);
        held.erase(std::unique(held.begin(), held.end()), held.end());
        for (const std::size_t piece : held)
            if (!pieces.escape(0, piece))
                fail();
    }
    constexpr std::size_t Step = 64;
    for (std::size_t first = 0; first < n; first += Step) {
        const std::size_t last = std::min(n, first + 2 * Step);
        for (;;) {
            const std::size_t wrong = mismatchOf(spelling.reader, spelling.atlas, pieces.text(first, last, offsets), pieces.bytes(first, last));
            if (wrong == None || !pieces.escape(first, pieces.atByte(first, last, wrong)))
                break;
        }
    }
    for (;;) {
        text = pieces.text(0, n, offsets);
        const std::size_t wrong = mismatchOf(spelling.reader, spelling.atlas, text, bytes);
        if (wrong == None)
            return text;
        if (!pieces.escape(0, pieces.atByte(0, n, wrong)))
            fail();
    }
}

} // namespace

ScriptSpelling::ScriptSpelling(const Codec &scriptCodec, Encoding encoding, bool atlas)
    : codec(scriptCodec), reader(scriptCodec, encoding), atlas(atlas), textBreaks(textHoldsLineBreaks(scriptCodec)),
      parameters(std::ranges::any_of(scriptCodec.keys(), [](const TableKey &key) { return key.parameters > 0; }))
{
}

std::string ScriptTextOf(const ScriptSpelling &spelling, std::string_view bytes, std::optional<std::string> decoded)
{
    return scriptTextOf(spelling, bytes, std::move(decoded));
}


std::string StringsText(const Codec &codec, std::string_view bytes)
{
    std::string text;
    for (std::string_view rest = bytes; !rest.empty();) {
        const Decoded decoded = codec.decode(rest);
        text += decoded.text;
        if (decoded.ended)
            text += decoded.endLabelled ? "\n" : "{/}\n";
        rest.remove_prefix(decoded.consumed);
    }
    return text;
}

std::size_t StringLength(const Codec &codec, std::string_view bytes)
{
    // As decoding reads the bytes, without making their text.
    std::size_t at = 0;
    while (at < bytes.size()) {
        const TableKey *key = codec.match(bytes.substr(at));
        if (!key) {
            ++at;
            continue;
        }
        at += key->bytes.size();
        if (IsEndKey(*key))
            break;
        at = std::min(bytes.size(), at + key->parameters);
    }
    return at;
}

namespace {

// The length of the string at the start of `bytes` (as StringLength), with
// its text in `decoded` as decoding going on past end markers gives it: one
// pass that stops at the string's end.
std::size_t decodeString(const Codec &codec, std::string_view bytes, Decoded &decoded)
{
    codec.decode(bytes, {}, decoded);
    if (decoded.ended && !decoded.endLabelled)
        decoded.text += EndMarker;
    return decoded.consumed;
}

} // namespace

void DumpScript(std::string_view file, std::size_t offset, std::size_t end, const Codec &codec,
                Encoding encoding, std::string_view tableName,
                const std::function<void(std::string_view)> &out)
{
    end = std::min(end, file.size());
    offset = std::min(offset, end);
    out(ScriptHeader(tableName));
    Codec scriptCodec(ScriptKeys(codec.keys()));
    scriptCodec.setEncodingWay(codec.encodingWay());
    const ScriptSpelling spelling(scriptCodec, encoding, false);
    std::string block;
    Decoded decoded;
    for (std::size_t at = offset; at < end;) {
        const std::string_view rest = file.substr(at, end - at);
        const std::string_view bytes = rest.substr(0, decodeString(scriptCodec, rest, decoded));
        const std::string text = ScriptTextOf(spelling, bytes, std::move(decoded.text));
        block = "#JMP(" + address(at) + "," + address(at + bytes.size() - 1) + ")\n";
        AppendCommented(block, text);
        block += text + "\n\n";
        out(block);
        at += bytes.size();
    }
}

void DumpScriptInRooms(std::string_view file, std::string_view original, std::size_t offset, std::size_t end,
                       const Codec &codec, Encoding encoding, std::string_view tableName,
                       const std::function<void(std::string_view)> &out)
{
    end = std::min({end, file.size(), original.size()});
    offset = std::min(offset, end);
    out(ScriptHeader(tableName));
    const Codec scriptCodec(ScriptKeys(codec.keys()));
    const ScriptSpelling spelling(scriptCodec, encoding, false);
    std::string block;
    Decoded decoded;
    for (std::size_t at = offset; at < end;) {
        const std::size_t roomSize = StringLength(scriptCodec, original.substr(at, end - at));
        const std::string_view now = file.substr(at, roomSize);
        const std::size_t length = decodeString(scriptCodec, now, decoded);
        const std::string text = ScriptTextOf(spelling, now.substr(0, length), std::move(decoded.text));
        block = "#JMP(" + address(at) + "," + address(at + roomSize - 1) + ")\n";
        AppendCommented(block, text);
        block += text + "\n\n";
        out(block);
        at += roomSize;
    }
}

std::string ScriptHeader(std::string_view tableName)
{
    return "#VAR(Table, TABLE)\n#ADDTBL(\"" + std::string(tableName) + "\", Table)\n#ACTIVETBL(Table)\n\n";
}

void AppendCommented(std::string &block, std::string_view text)
{
    for (std::size_t line = 0; line != None;) {
        const std::size_t next = text.find('\n', line);
        block += "//";
        block += text.substr(line, next == None ? None : next - line + 1);
        line = next == None ? None : next + 1;
    }
    block += '\n';
}

} // namespace table
