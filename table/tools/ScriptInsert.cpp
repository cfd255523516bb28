/*
 * Turns a script into the writes that put its strings into a file. PlanInsert hands a script with
 * Atlas commands to RunScript; otherwise ReadScript cuts it into strings and calls back with one
 * at a time, and each is given a room, encoded and turned into a write at once. Failures don't
 * stop the pass: they gather as problems with line numbers, so that one run reports many. Overlaps
 * can be checked only after the last string, when the rooms are known. Any problem empties the
 * list of writes, so a plan is either whole or does nothing.
 */
#include "tools/Script.h"

#include "text/Figures.h"
#include "text/Unicode.h"
#include "tools/ScriptRun.h"
#include "tools/ScriptText.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace table {

namespace {

constexpr std::size_t None = std::string_view::npos;

// `size` must be at least 1, as the second address is the room's last byte: start 7936 with size
// 32 ends at 7967.
std::string roomText(std::size_t start, std::size_t size)
{
    return OffsetText(start) + "-" + OffsetText(start + size - 1);
}


// A line of a script, and the place after it.
struct Line
{
    std::string_view text;
    // The script's size after a last line without an LF, which is what ends ReadScript's loop.
    std::size_t next;
};

Line lineAt(std::string_view script, std::size_t at)
{
    const std::size_t end = script.find('\n', at);
    std::string_view text = script.substr(at, end == None ? None : end - at);
    // Only one CR goes, the one of a CR LF; a further CR before it stays part of the text.
    if (text.ends_with('\r'))
        text.remove_suffix(1);
    return {text, end == None ? script.size() : end + 1};
}

// Takes off spaces and tabs only; lineAt has already removed a line's CR.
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
    // Blanks may stand around the number but not after the "$", since from_chars skips none.
    text = trimmed(text);
    int base = 10;
    if (text.starts_with('$')) {
        base = 16;
        text.remove_prefix(1);
    }
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole text has to be the number: "12x" stops before the end, a value too large for
    // size_t sets the error, and a lone "$" leaves nothing to read. Each gives nullopt.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The name of a command line ("#JMP(...)" gives "JMP"), in capitals.
std::string commandName(std::string_view line)
{
    // Starts past the "#" and stops at the first character that is not a letter or digit, so "#jmp
    // ($10)" also gives "JMP", and "# JMP" gives an empty name. The casts to unsigned char are
    // needed because isalnum and toupper are undefined for negative values, which bytes of
    // non-ASCII text can be.
    std::string name;
    for (std::size_t i = 1; i < line.size() && std::isalnum(static_cast<unsigned char>(line[i])); ++i)
        name += static_cast<char>(std::toupper(static_cast<unsigned char>(line[i])));
    return name;
}

// The addresses of a "#JMP(start)" or "#JMP(start,last)" line; a comment
// may follow it.
std::optional<std::pair<std::size_t, std::optional<std::size_t>>> jumpOf(std::string_view line)
{
    // The first ")" closes the arguments, so a comment after the command may hold brackets of its
    // own.
    const std::size_t open = line.find('('), close = line.find(')');
    if (open == None || close == None || close < open)
        return std::nullopt;
    const std::string_view after = trimmed(line.substr(close + 1));
    if (!after.empty() && !after.starts_with("//"))
        return std::nullopt;
    const std::string_view arguments = line.substr(open + 1, close - open - 1);
    const std::size_t comma = arguments.find(',');
    // Without a comma the count is npos, which takes the whole argument as the start. With
    // "$1F00,$1F1F" the pair is 7936 and 7967; a third argument fails, as "$1F1F,5" is not a
    // number to its end.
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
    // Lines count from 0, to be added to the line the text starts on, while characters count from
    // 1. For offset 4 in "ab\ncd", in an encoding of one byte a character, one break lies before
    // it and its line starts at 3, which gives {1, 2}.
    const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.begin() + long(offset), '\n'));
    // The search starts at offset - 1, so that a break at the offset itself counts as the end of
    // its own line. Offset 0 is handled apart because 0 - 1 would wrap and search the whole text.
    // When no break is found, npos + 1 wraps to 0, the text's start.
    const std::size_t lineStart = offset == 0 ? 0 : text.rfind('\n', offset - 1) + 1;
    std::size_t character = 1;
    for (std::size_t at = lineStart; at < offset; ++character)
        at += CharacterLength(text.substr(at), encoding);
    return {lines, character};
}

} // namespace

