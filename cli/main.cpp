// morvane-tbl: a character table at work from the command line. Reads
// tables and files; only insert writes a file, the rest write to standard
// output and standard error.

#include "Arguments.h"
#include "CommandError.h"
#include "CommandLine.h"
#include "Dictionary.h"
#include "codec/Codec.h"
#include "Document.h"
#include "io/FileAccess.h"
#include "text/HexDigits.h"
#include "tools/RelativeSearch.h"
#include "tools/Script.h"
#include "tools/TableCheck.h"
#include "model/TableError.h"
#include "io/TableFile.h"
#include "text/Unicode.h"
#include "text/Utf8.h"

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr std::string_view Usage = R"(Użycie: morvane-tbl POLECENIE ARGUMENTY...

Polecenia:
  decode TABLICA PLIK [--offset N] [--length N]
                         odczytuje bajty pliku tablicą i wypisuje tekst
  encode TABLICA [TEKST] [--greedy]
                         zamienia tekst (albo standardowe wejście) na bajty
  check TABLICA          wypisuje problemy i uwagi do tablicy, po jednym w wierszu
  relsearch PLIK SŁOWO   szuka w pliku słowa po różnicach między literami
  dump TABLICA PLIK [--offset N] [--end N] [--greedy]
                         wypisuje napisy pliku jako skrypt do tłumaczenia
  insert TABLICA PLIK SKRYPT [--output WYNIK] [--greedy]
                         zapisuje w pliku napisy skryptu
  dictionary TABLICA SKRYPT [--slots 80-FF] [--max-length N] [--pairs-only]
                         proponuje pary i słowa dla wolnych komórek tablicy

"morvane-tbl POLECENIE --help" opisuje polecenie. Tekst na wejściu i na wyjściu
jest w UTF-8; teksty tablicy są brane w jej kodowaniu (UTF-8 albo Windows-1250).
Plik tablicy jest tylko czytany.

Kod wyjścia: 0 - w porządku, 1 - polecenie znalazło problemy (same uwagi - 0),
2 - złe wywołanie, zła liczba albo plik, którego nie można przeczytać.
)";

constexpr std::string_view DecodeUsage = R"(Użycie: morvane-tbl decode TABLICA PLIK [--offset N] [--length N]

Odczytuje bajty PLIKU tablicą i wypisuje tekst. W każdym miejscu bierze
najdłuższy pasujący klucz (jedno- i wielobajtowy); bajt, którego żaden klucz
nie pasuje, wypisuje jako <$XX>. Znacznik {*} daje koniec wiersza, a z etykietą
(*FE=<LINE>) etykietę i koniec wiersza; "\n" w tekście wpisu też daje koniec
wiersza. Znacznik końca z etykietą (/FF=<END>) daje etykietę i kończy napis.
Kod sterujący ($F0=[area],%2X) daje etykietę, a po niej swoje bajty parametrów
jako <$XX>. Wiersz przełączenia tablicy (!XX=) nie jest stosowany.

  --offset N   zaczyna od bajtu N pliku (domyślnie 0)
  --length N   odczytuje N bajtów; każdy znacznik końca {/} kończy napis i każdy
               napis idzie w osobnym wierszu. Bez tej opcji odczyt kończy się na
               pierwszym znaczniku końca albo na końcu pliku.

Liczby dziesiętnie albo szesnastkowo po 0x.
)";

constexpr std::string_view EncodeUsage = R"(Użycie: morvane-tbl encode TABLICA [TEKST] [--greedy]

Zamienia TEKST (bez niego: standardowe wejście, bez jednego końca wiersza na
końcu) na bajty tablicy i pisze je na standardowe wyjście, najmniejszą liczbą
bajtów, jaką dają wpisy tablicy (przy równej liczbie - w każdym miejscu
najdłuższy tekst; przy kilku kluczach tego samego tekstu - najniższy klucz);
<$XX> daje bajt XX, koniec wiersza - klucz znacznika {*}, a {/} - klucz
znacznika końca. Etykiety znaczników i kodów sterujących dają ich klucze; po
etykiecie kodu sterującego idą jego parametry jako <$XX>.

  --greedy   w każdym miejscu bierze najdłuższy pasujący tekst, jak koder
             gry, który tak robi (wynik bywa dłuższy)

Znak, którego nie ma w żadnym wpisie, jest zgłaszany z miejscem i nic nie
zostaje wypisane (kod 1). Gdy bajty odczytane z powrotem dają inny tekst,
bajty są wypisane, a różnica zgłoszona (kod 1).
)";

constexpr std::string_view CheckUsage = R"(Użycie: morvane-tbl check TABLICA

Wypisuje problemy tablicy, po jednym w wierszu, jako "plik:wiersz: opis",
a po nich uwagi, jako "plik:wiersz: uwaga: opis".

