#include "TableCheck.h"

#include "Codec.h"
#include "HexDigits.h"
#include "MultiByte.h"
#include "TableLines.h"
#include "Unicode.h"

#include <algorithm>
#include <map>

namespace table {

namespace {

// A table text as the user reads it in a message: UTF-8, in quotes, the
// control bytes as <$XX> so that a message stays on its line.
std::string quoted(std::string_view text, Encoding encoding)
{
    std::string shown = "„";
    for (const char c : ToUtf8(text, encoding)) {
        if (static_cast<unsigned char>(c) < 0x20)
            shown += EscapedByte(static_cast<unsigned char>(c));
        else
            shown += c;
    }
    return shown + "”";
}

struct Definition
{
    std::size_t line;
    std::string text;
};

// The text encoding looks for: a line break for the line-break marker.
std::string_view encodedText(std::string_view text)
{
    return text == LineBreakMarker ? std::string_view("\n") : text;
}

std::string lineOf(std::size_t line)
{
    return "wiersz " + std::to_string(line);
}

} // namespace

std::vector<TableProblem> CheckTable(std::string_view fileText, Encoding encoding)
{
    using Kind = TableProblem::Kind;
    std::vector<TableProblem> problems;
    // The lines that set each key, in file order.
    std::map<std::string, std::vector<Definition>> keys;

    std::size_t number = 0;
    ForEachLine(fileText, LineEndOf(fileText), [&](std::string_view line) {
        ++number;
        const TableLine parsed = ParseLine(line);
        switch (parsed.kind) {
        case LineKind::Marker:
            keys[std::string(1, static_cast<char>(parsed.byte))].push_back(
                {number, std::string{'{', parsed.marker, '}'}});
            break;
        case LineKind::Entry:
            keys[std::string(1, static_cast<char>(parsed.byte))].push_back({number, std::string(parsed.text)});
            break;
        case LineKind::Other:
            if (auto entry = ParseMultiByteLine(line))
                keys[std::move(entry->key)].push_back({number, std::move(entry->text)});
            else
                problems.push_back({Kind::OtherLine, number, {},
                                    "wiersz nie jest wpisem, znacznikiem ani zakładką; zostaje w pliku, "
                                    "ale tablica go nie używa"});
            break;
        case LineKind::Blank:
        case LineKind::Bookmark:
            break;
        }
    });

    // The texts the keys end with; an empty text is no entry.
    struct Final
    {
        std::string key;
        std::size_t line;
        std::string_view text;   // as encoding looks for it
    };
    std::vector<Final> finals;
    bool endMarker = false;
    for (const auto &[key, definitions] : keys) {
        const Definition &last = definitions.back();
        for (std::size_t i = 0; i + 1 < definitions.size(); ++i) {
            const std::string lost = key.size() == 1
                ? "; komórka mieści jeden tekst, więc ten zginie przy zapisie"
                : "; obowiązuje późniejszy";
            problems.push_back({Kind::KeyTwice, definitions[i].line, key,
                                "klucz " + HexBytes(key) + " jest wpisany jeszcze raz w wierszu "
                                    + std::to_string(last.line) + lost});
        }
        if (last.text.empty())
            continue;
        finals.push_back({key, last.line, encodedText(last.text)});
        endMarker = endMarker || last.text == EndMarker;
    }

    const auto shown = [&](std::string_view text) {
        return text == "\n" ? std::string("{*}") : quoted(text, encoding);
    };
    const auto lowerKey = [](const Final &a, const Final &b) {
        return a.key.size() != b.key.size() ? a.key.size() < b.key.size() : a.key < b.key;
    };
    std::sort(finals.begin(), finals.end(), [&](const Final &a, const Final &b) {
        return a.text != b.text ? a.text < b.text : lowerKey(a, b);
    });

    // One text on several keys: they sort side by side, lowest key first.
    for (std::size_t i = 0; i < finals.size();) {
        std::size_t end = i + 1;
        while (end < finals.size() && finals[end].text == finals[i].text)
            ++end;
        if (end - i > 1) {
            std::string message = "tekst " + shown(finals[i].text) + " ma klucze";
            for (std::size_t k = i; k < end; ++k)
                message += (k == i ? " " : ", ") + HexBytes(finals[k].key) + " (" + lineOf(finals[k].line) + ")";
            message += "; kodowanie weźmie " + HexBytes(finals[i].key);
            const auto first = std::min_element(finals.begin() + i, finals.begin() + end,
                                                [](const Final &a, const Final &b) { return a.line < b.line; });
            problems.push_back({Kind::SharedText, first->line, first->key, message});
        }
        i = end;
    }

    // A text that starts another: those it starts follow it in sorted order.
    constexpr std::size_t Listed = 5;
    for (std::size_t i = 0; i < finals.size(); ++i) {
        if (i > 0 && finals[i - 1].text == finals[i].text)
            continue;
        std::size_t count = 0;
        std::string longer;
        for (std::size_t k = i + 1; k < finals.size() && finals[k].text.starts_with(finals[i].text); ++k) {
            if (finals[k].text == finals[i].text || (k > i + 1 && finals[k - 1].text == finals[k].text))
                continue;
            if (++count <= Listed)
                longer += (count == 1 ? " " : ", ") + shown(finals[k].text) + " (" + lineOf(finals[k].line) + ")";
        }
        if (count == 0)
            continue;
        if (count > Listed)
            longer += " i " + std::to_string(count - Listed) + " innych";
        problems.push_back({Kind::PrefixText, finals[i].line, finals[i].key,
                            "tekst " + shown(finals[i].text) + " (klucz " + HexBytes(finals[i].key)
                                + ") jest początkiem tekstów:" + longer
                                + "; kodowanie wybiera najdłuższy, więc odczyt może dać inny tekst"});
    }

    std::stable_sort(problems.begin(), problems.end(),
                     [](const TableProblem &a, const TableProblem &b) { return a.line < b.line; });
    if (!endMarker)
        problems.push_back({Kind::NoEndMarker, 0, {},
                            "tablica nie ma znacznika końca {/} (wiersz taki jak „/=FF”)"});
    return problems;
}

} // namespace table