void ReadScript(std::string_view script, const std::function<void(ScriptString &)> &take,
                std::vector<ScriptProblem> &problems)
{
    if (script.starts_with(ByteOrderMark))
        script.remove_prefix(ByteOrderMark.size());
    std::optional<ScriptString> string;
    // Views into `script`, joined into the string's text only in finish.
    std::vector<std::string_view> textLines;
    const auto finish = [&] {
        if (!string)
            return;
        // Drops one empty line, the space a dump leaves between strings. The lines "Hi", "" give
        // "Hi", while "Hi", "", "" give "Hi" and a line break.
        if (!textLines.empty() && textLines.back().empty())
            textLines.pop_back();
        for (std::size_t i = 0; i < textLines.size(); ++i) {
            if (i > 0)
                string->text += '\n';
            string->text += textLines[i];
        }
        textLines.clear();
        // A string without text lines is handed over too, with empty text. The callee may move
        // from it, as the object is next replaced by a new #JMP or dropped at the end.
        take(*string);
    };
    bool textBeforeJump = false;
    std::size_t number = 1;
    for (std::size_t at = 0; at < script.size(); ++number) {
        const Line line = lineAt(script, at);
        // Moved on before any `continue` below, or a skipped line would be read forever. The
        // number goes up in the loop's header for the same reason, so comments and commands count
        // as lines.
        at = line.next;
        if (line.text.starts_with("//"))
            continue;
        if (line.text.starts_with('#')) {
            const std::string name = commandName(line.text);
            if (name == "JMP") {
                const auto jump = jumpOf(line.text);
                if (!jump) {
                    problems.push_back({number, "zły wiersz #JMP: „" + std::string(line.text)
                                                    + "” (ma być #JMP($1F00) albo #JMP($1F00,$1F1F))"});
                    continue;
                }
                // The string before ends only at a well-formed #JMP; after a bad one it stays open
                // and takes the text lines that follow.
                finish();
                // The text is taken to start on the next line until a text line is met, which
                // gives a string without text a line to report.
                string = ScriptString{number, number + 1, jump->first, jump->second, {}};
            } else if (name != "VAR" && name != "ADDTBL" && name != "ACTIVETBL") {
                problems.push_back({number, "polecenie „" + std::string(line.text)
                                                + "” nie jest obsługiwane: skrypt ma tylko #JMP "
                                                  "(#VAR, #ADDTBL i #ACTIVETBL są pomijane)"});
            }
            continue;
        }
        if (!string) {
            // Empty lines before the first #JMP are allowed, as a dump's header ends with one.
            // Stray text is reported once, at its first line.
            if (!line.text.empty() && !textBeforeJump)
                problems.push_back({number, "tekst przed pierwszym #JMP: nie wiadomo, gdzie go zapisać"});
            textBeforeJump = textBeforeJump || !line.text.empty();
            continue;
        }
        if (textLines.empty())
            string->textLine = number;
        textLines.push_back(line.text);
    }
    finish();
}

ParsedScript ParseScript(std::string_view script)
{
    ParsedScript result;
    ReadScript(script, [&result](ScriptString &string) { result.strings.push_back(std::move(string)); },
               result.problems);
    return result;
}

Placement PlaceText(const Codec &codec, std::string_view text, Encoding encoding, std::string_view room)
{
    Encoded encoded = codec.encode(text, encoding);
    Placement placement;
    placement.room = room.size();
    placement.unmapped = std::move(encoded.unmapped);
    placement.decodedBack = std::move(encoded.decodedBack);
    // Returns with no bytes and `needed` at 0; fits() is still false, because it looks at
    // `unmapped` first.
    if (!placement.unmapped.empty())
        return placement;
    placement.bytes = std::move(encoded.bytes);
    // The end token is part of the room: a text that fills the room without
    // it would run into the next string.
    const std::string_view own = EndTokenOf(codec, placement.bytes);
    // `own` is a view into placement.bytes, so equal end pointers mean that the token closes the
    // text. Comparing the last bytes by value could mistake a key's parameter for an end token.
    // `own` must not be used once bytes are appended, as the buffer may move.
    if (own.empty() || own.data() + own.size() != placement.bytes.data() + placement.bytes.size()) {
        // Taken from the room's present bytes, so a string keeps the end token it had; a room with
        // none adds nothing. Four bytes of text and a token of one give `needed` 5, which just
        // fits a room of 5.
        const std::string_view endToken = EndTokenOf(codec, room);
        placement.endToken = endToken.size();
        placement.bytes += endToken;
    }
    placement.needed = placement.bytes.size();
    return placement;
}

std::string NeededBytes(const Placement &placement)
{
    std::string text = ByteCount(placement.needed);
    if (placement.endToken > 0)
        text += " (w tym znacznik końca: " + ByteCount(placement.endToken) + ")";
    return text;
}