Problem to to, co zapis by zgubił albo zmienił (klucz jednobajtowy wpisany
dwa razy, zakładka bez treści), i wiersz, który odczyt tekstu czyta źle
(klucz o nieparzystej liczbie cyfr, znacznik na więcej niż jednym bajcie).
Uwagi: ten sam tekst pod kilkoma kluczami, tekst będący początkiem innego,
komentarze, przełączenia tablicy i inne wiersze zachowane, ale niezrozumiane
(powtarzające się - w jednym wierszu z liczbą i pierwszymi numerami), brak
znacznika końca. Kod 1 tylko wtedy, gdy są problemy.
)";

constexpr std::string_view RelsearchUsage = R"(Użycie: morvane-tbl relsearch PLIK SŁOWO

Szuka w PLIKU miejsc, gdzie różnice między kolejnymi bajtami są takie jak
między literami SŁOWA (wielkie litery A-Z to jeden alfabet, małe a-z drugi,
każdy inny znak pasuje do dowolnego bajtu; różnice 8-bitowe). SŁOWO musi mieć
co najmniej dwie litery jednego alfabetu.

Każde trafienie w osobnym wierszu: miejsce (szesnastkowo), wartość "A" i "a"
według trafienia i bajty wokół odczytane tym alfabetem ("." - bajt spoza
niego). Kod 1, gdy nie ma trafień.
)";

constexpr std::string_view DumpUsage = R"(Użycie: morvane-tbl dump TABLICA PLIK [--offset N] [--end N]

Wypisuje napisy PLIKU jako skrypt do tłumaczenia, w zapisie, który czytają
insertery takie jak Atlas: każdy napis pod wierszem #JMP($początek,$koniec)
z jego miejscem w pliku (pierwszym i ostatnim bajtem), potem jego tekst jako
komentarz (wiersze //) i ten sam tekst do zmiany. Napis kończy się znacznikiem
końca (wypisanym w tekście, {/}) albo końcem zakresu; koniec wiersza w tekście
to znacznik {*}. Bajty, które nie wróciłyby ze swojego tekstu (tekst pod
kilkoma kluczami, wiersz zaczęty od # albo //), są wypisane jako <$XX>, więc
skrypt wstawiony bez zmian przez insert daje z powrotem te same bajty.

  --offset N   zaczyna od bajtu N pliku (domyślnie 0)
  --end N      kończy przed bajtem N (domyślnie na końcu pliku)
  --greedy     sprawdza powrót bajtów tak, jak insert --greedy je zapisze

Liczby dziesiętnie albo szesnastkowo po 0x. Kod 1, gdy jakichś bajtów nie da
się zapisać w skrypcie tą tablicą.
)";

constexpr std::string_view InsertUsage = R"(Użycie: morvane-tbl insert TABLICA PLIK SKRYPT [--output WYNIK] [--greedy]

Zapisuje w PLIKU napisy SKRYPTU (takiego, jaki daje dump): każdy tekst zamienia
na bajty tablicą i kładzie w jego miejscu z wiersza #JMP($początek,$koniec);
samo #JMP($początek) bierze za miejsce napis, który tam jest. Tekst dłuższy od
miejsca jest odrzucany; za krótszym idzie znacznik końca napisu, który był
w tym miejscu, a reszta miejsca zostaje bez zmian. Wiersze // to komentarze;
#VAR, #ADDTBL i #ACTIVETBL są pomijane. Pusty wiersz na końcu napisu tylko
oddziela go od następnego; każdy inny pusty wiersz to koniec wiersza tekstu.

Każdy napis, który się nie mieści, ma znak spoza tablicy albo miejsce poza
plikiem lub na miejscu innego napisu, jest zgłaszany jako "SKRYPT:wiersz: opis"
i nic nie zostaje zapisane (kod 1). Bez --output PLIK jest zastępowany w całości
albo wcale: nowa treść trafia do pliku tymczasowego obok, który zajmuje jego
miejsce.

Teksty są zamieniane na bajty najmniejszą liczbą bajtów, jak w encode.

  --output WYNIK   zapisuje wynik w pliku WYNIK; PLIK zostaje bez zmian
  --greedy         w każdym miejscu bierze najdłuższy pasujący tekst (encode)
)";

