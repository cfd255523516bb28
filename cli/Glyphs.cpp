#include "Glyphs.h"

#include "CommandError.h"

#include <cstdio>
#include <string>

const std::string_view GlyphsUsage = R"(Użycie: morvane-tbl glyphs PLIK --format FORMAT --offset N --count N [--size SZERxWYS]
       [--order rows|columns] [--first KLUCZ] [--set ZBIÓR[,ZBIÓR...]|@ZNAKI] [--font RODZINA]
       [--ink KOLOR[,KOLOR...]] [--png OBRAZ]

Odczytuje z PLIKU czcionkę gry: COUNT glifów od bajtu N, i dla każdego
proponuje znak, który pokazuje, rysując kandydatów czcionkami z komputera.
Wypisuje tablicę: wiersz KLUCZ=TEKST dla każdego glifu z propozycją (pusty glif
nie ma propozycji), klucze kolejno od --first. Pod propozycją niepewną (poza
kolejnością sąsiadów albo o słabym podobieństwie) idzie wiersz
"# KLUCZ: ..." z następnymi kandydatami i ich podobieństwem (0-1).

  --format FORMAT  układ kafelków 8x8: 1bpp, nes, gb (także SNES 2bpp), snes4,
                   gba4, md4, 8bpp
  --size SZERxWYS  rozmiar glifu w pikselach, wielokrotności 8 (domyślnie 8x8)
  --order          kolejność kafelków glifu: rows (wierszami, domyślnie)
                   albo columns (kolumnami, jak duszki 8x16 NES)
  --first KLUCZ    klucz pierwszego glifu, szesnastkowo (domyślnie 00); tyle
                   cyfr, ile ma (2 - klucze jednobajtowe, 4 - dwubajtowe)
  --set ZBIÓR      kandydaci: ascii (domyślnie), latin (Latin-1 i polskie
                   litery), kana, kanji (JIS X 0208, poziom 1), po przecinku;
                   @ZNAKI - znaki z pliku ZNAKI (UTF-8)
  --font RODZINA   rodzina czcionek kandydatów (domyślnie kilka, według pisma)
  --ink KOLOR      numery kolorów tuszu (domyślnie znajdowane same)
  --png OBRAZ      zapisuje też glify jako obraz PNG (16 w wierszu)

Liczby dziesiętnie albo szesnastkowo po 0x.
)";

#ifndef MORVANE_GLYPHS

int Glyphs(const Arguments &)
{
    throw CommandError(ExitUsage, "ta wersja nie rozpoznaje glifów (zbudowana bez FreeType i fontconfig)");
}

#else

#include "PngFile.h"
#include "glyphs/CandidateSets.h"
#include "glyphs/GlyphRecognizer.h"
#include "io/FileAccess.h"
#include "model/TableError.h"
#include "text/HexDigits.h"
#include "tiles/Tiles.h"

#include <algorithm>

namespace {

std::string required(const Arguments &arguments, std::string_view name)
{
    const auto value = arguments.option(name);
    if (!value)
        throw CommandError(ExitUsage, "brak opcji " + std::string(name) + "\n" + std::string(GlyphsUsage));
    return *value;
}

table::GlyphLayout layoutOf(const Arguments &arguments)
{
    table::GlyphLayout layout;
    const std::string format = required(arguments, "--format");
    const auto named = table::TileFormatNamed(format);
    if (!named)
        throw CommandError(ExitUsage, "nieznany format „" + format + "” (są: 1bpp, nes, gb, snes4, gba4, md4, 8bpp)");
    layout.format = *named;
    if (const auto size = arguments.option("--size")) {
        const std::size_t x = size->find('x');
        const auto side = [&](std::string_view text) { return int(std::min<std::uint64_t>(ParseCount(text, "--size"), 1000)); };
        if (x == std::string::npos)
            throw CommandError(ExitUsage, "zła wartość --size: „" + *size + "” (SZERxWYS, np. 8x16)");
        layout.width = side(std::string_view(*size).substr(0, x));
        layout.height = side(std::string_view(*size).substr(x + 1));
        if (!layout.valid())
            throw CommandError(ExitUsage, "rozmiar glifu " + *size + " nie jest wielokrotnością 8 od 8 do "
                                              + std::to_string(table::GlyphLayout::MaxSide));
    }
    const std::string order = arguments.option("--order").value_or("rows");
    if (order != "rows" && order != "columns")
        throw CommandError(ExitUsage, "zła wartość --order: „" + order + "” (rows albo columns)");
    layout.order = order == "rows" ? table::TileOrder::Rows : table::TileOrder::Columns;
    return layout;
}

// The first key and its digits (2 for one byte, 4 for two...).
std::pair<std::uint64_t, int> firstKey(const Arguments &arguments)
{
    const std::string key = arguments.option("--first").value_or("00");
    std::uint64_t value = 0;
    for (char c : key) {
        if (table::HexDigitOf(c) < 0 || key.size() > 8)
            throw CommandError(ExitUsage, "zły klucz --first: „" + key + "” (cyfry szesnastkowe, do 8)");
        value = value << 4 | unsigned(table::HexDigitOf(c));
    }
    return {value, int(std::max<std::size_t>(2, (key.size() + 1) / 2 * 2))};
}

std::u32string candidatesOf(const Arguments &arguments)
{
    const std::string set = arguments.option("--set").value_or("ascii");
    try {
        if (set.starts_with('@'))
            return table::CandidateCharacters(table::MappedFile(set.substr(1)).bytes());
        return table::CandidateSet(set);
    } catch (const table::TableError &error) {
        throw CommandError(ExitUsage, ErrorMessage(error));
    }
}

std::vector<int> inkOf(const Arguments &arguments)
{
    std::vector<int> ink;
    std::string_view list = arguments.option("--ink").value_or("");
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        ink.push_back(int(std::min<std::uint64_t>(ParseCount(list.substr(0, comma), "--ink"), 255)));
        list.remove_prefix(comma == std::string_view::npos ? list.size() : comma + 1);
    }
    return ink;
}

