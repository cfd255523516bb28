#include "tools/Script.h"

#include "text/HexDigits.h"
#include "model/TableError.h"
#include "text/Unicode.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace table {

namespace {

constexpr std::size_t None = std::string_view::npos;

std::string address(std::size_t n)
{
    return "$" + HexNumber(n, 4);
}

std::string roomText(std::size_t start, std::size_t size)
{
    return address(start) + "-" + address(start + size - 1);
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
    for (std::size_t at = 0; at < bytes.size();) {
        starts.push_back(at);
        const TableKey *key = codec.match(bytes.substr(at));
        at = key ? std::min(bytes.size(), at + key->bytes.size() + key->parameters) : at + 1;
    }
    return starts;
}

// The end token that ends the string at the start of `bytes`, empty when
// none does.
std::string_view endTokenOf(const Codec &codec, std::string_view bytes)
{
    const Decoded decoded = codec.decode(bytes);
    if (!decoded.ended)
        return {};
    const std::string_view string = bytes.substr(0, decoded.consumed);
    return string.substr(pieceStarts(codec, string).back());
}

// The places in a text that a script's text line cannot hold: the start of
// a line that would read as a command or a comment, and a CR (a CR LF
// script drops it). None for a text a script holds as it is.
std::vector<std::size_t> unsafePlaces(std::string_view text)
{
    std::vector<std::size_t> places;
    for (std::size_t line = 0; line != None;) {
        const std::string_view rest = text.substr(line);
        if (rest.starts_with('#') || rest.starts_with("//"))
            places.push_back(line);
        const std::size_t next = text.find('\n', line);
        line = next == None ? None : next + 1;
    }
    for (std::size_t cr = text.find('\r'); cr != None; cr = text.find('\r', cr + 1))
        places.push_back(cr);
    return places;
}

// Where encoding `text` first fails to give `bytes`; None when it gives them.
std::size_t mismatchOf(const Codec &codec, std::string_view text, Encoding encoding, std::string_view bytes)
{
    const Encoded encoded = codec.encode(text, encoding, false);
    const auto [at, _] = std::ranges::mismatch(encoded.bytes, bytes);
    const std::size_t first = static_cast<std::size_t>(at - encoded.bytes.begin());
    if (first == bytes.size() && encoded.bytes.size() == bytes.size() && encoded.unmapped.empty())
        return None;
    return first;
}

// The keys of one string as decoding reads them, each given in a script by
// its text or, where that would not come back, by its bytes as "<$XX>".
class Pieces
{
public:
    Pieces(const Codec &codec, std::string_view bytes)
        : m_bytes(bytes), m_starts(pieceStarts(codec, bytes)), m_escaped(m_starts.size())
    {
        m_starts.push_back(bytes.size());
        // Each piece's text decoded once, where building a text again and
        // again would decode every piece each time.
        for (std::size_t i = 0; i < size(); ++i) {
            m_textStarts.push_back(m_texts.size());
            m_texts += codec.decode(this->bytes(i, i + 1), Continuing).text;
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

// The text a script gives one string's bytes, `text` being what decoding
// them (going on past end markers) gives: that text, except
// for the pieces that would not come back from it, written "<$XX>". Each
// failure escapes one more piece. That is done over a window of a few pieces
// moved along the string first, so that a long string with many such pieces
// costs no new encoding of the whole string for each; the windows overlap,
// so that a text running over from one into the next is mended there too.
// The whole is then checked, and mended the same way where it still fails.
std::string scriptText(const Codec &codec, Encoding encoding, std::string_view bytes, std::string text)
{
    if (unsafePlaces(text).empty() && mismatchOf(codec, text, encoding, bytes) == None)
        return text;

    Pieces pieces(codec, bytes);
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
            const std::size_t wrong = mismatchOf(codec, pieces.text(first, last, offsets), encoding, pieces.bytes(first, last));
            if (wrong == None || !pieces.escape(first, pieces.atByte(first, last, wrong)))
                break;
        }
    }
    for (;;) {
        text = pieces.text(0, n, offsets);
        const std::size_t wrong = mismatchOf(codec, text, encoding, bytes);
        if (wrong == None)
            return text;
        if (!pieces.escape(0, pieces.atByte(0, n, wrong)))
            fail();
    }
}

// A line of a script, and the place after it.
struct Line
{
    std::string_view text;
    std::size_t next;
};

Line lineAt(std::string_view script, std::size_t at)
{
    const std::size_t end = script.find('\n', at);
    std::string_view text = script.substr(at, end == None ? None : end - at);
    if (text.ends_with('\r'))
        text.remove_suffix(1);
    return {text, end == None ? script.size() : end + 1};
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// "$1F00" (hexadecimal) or "7936" (decimal).
std::optional<std::size_t> addressOf(std::string_view text)
{
    text = trimmed(text);
    int base = 10;
    if (text.starts_with('$')) {
        base = 16;
        text.remove_prefix(1);
    }
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The name of a command line ("#JMP(...)" gives "JMP"), in capitals.
std::string commandName(std::string_view line)
{
    std::string name;
    for (std::size_t i = 1; i < line.size() && std::isalnum(static_cast<unsigned char>(line[i])); ++i)
        name += static_cast<char>(std::toupper(static_cast<unsigned char>(line[i])));
    return name;
}

// The addresses of a "#JMP(start)" or "#JMP(start,last)" line; a comment
// may follow it.
std::optional<std::pair<std::size_t, std::optional<std::size_t>>> jumpOf(std::string_view line)
{
    const std::size_t open = line.find('('), close = line.find(')');
    if (open == None || close == None || close < open)
        return std::nullopt;
    const std::string_view after = trimmed(line.substr(close + 1));
    if (!after.empty() && !after.starts_with("//"))
        return std::nullopt;
    const std::string_view arguments = line.substr(open + 1, close - open - 1);
    const std::size_t comma = arguments.find(',');
    const auto start = addressOf(arguments.substr(0, comma));
    if (!start)
        return std::nullopt;
    if (comma == None)
        return std::pair{*start, std::optional<std::size_t>()};
    const auto last = addressOf(arguments.substr(comma + 1));
    if (!last)
        return std::nullopt;
    return std::pair{*start, std::optional<std::size_t>(*last)};
}

// The line (from the text's first) and the character within it of a place
// in a string's text.
std::pair<std::size_t, std::size_t> placeIn(std::string_view text, std::size_t offset, Encoding encoding)
{
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.begin() + long(offset), '\n'));
    const std::size_t lineStart = offset == 0 ? 0 : text.rfind('\n', offset - 1) + 1;
    std::size_t character = 1;
    for (std::size_t at = lineStart; at < offset; ++character)
        at += CharacterLength(text.substr(at), encoding);
    return {lines, character};
}

} // namespace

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

std::string ByteCount(std::size_t n)
{
    const std::size_t tens = n % 100, ones = n % 10;
    const char *word = n == 1 ? "bajt" : ones >= 2 && ones <= 4 && (tens < 12 || tens > 14) ? "bajty" : "bajtów";
    return std::to_string(n) + " " + word;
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

void DumpScript(std::string_view file, std::size_t offset, std::size_t end, const Codec &codec,
                Encoding encoding, std::string_view tableName,
                const std::function<void(std::string_view)> &out)
{
    end = std::min(end, file.size());
    offset = std::min(offset, end);
    out("#VAR(Table, TABLE)\n#ADDTBL(\"" + std::string(tableName) + "\", Table)\n#ACTIVETBL(Table)\n\n");
    Decoded decoded;
    for (std::size_t at = offset; at < end;) {
        // One decoding gives both the string's length and its text: an end
        // marker with no label of its own shows as "{/}" in a script.
        codec.decode(file.substr(at, end - at), {}, decoded);
        if (decoded.ended && !decoded.endLabelled)
            decoded.text += EndMarker;
        const std::string_view bytes = file.substr(at, decoded.consumed);
        const std::string text = scriptText(codec, encoding, bytes, std::move(decoded.text));
        out("#JMP(" + address(at) + "," + address(at + bytes.size() - 1) + ")\n");
        // Written a line at a time: a string may be the whole range.
        for (std::size_t line = 0; line != None;) {
            const std::size_t next = text.find('\n', line);
            out("//");
            out(std::string_view(text).substr(line, next == None ? None : next - line + 1));
            line = next == None ? None : next + 1;
        }
        out("\n");
        out(text);
        out("\n\n");
        at += bytes.size();
    }
}

ParsedScript ParseScript(std::string_view script)
{
    ParsedScript result;
    if (script.starts_with(ByteOrderMark))
        script.remove_prefix(ByteOrderMark.size());
    std::vector<std::string_view> textLines;
    const auto finish = [&] {
        if (result.strings.empty())
            return;
        if (!textLines.empty() && textLines.back().empty())
            textLines.pop_back();
        std::string &text = result.strings.back().text;
        for (std::size_t i = 0; i < textLines.size(); ++i) {
            if (i > 0)
                text += '\n';
            text += textLines[i];
        }
        textLines.clear();
    };
    bool textBeforeJump = false;
    std::size_t number = 1;
    for (std::size_t at = 0; at < script.size(); ++number) {
        const Line line = lineAt(script, at);
        at = line.next;
        if (line.text.starts_with("//"))
            continue;
        if (line.text.starts_with('#')) {
            const std::string name = commandName(line.text);
            if (name == "JMP") {
                const auto jump = jumpOf(line.text);
                if (!jump) {
                    result.problems.push_back({number, "zły wiersz #JMP: „" + std::string(line.text)
                                                           + "” (ma być #JMP($1F00) albo #JMP($1F00,$1F1F))"});
                    continue;
                }
                finish();
                result.strings.push_back({number, number + 1, jump->first, jump->second, {}});
            } else if (name != "VAR" && name != "ADDTBL" && name != "ACTIVETBL") {
                result.problems.push_back({number, "polecenie „" + std::string(line.text)
                                                       + "” nie jest obsługiwane: skrypt ma tylko #JMP "
                                                         "(#VAR, #ADDTBL i #ACTIVETBL są pomijane)"});
            }
            continue;
        }
        if (result.strings.empty()) {
            if (!line.text.empty() && !textBeforeJump)
                result.problems.push_back({number, "tekst przed pierwszym #JMP: nie wiadomo, gdzie go zapisać"});
            textBeforeJump = textBeforeJump || !line.text.empty();
            continue;
        }
        if (textLines.empty())
            result.strings.back().textLine = number;
        textLines.push_back(line.text);
    }
    finish();
    return result;
}

Placement PlaceText(const Codec &codec, std::string_view text, Encoding encoding, std::string_view room)
{
    Encoded encoded = codec.encode(text, encoding);
    Placement placement;
    placement.room = room.size();
    placement.unmapped = std::move(encoded.unmapped);
    placement.decodedBack = std::move(encoded.decodedBack);
    if (!placement.unmapped.empty())
        return placement;
    placement.bytes = std::move(encoded.bytes);
    if (placement.bytes.size() < room.size()) {
        const Decoded own = codec.decode(placement.bytes);
        if (!own.ended || own.consumed != placement.bytes.size())
            placement.bytes += endTokenOf(codec, room);
    }
    placement.needed = placement.bytes.size();
    return placement;
}

namespace {

// A string's place in the file.
struct Room
{
    std::size_t start, size, line;
};

// The room a string of the script names: from its address to its given
// last byte, or as far as the file's own text there reads; nothing, with
// the problem noted, when it does not lie in the file.
std::optional<Room> roomOf(const ScriptString &string, std::string_view file, const Codec &codec,
                           std::vector<ScriptProblem> &problems)
{
    if (string.start >= file.size()) {
        problems.push_back({string.line, "adres " + address(string.start) + " leży poza plikiem (plik ma "
                                             + ByteCount(file.size()) + ")"});
        return std::nullopt;
    }
    if (!string.last)
        return Room{string.start, StringLength(codec, file.substr(string.start)), string.line};
    if (*string.last < string.start) {
        problems.push_back({string.line, "koniec miejsca " + address(*string.last)
                                             + " leży przed jego początkiem " + address(string.start)});
        return std::nullopt;
    }
    if (*string.last >= file.size()) {
        problems.push_back({string.line, "miejsce " + address(string.start) + "-" + address(*string.last)
                                             + " sięga poza plik (plik ma " + ByteCount(file.size()) + ")"});
        return std::nullopt;
    }
    return Room{string.start, *string.last - string.start + 1, string.line};
}

// The string's text encoded into its room: a write, or the problems that
// stop it.
void planString(const ScriptString &string, std::string_view room, const Codec &codec, Encoding encoding,
                InsertPlan &plan)
{
    const Placement placement = PlaceText(codec, string.text, encoding, room);
    for (const UnmappedCharacter &c : placement.unmapped) {
        const auto [line, character] = placeIn(string.text, c.offset, encoding);
        plan.problems.push_back({string.textLine + line, "znak " + std::to_string(character) + " („" + c.text
                                                             + "”) nie ma wpisu w tablicy"});
    }
    if (!placement.unmapped.empty())
        return;
    if (!placement.fits()) {
        plan.problems.push_back({string.textLine, "tekst potrzebuje " + ByteCount(placement.needed) + ", a miejsce "
                                                      + roomText(string.start, room.size()) + " ma "
                                                      + ByteCount(room.size())});
        return;
    }
    if (placement.decodedBack && !room.starts_with(placement.bytes))
        plan.notes.push_back({string.textLine, "bajty tekstu odczytane z powrotem dają inny tekst: „"
                                                   + *placement.decodedBack + "”"});
    plan.writes.push_back({string.start, placement.bytes});
}

// Rooms that overlap, each noted on the later line of the two.
void findOverlaps(std::vector<Room> rooms, std::vector<ScriptProblem> &problems)
{
    // Each room against the one reaching furthest of those before it.
    std::ranges::sort(rooms, {}, &Room::start);
    for (std::size_t i = 1, furthest = 0; i < rooms.size(); ++i) {
        const Room &before = rooms[furthest];
        if (rooms[i].start < before.start + before.size) {
            const bool beforeFirst = before.line < rooms[i].line;
            const Room &earlier = beforeFirst ? before : rooms[i];
            const Room &later = beforeFirst ? rooms[i] : before;
            problems.push_back({later.line, "miejsce " + roomText(later.start, later.size)
                                                + " zachodzi na miejsce z wiersza " + std::to_string(earlier.line)
                                                + " (" + roomText(earlier.start, earlier.size) + ")"});
        }
        if (rooms[i].start + rooms[i].size > before.start + before.size)
            furthest = i;
    }
}

} // namespace

InsertPlan PlanInsert(std::string_view script, std::string_view file, const Codec &codec, Encoding encoding)
{
    ParsedScript parsed = ParseScript(script);
    InsertPlan plan;
    plan.problems = std::move(parsed.problems);
    std::vector<Room> rooms;
    for (const ScriptString &string : parsed.strings) {
        const std::optional<Room> room = roomOf(string, file, codec, plan.problems);
        if (!room)
            continue;
        rooms.push_back(*room);
        planString(string, file.substr(room->start, room->size), codec, encoding, plan);
    }
    findOverlaps(std::move(rooms), plan.problems);
    std::ranges::stable_sort(plan.problems, {}, &ScriptProblem::line);
    if (!plan.problems.empty())
        plan.writes.clear();
    return plan;
}

} // namespace table