void write(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

std::string_view g_command = "morvane-tbl";

// A line on standard error, after the command's name.
void report(const std::string &message)
{
    std::fprintf(stderr, "%.*s: %s\n", int(g_command.size()), g_command.data(), message.c_str());
}

// A table as the commands use it: the document read from the file, the
// file's text for the check, and the keys with their texts in UTF-8.
struct Table
{
    explicit Table(const std::string &name) : file(name)
    {
        document.loadText(file.bytes());
        text = file.bytes();
        if (document.byteOrderMark())
            text.remove_prefix(table::ByteOrderMark.size());
        keys = table::Utf8Keys(table::TableKeys(document.grid(), document.OtherLines()), document.encoding());
    }

    table::MappedFile file;
    std::string_view text;   // without a byte order mark
    table::Document document;
    std::vector<table::TableKey> keys;
};

void expectPositional(const Arguments &arguments, std::size_t least, std::size_t most,
                      std::string_view usage)
{
    const std::size_t n = arguments.positional.size();
    if (n < least || n > most)
        throw CommandError(ExitUsage, std::string(n < least ? "za mało" : "za dużo")
                                          + " argumentów\n" + std::string(usage));
}

// An offset option's value, `absent` when it is not given; it must lie
// within a file of `size` bytes (its end included).
std::uint64_t offsetOption(const Arguments &arguments, std::string_view name, std::uint64_t absent,
                           std::size_t size)
{
    const auto value = arguments.option(name);
    const std::uint64_t offset = value ? ParseCount(*value, name) : absent;
    if (offset > size)
        throw CommandError(ExitUsage, std::string(name) + " " + std::to_string(offset) + " leży poza plikiem ("
                                          + table::ByteCount(size) + ")");
    return offset;
}

// The table's codec, encoding as the command is told.
table::Codec codecOf(const Table &table, const Arguments &arguments)
{
    table::Codec codec(table.keys);
    if (arguments.flag("--greedy"))
        codec.setEncodingWay(table::EncodingWay::Greedy);
    return codec;
}

int decode(const Arguments &arguments)
{
    expectPositional(arguments, 2, 2, DecodeUsage);
    const Table table(arguments.positional[0]);
    const table::MappedFile file(arguments.positional[1]);
    const std::string_view bytes = file.bytes();

    const std::uint64_t offset = offsetOption(arguments, "--offset", 0, bytes.size());
    std::string_view rest = bytes.substr(offset);
    const auto length = arguments.option("--length");
    if (length) {
        const std::uint64_t n = ParseCount(*length, "--length");
        if (n > rest.size())
            throw CommandError(ExitUsage, "--length " + std::to_string(n) + " sięga poza koniec pliku (od "
                                              + std::to_string(offset) + " zostaje "
                                              + table::ByteCount(rest.size()) + ")");
        rest = rest.substr(0, n);
    }

    const table::Codec codec(table.keys);
    do {
        const table::Decoded decoded = codec.decode(rest);
        write(decoded.text);
        write("\n");
        rest.remove_prefix(decoded.consumed);
    } while (length && !rest.empty());
    return 0;
}

std::string readStandardInput()
{
    std::string text(std::istreambuf_iterator<char>(std::cin), {});
    if (text.ends_with('\n'))
        text.pop_back();
    if (text.ends_with('\r'))
        text.pop_back();
    return text;
}

int encode(const Arguments &arguments)
{
    expectPositional(arguments, 1, 2, EncodeUsage);
    const Table table(arguments.positional[0]);
    const std::string text = arguments.positional.size() == 2 ? arguments.positional[1]
                                                              : readStandardInput();
    const table::Encoded encoded = codecOf(table, arguments).encode(text, table::Encoding::Utf8);
    for (const table::UnmappedCharacter &c : encoded.unmapped)
        report("znak " + std::to_string(c.character + 1) + " („" + table::ToUtf8(c.text, table::Encoding::Utf8)
               + "”) nie ma wpisu w tablicy");
    if (!encoded.unmapped.empty())
        return ExitProblems;
    write(encoded.bytes);
    if (encoded.decodedBack) {
        report("bajty odczytane z powrotem dają inny tekst: „" + *encoded.decodedBack + "”");
        return ExitProblems;
    }
    return 0;
}

int check(const Arguments &arguments)
{
    expectPositional(arguments, 1, 1, CheckUsage);
    const std::string &name = arguments.positional[0];
    const Table table(name);
    const std::vector<table::TableProblem> problems = table::CheckTable(table.text, table.document.encoding());
    bool faults = false;
    for (const table::TableProblem &problem : problems) {
        std::string line = name;
        if (problem.line > 0)
            line += ":" + std::to_string(problem.line);
        line += problem.isNote() ? ": uwaga: " : ": ";
        line += problem.message + "\n";
        write(line);
        faults = faults || !problem.isNote();
    }
    return faults ? ExitProblems : 0;
}

int dump(const Arguments &arguments)
{
    expectPositional(arguments, 2, 2, DumpUsage);
    const Table table(arguments.positional[0]);
    const table::MappedFile file(arguments.positional[1]);
    const std::size_t size = file.bytes().size();
    const std::uint64_t offset = offsetOption(arguments, "--offset", 0, size);
    const std::uint64_t end = offsetOption(arguments, "--end", size, size);
    if (end < offset)
        throw CommandError(ExitUsage, "--end " + std::to_string(end) + " leży przed --offset " + std::to_string(offset));
    try {
        table::DumpScript(file.bytes(), offset, end, codecOf(table, arguments), table::Encoding::Utf8,
                          arguments.positional[0], write);
    } catch (const table::TableError &error) {
        throw CommandError(ExitProblems, error.what());
    }
    return 0;
}

// Puts `bytes` in the named file's place whole or not at all, as a table is
// saved.
void saveFile(const std::string &name, std::string_view bytes)
{
    table::AtomicFile file(name);
    file.write(bytes);
    file.commit();
}

int insert(const Arguments &arguments)
{
    expectPositional(arguments, 3, 3, InsertUsage);
    const Table table(arguments.positional[0]);
    const std::string &fileName = arguments.positional[1], &scriptName = arguments.positional[2];
    const table::MappedFile file(fileName);
    const table::MappedFile script(scriptName);
    const table::InsertPlan plan = table::PlanInsert(script.bytes(), file.bytes(), codecOf(table, arguments),
                                                     table::Encoding::Utf8);
    for (const auto *list : {&plan.problems, &plan.notes})
        for (const table::ScriptProblem &problem : *list)
            report(scriptName + ":" + std::to_string(problem.line) + ": " + problem.message);
    if (!plan.problems.empty())
        return ExitProblems;
    std::string bytes(file.bytes());
    for (const table::ScriptWrite &change : plan.writes)
        bytes.replace(change.offset, change.bytes.size(), change.bytes);
    saveFile(arguments.option("--output").value_or(fileName), bytes);
    return 0;
}

int relsearch(const Arguments &arguments)
{
    expectPositional(arguments, 2, 2, RelsearchUsage);
    const table::MappedFile file(arguments.positional[0]);
    std::optional<table::RelativeWord> word;
    try {
        word.emplace(arguments.positional[1]);
    } catch (const table::TableError &error) {
        throw CommandError(ExitUsage, error.what());
    }
    const std::vector<table::RelativeHit> hits = table::RelativeSearch(file.bytes(), *word);
    const table::ContextKeys noKeys;
    for (const table::RelativeHit &hit : hits) {
        std::string line = table::HexNumber(hit.offset, 8);
        if (hit.capitalA)
            line += "  A=" + table::HexNumber(*hit.capitalA, 2);
        if (hit.smallA)
            line += "  a=" + table::HexNumber(*hit.smallA, 2);
        line += "  ";
        line += table::HitContext(file.bytes(), hit, word->size(), noKeys);
        line += '\n';
        write(line);
    }
    if (hits.empty()) {
        report("nie znaleziono słowa");
        return ExitProblems;
    }
    return 0;
}

struct Command
{
    std::string_view name;
    std::string_view usage;
    std::initializer_list<std::string_view> valueOptions;
    int (*run)(const Arguments &);
    std::initializer_list<std::string_view> flags = {};
};

const Command Commands[] = {
    {"decode", DecodeUsage, {"--offset", "--length"}, decode},
    {"encode", EncodeUsage, {}, encode, {"--greedy"}},
    {"check", CheckUsage, {}, check},
    {"relsearch", RelsearchUsage, {}, relsearch},
    {"dump", DumpUsage, {"--offset", "--end"}, dump, {"--greedy"}},
    {"insert", InsertUsage, {"--output"}, insert, {"--greedy"}},
    {"dictionary", DictionaryUsage, {"--slots", "--max-length"}, Dictionary, {"--pairs-only"}},
};

} // namespace

int main(int argc, char **argv)
{
    const CommandLine commandLine(argc, argv);
    const std::vector<std::string_view> words(commandLine.words().begin(), commandLine.words().end());
    if (words.empty()) {
        std::fprintf(stderr, "%.*s", int(Usage.size()), Usage.data());
        return ExitUsage;
    }
    if (words[0] == "--help" || words[0] == "-h") {
        write(Usage);
        return 0;
    }
    for (const Command &command : Commands) {
        if (words[0] != command.name)
            continue;
        const std::string name = "morvane-tbl " + std::string(command.name);
        g_command = name;
        try {
            const Arguments arguments({words.begin() + 1, words.end()}, command.valueOptions, command.flags);
            if (arguments.help) {
                write(command.usage);
                return 0;
            }
            return command.run(arguments);
        } catch (const CommandError &error) {
            report(error.what());
            return error.status();
        } catch (const table::TableError &error) {
            report(error.fileName().empty() ? error.what() : error.fileName() + ": " + error.what());
            return ExitUsage;
        }
    }
    std::fprintf(stderr, "morvane-tbl: nieznane polecenie „%.*s”\n%.*s", int(words[0].size()), words[0].data(),
                 int(Usage.size()), Usage.data());
    return ExitUsage;
}
