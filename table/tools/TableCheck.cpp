#include "tools/TableCheck.h"

#include "codec/Codec.h"
#include "text/HexDigits.h"
#include "model/MultiByte.h"
#include "model/TableLines.h"
#include "text/Unicode.h"

#include <algorithm>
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

struct Definition
{
    std::size_t line;
    std::string text;   // as decoding gives it and encoding looks for it
    bool end = false;
    bool empty = false; // an entry with no text: no key
    bool cell = false;  // a line of a grid cell: an entry or a marker
};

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

// One note for all the lines of one kind: on the first line, with the count
// and the first few lines.
TableProblem grouped(const LineNote &note, const std::vector<std::size_t> &lines)
{
    TableProblem problem{note.kind, lines.front(), {}, std::string(note.message), lines.size()};
    if (lines.size() == 1)
        return problem;
    constexpr std::size_t Listed = 5;
    problem.message += " — takich wierszy: " + std::to_string(lines.size()) + " (";
    for (std::size_t i = 0; i < lines.size() && i < Listed; ++i)
        problem.message += (i ? ", " : "") + std::to_string(lines[i]);
    problem.message += lines.size() > Listed ? ", …)" : ")";
    return problem;
}

// The texts the keys end with: what decoding gives and encoding looks for.
struct Final
{
    std::string key;
    std::size_t line;
    std::string_view text;   // as encoding looks for it
};

// One check of one file's text, step by step: its lines read, then the keys
// they set settled, then the texts those keys end with compared.
class Check
{
public:
    explicit Check(Encoding encoding) : m_encoding(encoding) {}

    void readLines(std::string_view fileText);
    // A key set on more than one line: which line wins, what the others
    // lose. Leaves the texts the keys end with.
    void settleKeys();
    void findSharedTexts();
    void findPrefixTexts();
    std::vector<TableProblem> result();

private:
    using Kind = TableProblem::Kind;

    void readLine(std::string_view line, std::size_t number);
    void readMarker(std::string_view line, const TableLine &parsed, std::size_t number);
    void readOtherLine(std::string_view line, std::size_t number);
    void define(const TableKey &key, std::size_t line, bool cell);
    std::string shown(std::string_view text) const;

    Encoding m_encoding;
    std::vector<TableProblem> m_problems;
    // The lines that set each key, in file order.
    std::map<std::string, std::vector<Definition>> m_keys;
    std::map<const LineNote *, std::vector<std::size_t>> m_noteLines;
    std::vector<Final> m_finals;   // an empty text is no entry
    bool m_endMarker = false;
};

void Check::define(const TableKey &key, std::size_t line, bool cell)
{
    m_keys[key.bytes].push_back({line, KeyText(key), IsEndKey(key), key.text.empty(), cell});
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
        m_problems.push_back(grouped(*note, lines));
}

