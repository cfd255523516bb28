#include "tools/TableCheck.h"

#include "codec/Codec.h"
#include "codec/KeySlots.h"
#include "text/HexDigits.h"
#include "model/MultiByte.h"
#include "model/TableLines.h"
#include "text/Unicode.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <map>
#include <tuple>

namespace table {

namespace {

// A table text as the user reads it in a message: UTF-8, in quotes, a line
// break as "\n" (as the table writes it), the other control bytes as <$XX>,
// so that a message stays on its line.
std::string quoted(std::string_view text, Encoding encoding)
{
    std::string shown = "„";
    for (const char c : ToUtf8(text, encoding)) {
        if (c == '\n')
            shown += "\\n";
        else if (static_cast<unsigned char>(c) < 0x20)
            shown += EscapedByte(static_cast<unsigned char>(c));
        else
            shown += c;
    }
    return shown + "”";
}

std::string lineOf(std::size_t line)
{
    return "wiersz " + std::to_string(line);
}

// The notes that repeat on many lines, by what the line is.
struct LineNote
{
    TableProblem::Kind kind;
    std::string_view message;
};

constexpr LineNote OtherLineNote{TableProblem::Kind::OtherLine,
                                 "wiersz nie jest wpisem, znacznikiem ani zakładką; zostaje w pliku, "
                                 "ale tablica go nie używa"};
constexpr LineNote CommentNote{TableProblem::Kind::Comment, "komentarz; zostaje w pliku"};
constexpr LineNote TableSwitchNote{TableProblem::Kind::TableSwitch,
                                   "przełączenie tablicy (wiersz „!XX=”); zostaje w pliku, "
                                   "ale odczyt i zapis tekstu go nie stosują"};

// The number of hex digits a text starts with.
std::size_t hexRun(std::string_view text)
{
    std::size_t digits = 0;
    while (digits < text.size() && HexDigitOf(text[digits]) >= 0)
        ++digits;
    return digits;
}

// The number of hex digits a line starts with, when "=" follows them.
std::size_t keyDigits(std::string_view line)
{
    const std::size_t digits = hexRun(line);
    return digits < line.size() && line[digits] == '=' ? digits : 0;
}

const LineNote &noteOf(std::string_view line)
{
    if (line.starts_with('#') || line.starts_with(';') || line.starts_with("//"))
        return CommentNote;
    if (line.starts_with('!') && keyDigits(line.substr(1)) >= 2)
        return TableSwitchNote;
    return OtherLineNote;
}

// Lines of one kind that are one note: how many, and the first few.
struct LineGroup
{
    static constexpr std::size_t Listed = 5;

    struct Line
    {
        std::size_t number;
        std::uint32_t key;   // for a note that names a key
    };

    std::size_t count = 0;
    std::vector<Line> first;   // the lowest lines, rising, at most Listed

    void add(std::size_t number, std::uint32_t key = 0)
    {
        ++count;
        if (first.size() == Listed && number > first.back().number)
            return;
        first.insert(std::ranges::upper_bound(first, number, {}, &Line::number), {number, key});
        if (first.size() > Listed)
            first.pop_back();
    }

    // The message of the note on the first line, with the count and the
    // first lines when there are more.
    std::string message(std::string message, std::string_view what = "wierszy") const
    {
        if (count == 1)
            return message;
        message += " — takich " + std::string(what) + ": " + std::to_string(count) + " (";
        for (std::size_t i = 0; i < first.size(); ++i)
            message += (i ? ", " : "") + std::to_string(first[i].number);
        return message + (count > first.size() ? ", …)" : ")");
    }
};

// Every cell's line in line order with its byte, so that the lost ones (all
// but the last of each byte) need no sort: 8 bytes a line, in large pieces
// that are never copied, as a table may have millions.
class CellLines
{
public:
    void add(std::size_t line, unsigned char byte)
    {
        if (m_pieces.empty() || m_pieces.back().size() == Piece) {
            m_pieces.emplace_back();
            m_pieces.back().reserve(Piece);
        }
        m_pieces.back().push_back(std::uint64_t(line) << 8 | byte);
    }

