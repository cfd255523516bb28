#include "Pointers.h"

#include "CommandError.h"
#include "CommandTable.h"
#include "io/FileAccess.h"
#include "PointerOptions.h"
#include "model/TableError.h"
#include "pointers/PointerSearch.h"
#include "text/Figures.h"
#include "text/HexDigits.h"
#include "tools/PointerScript.h"
#include "tools/Script.h"

#include <cstdio>

const std::string_view PointersUsage = R"(Użycie: morvane-tbl pointers PLIK --to ADRES[,ADRES...] [--pointer-size 2|3|4]
         [--endian little|big] [--map linear|lorom|lorom80|hirom|gb] [--offsetting N] [--header N]

Wypisuje każde miejsce PLIKU, w którym leży wskaźnik do któregoś z ADRESÓW
(miejsc w pliku), w każdym z podanych rodzajów: rozmiar wskaźnika w bajtach,
kolejność bajtów, mapa adresów konsoli (linear - sam adres w pliku, lorom
i lorom80 - SNES LoROM od banku $00 albo $80, hirom - SNES HiROM od $C00000,
gb - Game Boy z bankami po 16 KiB). Wartość wskaźnika to adres według mapy
minus --offsetting (np. -0x8000 dla banku NES widzianego od $8000); --header
to liczba bajtów nagłówka przed tym, co widzi konsola. Bez opcji - wszystkie
rozmiary, obie kolejności, wszystkie mapy (kilka po przecinku). Wskaźnik
dwubajtowy mapy z bankami wskazuje w banku, w którym leży.

Każdy w osobnym wierszu: miejsce, adres, na który wskazuje, i rodzaj. Gdy co
najmniej trzy leżą co tyle samo bajtów, wypisuje też, że to wygląda na
tablicę wskaźników: jej początek, odstęp i liczbę; i śledzi tę tablicę dalej
w obie strony, póki kolejne wpisy wskazują w pobliże jej napisów (nie dalej
od najbliższego niż największy odstęp między nimi, co najmniej 256 bajtów),
wypisując te wpisy. Kod 1, gdy nie ma żadnego.
)";

namespace {

std::string formatName(const table::PointerFormat &format)
{
    return std::string(table::AddressMapName(format.map)) + " " + std::to_string(format.bytes()) + " B "
           + (format.bigEndian ? "big" : "little");
}

void print(std::string_view line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
}

// The entries of the table past those found, each way.
void printFollowed(std::string_view file, const table::PointerTableGuess &guess)
{
    const std::vector<table::PointerHit> entries = table::FollowPointerTable(file, guess);
    if (entries.size() <= guess.count)
        return;
    print("  dalej w tablicy: od " + table::HexNumber(entries.front().at, 8) + " do "
          + table::HexNumber(entries.back().at, 8) + ", wpisów " + std::to_string(entries.size()) + "\n");
    const std::uint64_t last = guess.start + (guess.count - 1) * guess.stride;
    for (const table::PointerHit &entry : entries)
        if (entry.at < guess.start || entry.at > last)
            print("  " + table::HexNumber(entry.at, 8) + "  -> " + table::HexNumber(entry.to, 8) + "\n");
}

} // namespace

int PointersCommand(const Arguments &arguments)
{
    if (arguments.positional.size() != 1)
        throw CommandError(ExitUsage, "podaj jeden PLIK\n" + std::string(PointersUsage));
    const auto to = arguments.option("--to");
    if (!to)
        throw CommandError(ExitUsage, "podaj --to ADRES (adresy po przecinku)");
    const table::MappedFile file(arguments.positional[0]);
    std::vector<std::uint64_t> targets;
    for (std::size_t at = 0; at <= to->size();) {
        const std::size_t comma = std::min(to->find(',', at), to->size());
        targets.push_back(ParseCount(std::string_view(*to).substr(at, comma - at), "--to"));
        at = comma + 1;
    }
    const std::vector<table::PointerFormat> formats = PointerFormatsOption(arguments, true);
    const std::vector<table::PointerHit> hits = table::FindPointers(file.bytes(), targets, formats);
    for (const table::PointerHit &hit : hits)
        print(table::HexNumber(hit.at, 8) + "  -> " + table::HexNumber(hit.to, 8) + "  " + formatName(hit.format) + "\n");
    for (const table::PointerTableGuess &guess : table::GuessPointerTables(hits)) {
        print("wygląda na tablicę wskaźników: od " + table::HexNumber(guess.start, 8) + ", co "
              + table::ByteCount(guess.stride) + ", znalezionych " + std::to_string(guess.count) + " ("
              + formatName(guess.format) + ")\n");
        printFollowed(file.bytes(), guess);
    }
    if (hits.empty()) {
        std::fprintf(stderr, "morvane-tbl pointers: nie znaleziono wskaźników\n");
        return ExitProblems;
    }
    return 0;
}

int DumpThroughPointersCommand(const Arguments &arguments)
{
    table::Encoding encoding = table::Encoding::Utf8;
    const table::Codec codec(tableKeys(arguments.positional[0], &encoding));
    const table::MappedFile file(arguments.positional[1]);
    table::PointerTableAt pointers;
    pointers.offset = ParseCount(*arguments.option("--pointers"), "--pointers");
    const auto count = arguments.option("--count");
    if (!count)
        throw CommandError(ExitUsage, "--pointers wymaga --count N (ile wskaźników ma tablica)");
    pointers.count = ParseCount(*count, "--count");
    if (pointers.count == 0)
        throw CommandError(ExitUsage, "--count musi być większe od zera");
    pointers.format = PointerFormatsOption(arguments, false).at(0);
    const auto stride = arguments.option("--stride");
    pointers.stride = stride ? ParseCount(*stride, "--stride") : pointers.format.bytes();
    if (pointers.stride == 0)
        throw CommandError(ExitUsage, "--stride musi być większe od zera");
    try {
        table::DumpThroughPointers(file.bytes(), pointers, codec, table::Encoding::Utf8, arguments.positional[0],
                                   [&](std::string_view text) { print(ScriptOut(text, encoding)); });
    } catch (const table::TableError &error) {
        throw CommandError(ExitProblems, ReasonOf(error));
    }
    return 0;
}