namespace {

// A string's place in the file.
struct Room
{
    // `line` is that of the string's #JMP, used to report overlaps.
    std::size_t start, size, line;
};

// The room a string of the script names: from its address to its given
// last byte, or as far as the file's own text there reads; nothing, with
// the problem noted, when it does not lie in the file.
std::optional<Room> roomOf(const ScriptString &string, std::string_view file, const Codec &codec,
                           std::vector<ScriptProblem> &problems)
{
    // Checked first, as substr below would throw for a start past the file's end, and a start
    // right at the end would leave no bytes to measure.
    if (string.start >= file.size()) {
        problems.push_back({string.line, "adres " + OffsetText(string.start) + " leży poza plikiem (plik ma "
                                             + ByteCount(file.size()) + ")"});
        return std::nullopt;
    }
    if (!string.last)
        return Room{string.start, StringLength(codec, file.substr(string.start)), string.line};
    // Has to come before the subtraction at the end, which would wrap for a last byte before the
    // start.
    if (*string.last < string.start) {
        problems.push_back({string.line, "koniec miejsca " + OffsetText(*string.last)
                                             + " leży przed jego początkiem " + OffsetText(string.start)});
        return std::nullopt;
    }
    if (*string.last >= file.size()) {
        problems.push_back({string.line, "miejsce " + OffsetText(string.start) + "-" + OffsetText(*string.last)
                                             + " sięga poza plik (plik ma " + ByteCount(file.size()) + ")"});
        return std::nullopt;
    }
    // The last byte belongs to the room, hence the + 1: 7936 to 7967 is 32 bytes.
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
    // Unmapped characters have returned already, so this fails only for a text longer than its
    // room.
    if (!placement.fits()) {
        plan.problems.push_back({string.textLine, "tekst potrzebuje " + NeededBytes(placement) + ", a miejsce "
                                                      + roomText(string.start, room.size()) + " ma "
                                                      + ByteCount(room.size())});
        return;
    }
    // Bytes that would read as another text are refused, unless they are
    // the file's own already.
    if (placement.decodedBack && !room.starts_with(placement.bytes)) {
        plan.problems.push_back({string.textLine, "bajty tekstu odczytane z powrotem dałyby inny tekst: „"
                                                      + *placement.decodedBack + "”"});
        return;
    }
    // Only the text's own bytes are written, which is how the rest of a longer room keeps what it
    // holds.
    plan.writes.push_back({string.start, placement.bytes});
}

// Rooms that overlap, each noted on the later line of the two.
void findOverlaps(std::vector<Room> rooms, std::vector<ScriptProblem> &problems)
{
    // Each room against the one reaching furthest of those before it.
    std::ranges::sort(rooms, {}, &Room::start);
    // Comparing neighbours alone would miss overlaps. With rooms at 0 (100 bytes), 10 (10 bytes)
    // and 50 (10 bytes), the third is clear of the second but lies inside the first, which stays
    // `furthest`. Each room is reported at most once, not once for every room it touches.
    for (std::size_t i = 1, furthest = 0; i < rooms.size(); ++i) {
        const Room &before = rooms[furthest];
        if (rooms[i].start < before.start + before.size) {
            // The rooms are in order of address here, so which of the two comes later in the
            // script is told by their lines.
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

InsertPlan PlanInsert(std::string_view script, std::string_view file, const Codec &tableCodec, Encoding encoding,
                      const std::function<std::shared_ptr<const Codec>(std::string_view)> &tables)
{
    auto scriptCodec = std::make_shared<Codec>(ScriptKeys(tableCodec.keys()));
    // The new codec is built from the keys alone, so the table's way of encoding has to be carried
    // over. It is held by a shared pointer because RunScript takes it as one.
    scriptCodec->setEncodingWay(tableCodec.encodingWay());
    const std::shared_ptr<const Codec> codecPointer = scriptCodec;
    const Codec &codec = *codecPointer;
    if (UsesScriptCommands(script))
        return RunScript(script, file, codecPointer, encoding, tables);
    const ScriptReader reader(codec, encoding);
    // Each string placed as soon as it is read: only the longest string's
    // text is held at a time, not the whole script's.
    InsertPlan plan;
    std::vector<ScriptProblem> parseProblems;
    std::vector<Room> rooms;
    ReadScript(
        script,
        [&](ScriptString &string) {
            // Turns the script's spelling into the table's own text, so it must come before the
            // text is encoded.
            string.text = reader.roomText(string.text);
            const std::optional<Room> room = roomOf(string, file, codec, plan.problems);
            if (!room)
                return;
            // Noted before the text is placed, so that an overlap is found even when the text
            // itself is refused.
            rooms.push_back(*room);
            planString(string, file.substr(room->start, room->size), codec, encoding, plan);
        },
        parseProblems);
    // Put in front so that the stable sort below keeps reading problems ahead of others on the
    // same line.
    plan.problems.insert(plan.problems.begin(), parseProblems.begin(), parseProblems.end());
    findOverlaps(std::move(rooms), plan.problems);
    std::ranges::stable_sort(plan.problems, {}, &ScriptProblem::line);
    if (!plan.problems.empty())
        plan.writes.clear();
    return plan;
}

} // namespace table