    // Calls f(line, byte) for each line up to `last` not yet visited.
    template <typename F>
    void visitUpTo(std::size_t last, F &&f)
    {
        for (; m_piece < m_pieces.size(); ++m_piece, m_at = 0)
            for (const std::vector<std::uint64_t> &piece = m_pieces[m_piece]; m_at < piece.size(); ++m_at) {
                if ((piece[m_at] >> 8) > last)
                    return;
                f(std::size_t(piece[m_at] >> 8), static_cast<unsigned char>(piece[m_at]));
            }
    }

private:
    static constexpr std::size_t Piece = std::size_t(1) << 16;

    std::vector<std::vector<std::uint64_t>> m_pieces;
    std::size_t m_piece = 0, m_at = 0;   // where visitUpTo goes on
};

// The texts the keys end with: what decoding gives and encoding looks for.
struct Final
{
    std::string key;
    std::size_t line;
    std::string text;   // as encoding looks for it
};

// One check of one file's text, step by step: its lines read once, each
// key kept by its last lines alone, then the keys settled, then the texts
// they end with compared. What it holds grows with the distinct keys and
// the problems, not with the lines.
class Check
{
public:
    using Out = std::function<void(const TableProblem &)>;

    explicit Check(Encoding encoding) : m_encoding(encoding) {}

    void readLines(std::string_view fileText);
    // A key set on more than one line: which line wins, what the others
    // lose. Leaves the texts the keys end with.
    void settleKeys();
    void findSharedTexts();
    void findPrefixTexts();
    void findSplitKeys();
    void result(const Out &out);

private:
    using Kind = TableProblem::Kind;

    // A key's last lines: the last of a cell and the last kept among the
    // other lines (which wins over the cells wherever it is), 0 for none.
    struct KeyLines
    {
        std::string bytes;
        std::size_t cell = 0, kept = 0;
        std::string_view cellLine, keptLine;
    };

    void readLine(std::string_view line, std::size_t number);
    void readMarker(std::string_view line, const TableLine &parsed, std::size_t number);
    void readOtherLine(std::string_view line, std::size_t number);
    void define(std::string_view bytes, std::size_t number, std::string_view line, bool cell);
    // The same, with the key's slot found; `bytes` makes a new key's bytes.
    template <typename Bytes>
    void defineIn(std::uint32_t &slot, Bytes &&bytes, std::size_t number, std::string_view line, bool cell);
    std::string again(const KeyLines &key, bool lost) const;
    void again(const KeyLines &key, bool lost, std::string &message) const;
    std::string shown(std::string_view text) const;