void Check::readLine(std::string_view line, std::size_t number)
{
    const TableLine parsed = ParseLine(line);
    switch (parsed.kind) {
    case LineKind::Marker:
        readMarker(line, parsed, number);
        break;
    case LineKind::Entry:
        define({std::string(1, static_cast<char>(parsed.byte)), std::string(parsed.text)}, number, true);
        break;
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
    const TableKey key = MarkerKey(static_cast<unsigned char>(parsed.byte),
                                   parsed.marker == '/' ? EndMarker : LineBreakMarker, line);
    define(key, number, true);
    // "/FF00=<END>": the cell takes FF alone, and the rest is no label but
    // text after the marker.
    if (const std::size_t more = hexRun(parsed.text);
        more > 0 && (more == parsed.text.size() || parsed.text[more] == '=')) {
        const std::string_view digits = line.substr(line.size() - parsed.text.size() - 2, more + 2);
        m_problems.push_back({Kind::LongMarker, number, key.bytes,
                              "znacznik ma klucz dłuższy niż jeden bajt („" + std::string(digits)
                                  + "”); tablica bierze za znacznik tylko pierwszy bajt"});
    }
}

void Check::readOtherLine(std::string_view line, std::size_t number)
{
    if (auto entry = ParseMultiByteLine(line)) {
        define(EntryKey(std::move(*entry)), number, false);
    } else if (const std::size_t digits = keyDigits(line.substr(line.starts_with('$'))); digits % 2 != 0) {
        m_problems.push_back({Kind::NotWholeBytes, number, {},
                              "klucz „" + ToUtf8(line.substr(0, digits + line.starts_with('$')), m_encoding)
                                  + "” ma nieparzystą liczbę cyfr, więc nie jest całymi bajtami; "
                                    "wiersz zostaje w pliku, ale nie daje klucza"});
    } else {
        m_noteLines[&noteOf(line)].push_back(number);
    }
}

void Check::settleKeys()
{
    for (const auto &[key, definitions] : m_keys) {
        // A line kept among the other lines (a control code on one byte)
        // is read after the cells, so it wins over them wherever it is.
        const auto kept = std::find_if(definitions.rbegin(), definitions.rend(),
                                       [](const Definition &d) { return !d.cell; });
        const Definition &last = kept != definitions.rend() ? *kept : definitions.back();
        const auto lastCell = std::find_if(definitions.rbegin(), definitions.rend(),
                                           [](const Definition &d) { return d.cell; });
        for (const Definition &definition : definitions) {
            if (&definition == &last)
                continue;
            // Only a cell read again loses its earlier text on a save.
            const bool lost = definition.cell && &definition != &*lastCell;
            m_problems.push_back({lost ? Kind::KeyTwice : Kind::KeyTwiceKept, definition.line, key,
                                  "klucz " + HexBytes(key) + " jest wpisany jeszcze raz w wierszu "
                                      + std::to_string(lost ? lastCell->line : last.line)
                                      + (lost ? "; komórka mieści jeden tekst, więc ten zginie przy zapisie"
                                              : "; obowiązuje późniejszy")});
        }
        if (last.empty)
            continue;
        m_finals.push_back({key, last.line, last.text});
        m_endMarker = m_endMarker || last.end;
    }
    std::sort(m_finals.begin(), m_finals.end(), [](const Final &a, const Final &b) {
        return a.text != b.text ? a.text < b.text : LowerKey(a.key, b.key);
    });
}

void Check::findSharedTexts()
{
    // One text on several keys: they sort side by side, lowest key first.
    for (std::size_t i = 0; i < m_finals.size();) {
        std::size_t end = i + 1;
        while (end < m_finals.size() && m_finals[end].text == m_finals[i].text)
            ++end;
        if (end - i > 1) {
            std::string message = "tekst " + shown(m_finals[i].text) + " ma klucze";
            for (std::size_t k = i; k < end; ++k)
                message += (k == i ? " " : ", ") + HexBytes(m_finals[k].key) + " (" + lineOf(m_finals[k].line) + ")";
            message += "; kodowanie weźmie " + HexBytes(m_finals[i].key);
            const auto first = std::min_element(m_finals.begin() + i, m_finals.begin() + end,
                                                [](const Final &a, const Final &b) { return a.line < b.line; });
            m_problems.push_back({Kind::SharedText, first->line, first->key, message});
        }
        i = end;
    }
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
        m_problems.push_back({Kind::PrefixText, m_finals[i].line, m_finals[i].key,
                              "tekst " + shown(m_finals[i].text) + " (klucz " + HexBytes(m_finals[i].key)
                                  + ") jest początkiem tekstów:" + longer
                                  + "; kodowanie wybiera najdłuższy, więc odczyt może dać inny tekst"});
    }
}

std::vector<TableProblem> Check::result()
{
    if (!m_endMarker)
        m_problems.push_back({Kind::NoEndMarker, 0, {},
                              "tablica nie ma znacznika końca {/} (wiersz taki jak „/=FF”); "
                              "potrzebny tylko, gdy napisy kończy bajt"});
    // Problems first, then notes; each by line, the table's own last.
    std::stable_sort(m_problems.begin(), m_problems.end(), [](const TableProblem &a, const TableProblem &b) {
        const auto order = [](const TableProblem &p) { return std::tuple(p.isNote(), p.line == 0, p.line); };
        return order(a) < order(b);
    });
    return std::move(m_problems);
}

} // namespace

std::vector<TableProblem> CheckTable(std::string_view fileText, Encoding encoding)
{
    Check check(encoding);
    check.readLines(fileText);
    check.settleKeys();
    check.findSharedTexts();
    check.findPrefixTexts();
    return check.result();
}

} // namespace table