// The glyphs side by side, 16 a row, a pixel of mid grey between them;
// colour 0 white, the format's last colour black.
void writePng(const std::string &name, const std::vector<table::GlyphBitmap> &glyphs, const table::GlyphLayout &layout)
{
    const int across = 16, rows = int((glyphs.size() + across - 1) / across);
    const int width = across * (layout.width + 1) + 1, height = std::max(1, rows * (layout.height + 1) + 1);
    std::vector<std::uint8_t> grey(std::size_t(width) * height, 128);
    const int top = table::ColourCount(layout.format) - 1;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const int x0 = int(i % across) * (layout.width + 1) + 1, y0 = int(i / across) * (layout.height + 1) + 1;
        for (int y = 0; y < layout.height; ++y)
            for (int x = 0; x < layout.width; ++x)
                grey[std::size_t(y0 + y) * width + x0 + x] = std::uint8_t(255 - glyphs[i].at(x, y) * 255 / top);
    }
    table::AtomicFile file(name);
    file.write(GreyPng(width, height, grey));
    file.commit();
}

std::string line(const std::string &key, const table::GlyphProposal &proposal)
{
    std::string text = key + "=" + proposal.text + "\n";
    if (!proposal.unsure)
        return text;
    char score[16];
    std::snprintf(score, sizeof score, "%.2f", double(proposal.score));
    text += "# " + key + ": niepewne " + proposal.text + " " + score;
    for (std::size_t i = 0; i < proposal.alternatives.size(); ++i) {
        std::snprintf(score, sizeof score, "%.2f", double(proposal.alternatives[i].score));
        text += (i ? ", " : "; dalej: ") + proposal.alternatives[i].text + " " + score;
    }
    return text + "\n";
}

} // namespace

int Glyphs(const Arguments &arguments)
{
    if (arguments.positional.size() != 1)
        throw CommandError(ExitUsage, std::string(arguments.positional.empty() ? "za mało" : "za dużo")
                                          + " argumentów\n" + std::string(GlyphsUsage));
    const table::GlyphLayout layout = layoutOf(arguments);
    const std::string offsetWritten = required(arguments, "--offset"), countWritten = required(arguments, "--count");
    const std::uint64_t offset = ParseCount(offsetWritten, "--offset");
    const std::uint64_t count = ParseCount(countWritten, "--count");
    const auto [first, digits] = firstKey(arguments);
    if (digits < 16 && first + count > (std::uint64_t(1) << (4 * digits)))
        throw CommandError(ExitUsage, "klucze od " + table::HexNumber(first, digits) + " nie starczą dla "
                                          + std::to_string(count) + " glifów");
    const table::MappedFile file(arguments.positional[0]);
    const std::size_t available = table::GlyphCount(file.bytes().size(), offset, layout);
    if (count > available)
        throw CommandError(ExitUsage, "--count " + countWritten + " sięga poza koniec pliku (od "
                                          + offsetWritten + " mieści się glifów: "
                                          + std::to_string(available) + ")");
    const std::vector<table::GlyphBitmap> glyphs = table::DecodeGlyphs(file.bytes(), offset, count, layout);

    table::RecognitionOptions options;
    options.candidates = candidatesOf(arguments);
    if (const auto font = arguments.option("--font"))
        options.families = {*font};
    options.inkColours = inkOf(arguments);
    table::GlyphRecognizer recognizer(options);
    const std::vector<table::GlyphProposal> proposals = recognizer.recognise(glyphs);
    if (const auto png = arguments.option("--png"))
        writePng(*png, glyphs, layout);
    std::string out;
    for (std::size_t i = 0; i < proposals.size(); ++i)
        if (!proposals[i].text.empty())
            out += line(table::HexNumber(first + i, digits), proposals[i]);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

#endif
