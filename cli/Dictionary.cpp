#include "Dictionary.h"

#include "CommandError.h"
#include "Document.h"
#include "dictionary/Dictionary.h"
#include "io/FileAccess.h"
#include "text/HexDigits.h"
#include "tools/Script.h"

#include <cstdio>

const std::string_view DictionaryUsage = R"(Użycie: morvane-tbl dictionary TABLICA SKRYPT [--slots 80-FF] [--max-length N] [--pairs-only]

Proponuje teksty dla wolnych komórek TABLICY - pary znaków (DTE) i dłuższe
słowa (MTE) - tak, żeby napisy SKRYPTU (takiego, jaki daje dump, albo zwykłego
tekstu w UTF-8, wiersz po wierszu) zajęły jak najmniej bajtów. Każdy tekst jest
wybierany po kolei za bajty, które oszczędza obok wybranych przed nim. Tekst
nigdy nie obejmuje znacznika końca, końca wiersza, kodu sterującego ani <$XX>.

Wypisuje proponowane wiersze tablicy (KLUCZ=tekst, od najbardziej oszczędnego),
a na końcu liczbę bajtów skryptu przed i po.

  --slots OD-DO    komórki do wypełnienia, szesnastkowo (domyślnie wszystkie
                   puste); komórka z tekstem albo początek klucza
                   wielobajtowego zostaje pominięta
  --max-length N   najwyżej N znaków w tekście (domyślnie 8, co najmniej 2)
  --pairs-only     tylko pary znaków
)";

namespace {

unsigned char hexByte(std::string_view text, std::string_view range)
{
    const table::HexReading reading = table::ReadHexBytes(text);
    if (text.size() != 2 || reading.fault)
        throw CommandError(ExitUsage, "zły zakres --slots: „" + std::string(range) + "” (np. 80-FF)");
    return static_cast<unsigned char>(reading.bytes[0]);
}

std::pair<unsigned char, unsigned char> slotRange(const Arguments &arguments)
{
    const auto value = arguments.option("--slots");
    if (!value)
        return {0x00, 0xFF};
    const std::size_t dash = value->find('-');
    const unsigned char first = hexByte(std::string_view(*value).substr(0, dash), *value);
    const unsigned char last = dash == std::string::npos ? first : hexByte(std::string_view(*value).substr(dash + 1), *value);
    if (last < first)
        throw CommandError(ExitUsage, "zły zakres --slots: „" + *value + "” (koniec przed początkiem)");
    return {first, last};
}

table::DictionaryLimits limitsOf(const Arguments &arguments)
{
    table::DictionaryLimits limits;
    limits.pairsOnly = arguments.flag("--pairs-only");
    if (const auto value = arguments.option("--max-length")) {
        limits.maxLength = ParseCount(*value, "--max-length");
        if (limits.maxLength < 2)
            throw CommandError(ExitUsage, "--max-length musi być co najmniej 2");
    }
    return limits;
}

void write(const std::string &text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

} // namespace

int Dictionary(const Arguments &arguments)
{
    if (arguments.positional.size() != 2)
        throw CommandError(ExitUsage, std::string(arguments.positional.size() < 2 ? "za mało" : "za dużo")
                                          + " argumentów\n" + std::string(DictionaryUsage));
    const auto [first, last] = slotRange(arguments);
    const table::DictionaryLimits limits = limitsOf(arguments);
    const table::MappedFile tableFile(arguments.positional[0]);
    table::Document document;
    document.loadText(tableFile.bytes());
    const std::vector<table::TableKey> keys =
        table::Utf8Keys(table::TableKeys(document.grid(), document.OtherLines()), document.encoding());
    const table::MappedFile script(arguments.positional[1]);

    const table::Dictionary dictionary =
        table::ProposeDictionary(keys, table::DictionaryTexts(script.bytes()), table::FreeSlots(keys, first, last),
                                 limits, document.encoding());
    for (const table::Proposal &proposal : dictionary.proposals)
        write(table::HexNumber(proposal.byte, 2) + "=" + proposal.text + "\n");
    write("bajty: " + std::to_string(dictionary.bytesBefore) + " przed, " + std::to_string(dictionary.bytesAfter)
          + " po\n");
    return 0;
}