    Encoding m_encoding;
    std::vector<TableProblem> m_problems;   // of lines, in line order
    std::vector<TableProblem> m_notes;
    std::vector<KeyLines> m_keys;
    KeySlots m_slots;
    std::string m_key;                      // the key of the line at hand
    CellLines m_cellLines;
    LineGroup m_keptAgain;                  // lines whose key a later line sets again, both kept
    std::map<const LineNote *, LineGroup> m_noteLines;
    std::vector<Final> m_finals;   // an empty text is no entry
    bool m_endMarker = false;
};

void Check::define(std::string_view bytes, std::size_t number, std::string_view line, bool cell)
{
    defineIn(m_slots[bytes], [bytes] { return std::string(bytes); }, number, line, cell);
}

template <typename Bytes>
void Check::defineIn(std::uint32_t &found, Bytes &&bytes, std::size_t number, std::string_view line, bool cell)
{
    if (found == KeySlots::None) {
        found = std::uint32_t(m_keys.size());
        m_keys.push_back({bytes(), 0, 0, {}, {}});
    }
    const std::uint32_t slot = found;
    KeyLines &key = m_keys[slot];
    if (cell) {
        m_cellLines.add(number, static_cast<unsigned char>(key.bytes[0]));
        key.cell = number;
        key.cellLine = line;
    } else {
        if (key.kept != 0)
            m_keptAgain.add(key.kept, slot);
        key.kept = number;
        key.keptLine = line;
    }
}

std::string Check::again(const KeyLines &key, bool lost) const
{
    std::string message;
    again(key, lost, message);
    return message;
}

// Into a message's own room: there may be millions of them.
void Check::again(const KeyLines &key, bool lost, std::string &message) const
{
    message.assign("klucz ");
    message += HexBytes(key.bytes);
    message += " jest wpisany jeszcze raz w wierszu ";
    char number[24];
    const auto [end, error] = std::to_chars(number, number + sizeof number, lost ? key.cell : key.kept);
    message.append(number, end);
    message += lost ? "; komórka mieści jeden tekst, więc ten zginie przy zapisie" : "; obowiązuje późniejszy";
}

std::string Check::shown(std::string_view text) const
{
    return text == "\n" ? std::string("{*}") : quoted(text, m_encoding);
}

void Check::readLines(std::string_view fileText)
{
    std::size_t number = 0;
    ForEachLine(fileText, LineEndOf(fileText), [&](std::string_view line) { readLine(line, ++number); });
    for (const auto &[note, lines] : m_noteLines)
        m_notes.push_back({note->kind, lines.first.front().number, {}, lines.message(std::string(note->message)), lines.count});
}

void Check::readLine(std::string_view line, std::size_t number)
{
    // Most lines of a large table: no need to ask what else they are.
    if (const int two = TwoByteEntryKey(line); two >= 0)
        return defineIn(m_slots.pair(unsigned(two)), [two] { return TwoBytes(two); }, number, line, false);
    const TableLine parsed = ParseLine(line);
    switch (parsed.kind) {
    case LineKind::Marker:
        readMarker(line, parsed, number);
        break;
    case LineKind::Entry: {
        const char byte = static_cast<char>(parsed.byte);
        define({&byte, 1}, number, line, true);
        break;
    }
    case LineKind::Bookmark:
        if (parsed.text.empty())
            m_problems.push_back({Kind::LostBookmark, number, {}, "zakładka bez treści; zapis jej nie zachowa"});
        break;
    case LineKind::Other:
        readOtherLine(line, number);
        break;
    case LineKind::Blank:
        break;
    }
}

void Check::readMarker(std::string_view line, const TableLine &parsed, std::size_t number)
{
    const char byte = static_cast<char>(parsed.byte);
    define({&byte, 1}, number, line, true);
    // "/FF00=<END>": the cell takes FF alone, and the rest is no label but
    // text after the marker.
    if (const std::size_t more = hexRun(parsed.text);
        more > 0 && (more == parsed.text.size() || parsed.text[more] == '=')) {
        const std::string_view digits = line.substr(line.size() - parsed.text.size() - 2, more + 2);
        m_problems.push_back({Kind::LongMarker, number, std::string(1, byte),
                              "znacznik ma klucz dłuższy niż jeden bajt („" + std::string(digits)
                                  + "”); tablica bierze za znacznik tylko pierwszy bajt"});
    }
}

void Check::readOtherLine(std::string_view line, std::size_t number)
{
    if (OtherLineKey(line, m_key)) {
        define(m_key, number, line, false);
    } else if (const std::size_t digits = keyDigits(line.substr(line.starts_with('$'))); digits % 2 != 0) {
        m_problems.push_back({Kind::NotWholeBytes, number, {},
                              "klucz „" + ToUtf8(line.substr(0, digits + line.starts_with('$')), m_encoding)
                                  + "” ma nieparzystą liczbę cyfr, więc nie jest całymi bajtami; "
                                    "wiersz zostaje w pliku, ale nie daje klucza"});
    } else {
        m_noteLines[&noteOf(line)].add(number);
    }
}

namespace {

// The key a line gives, as the reader reads it: a cell's entry or marker,
// or a multi-byte entry or control code among the other lines.
TableKey keyOfLine(std::string_view line, bool cell)
{
    if (!cell)
        return EntryKey(*ParseMultiByteLine(line));
    const TableLine parsed = ParseLine(line);
    if (parsed.kind == LineKind::Marker)
        return MarkerKey(static_cast<unsigned char>(parsed.byte), parsed.marker == '/' ? EndMarker : LineBreakMarker,
                         line);
    return {std::string(1, static_cast<char>(parsed.byte)), std::string(parsed.text)};
}

} // namespace

void Check::settleKeys()
{
    for (std::uint32_t slot = 0; slot < m_keys.size(); ++slot) {
        const KeyLines &key = m_keys[slot];
        // A cell's line that a kept line overrides is kept on a save.
        if (key.kept != 0 && key.cell != 0)
            m_keptAgain.add(key.cell, slot);
        const bool kept = key.kept != 0;
        const TableKey last = keyOfLine(kept ? key.keptLine : key.cellLine, !kept);
        if (last.text.empty())
            continue;
        m_finals.push_back({key.bytes, kept ? key.kept : key.cell, KeyText(last)});
        m_endMarker = m_endMarker || IsEndKey(last);
    }
    if (m_keptAgain.count > 0) {
        const KeyLines &first = m_keys[m_keptAgain.first.front().key];
        m_notes.push_back({Kind::KeyTwiceKept, m_keptAgain.first.front().number, first.bytes,
                           m_keptAgain.message(again(first, false)), m_keptAgain.count});
    }
    std::sort(m_finals.begin(), m_finals.end(), [](const Final &a, const Final &b) {
        return a.text != b.text ? a.text < b.text : LowerKey(a.key, b.key);
    });
}

void Check::findSharedTexts()
{
    // One text on several keys: they sort side by side, lowest key first.
    // A code page's table may have thousands: one note for all, on the
    // first one's line, as other notes that come again are.
    const auto firstLine = [this](std::size_t begin, std::size_t end) {
        return std::min_element(m_finals.begin() + std::ptrdiff_t(begin), m_finals.begin() + std::ptrdiff_t(end),
                                [](const Final &a, const Final &b) { return a.line < b.line; });
    };
    const auto sameText = [this](std::size_t i) {
        std::size_t end = i + 1;
        while (end < m_finals.size() && m_finals[end].text == m_finals[i].text)
            ++end;
        return end;
    };
    LineGroup shared;
    for (std::size_t i = 0; i < m_finals.size(); i = sameText(i))
        if (const std::size_t end = sameText(i); end - i > 1)
            shared.add(firstLine(i, end)->line, std::uint32_t(i));
    if (shared.count == 0)
        return;
    const std::size_t i = shared.first.front().key, end = sameText(i);
    std::string message = "tekst " + shown(m_finals[i].text) + " ma klucze";
    for (std::size_t k = i; k < end; ++k)
        message += (k == i ? " " : ", ") + HexBytes(m_finals[k].key) + " (" + lineOf(m_finals[k].line) + ")";
    message += "; kodowanie weźmie " + HexBytes(m_finals[i].key);
    const auto first = firstLine(i, end);
    m_notes.push_back({Kind::SharedText, first->line, first->key, shared.message(message, "tekstów"), shared.count});
}

void Check::findPrefixTexts()
{
    // A text that starts another: those it starts follow it in sorted order.
    constexpr std::size_t Listed = 5;
    for (std::size_t i = 0; i < m_finals.size(); ++i) {
        if (i > 0 && m_finals[i - 1].text == m_finals[i].text)
            continue;
        std::size_t count = 0;
        std::string longer;
        for (std::size_t k = i + 1; k < m_finals.size() && m_finals[k].text.starts_with(m_finals[i].text); ++k) {
            if (m_finals[k].text == m_finals[i].text || (k > i + 1 && m_finals[k - 1].text == m_finals[k].text))
                continue;
            if (++count <= Listed)
                longer += (count == 1 ? " " : ", ") + shown(m_finals[k].text) + " (" + lineOf(m_finals[k].line) + ")";
        }
        if (count == 0)
            continue;
        if (count > Listed)
            longer += " i " + std::to_string(count - Listed) + " innych";
        m_notes.push_back({Kind::PrefixText, m_finals[i].line, m_finals[i].key,
                              "tekst " + shown(m_finals[i].text) + " (klucz " + HexBytes(m_finals[i].key)
                                  + ") jest początkiem tekstów:" + longer
                                  + "; kodowanie wybiera najdłuższy, więc odczyt może dać inny tekst"});
    }
}

// Shorter keys whose bytes, one after another, are a longer key's: their
// texts typed together are encoded to those bytes, and decoding reads the
// longer key there ("B" on 81 and "@" on 40 give 81 40, read as 8140's).
// One note for all such keys, on the first one's line.
void Check::findSplitKeys()
{
    std::map<std::string_view, const Final *> byKey;
    for (const Final &final : m_finals)
        byKey.emplace(final.key, &final);
    std::vector<std::pair<const Final *, std::vector<const Final *>>> splits;
    for (const auto &[bytes, longer] : byKey) {
        if (bytes.size() < 2)
            continue;
        // from[i]: the key that ends a split of the first i bytes.
        std::vector<const Final *> from(bytes.size() + 1);
        for (std::size_t end = 1; end <= bytes.size(); ++end)
            for (std::size_t start = 0; start < end && !from[end]; ++start)
                if ((start == 0 || from[start]) && end - start < bytes.size())
                    if (const auto key = byKey.find(bytes.substr(start, end - start)); key != byKey.end())
                        from[end] = key->second;
        if (!from[bytes.size()])
            continue;
        std::vector<const Final *> parts;
        for (std::size_t end = bytes.size(); end > 0; end -= from[end]->key.size())
            parts.insert(parts.begin(), from[end]);
        splits.emplace_back(longer, std::move(parts));
    }
    if (splits.empty())
        return;
    std::ranges::sort(splits, {}, [](const auto &split) { return split.first->line; });
    const auto &[longer, parts] = splits.front();
    std::string message = "klucze";
    for (std::size_t i = 0; i < parts.size(); ++i)
        message += (i ? ", " : " ") + HexBytes(parts[i]->key) + " (" + shown(parts[i]->text) + ")";
    message += " zapisane jeden po drugim dają bajty " + HexBytes(longer->key, " ") + ", które odczyt bierze za klucz "
               + HexBytes(longer->key) + " (" + shown(longer->text) + ", " + lineOf(longer->line) + ")";
    if (splits.size() > 1) {
        constexpr std::size_t Listed = 5;
        message += " — takich kluczy: " + std::to_string(splits.size()) + " (";
        for (std::size_t i = 0; i < splits.size() && i < Listed; ++i)
            message += (i ? ", " : "") + HexBytes(splits[i].first->key);
        message += splits.size() > Listed ? ", …)" : ")";
    }
    m_notes.push_back({Kind::SplitKey, longer->line, longer->key, message, splits.size()});
}

void Check::result(const Out &out)
{
    // Problems first, then notes; each by line, the table's own last. The
    // lost cells' messages are made as they go out: there may be millions.
    TableProblem lostCell{};
    lostCell.kind = Kind::KeyTwice;
    const auto lostUpTo = [&](std::size_t last) {
        m_cellLines.visitUpTo(last, [&](std::size_t line, unsigned char byte) {
            const char bytes[1] = {static_cast<char>(byte)};
            const KeyLines &key = m_keys[m_slots[{bytes, 1}]];
            if (key.cell == line)
                return;
            lostCell.line = line;
            lostCell.key = key.bytes;
            again(key, true, lostCell.message);
            out(lostCell);
        });
    };
    for (const TableProblem &problem : m_problems) {
        lostUpTo(problem.line - 1);
        out(problem);
    }
    lostUpTo(std::size_t(-1));
    std::ranges::stable_sort(m_notes, {}, &TableProblem::line);
    for (const TableProblem &note : m_notes)
        out(note);
    if (!m_endMarker)
        out({Kind::NoEndMarker, 0, {},
             "tablica nie ma znacznika końca {/} (wiersz taki jak „/=FF”); potrzebny tylko, gdy napisy kończy bajt"});
}

} // namespace

void CheckTable(std::string_view fileText, Encoding encoding, const std::function<void(const TableProblem &)> &out)
{
    Check check(encoding);
    check.readLines(fileText);
    check.settleKeys();
    check.findSharedTexts();
    check.findPrefixTexts();
    check.findSplitKeys();
    check.result(out);
}

std::vector<TableProblem> CheckTable(std::string_view fileText, Encoding encoding)
{
    std::vector<TableProblem> problems;
    CheckTable(fileText, encoding, [&problems](const TableProblem &problem) { problems.push_back(problem); });
    return problems;
}

} // namespace table
