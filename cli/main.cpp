// morvane-tbl: a character table at work from the command line. Reads
// tables and files; only insert and patch write a file, the rest write to
// standard output and standard error.

#include "Arguments.h"
#include "CommandError.h"
#include "CommandLine.h"
#include "CommandTable.h"
#include "Dictionary.h"
#include "Patch.h"
#include "Pointers.h"
#include "ScriptTables.h"
#include "Glyphs.h"
#include "codec/Codec.h"
#include "io/FileAccess.h"
#include "text/Figures.h"
#include "text/HexDigits.h"
#include "tools/RelativeSearch.h"
#include "tools/Script.h"
#include "tools/TableCheck.h"
#include "model/TableError.h"
#include "io/TableFile.h"
#include "text/Unicode.h"
#include "text/Utf8.h"

#include <charconv>
#include <cstdio>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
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
  dump TABLICA PLIK [--offset N] [--end N] [--rooms ORYGINAŁ] [--pointers N --count N ...] [--greedy]
                         wypisuje napisy pliku (albo te, na które wskazuje
                         tablica wskaźników) jako skrypt do tłumaczenia
  insert TABLICA PLIK SKRYPT [--output WYNIK] [--greedy]
                         zapisuje w pliku napisy skryptu
  dictionary TABLICA SKRYPT [--slots 80-FF] [--max-length N] [--pairs-only]
                         proponuje pary i słowa dla wolnych komórek tablicy
  pointers PLIK --to ADRES[,ADRES...]
                         szuka w pliku wskaźników do podanych miejsc
  patch ORYGINAŁ ZMIENIONY --ips|--bps WYNIK
                         zapisuje łatkę IPS albo BPS między dwoma plikami
  glyphs PLIK --format FORMAT --offset N --count N
                         rozpoznaje glify czcionki gry i wypisuje je jako tablicę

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

constexpr std::string_view DumpUsage = R"(Użycie: morvane-tbl dump TABLICA PLIK [--offset N] [--end N] [--rooms ORYGINAŁ]
       morvane-tbl dump TABLICA PLIK --pointers N --count N [--pointer-size 2|3|4] [--endian little|big]
                        [--map linear|lorom|lorom80|hirom|gb] [--offsetting N] [--header N] [--stride N]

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
  --rooms ORYGINAŁ
               miejsca napisów bierze z ORYGINAŁU, pliku sprzed tłumaczenia
               (tej samej wielkości): napis skrócony w PLIKU zachowuje całe
               swoje dawne miejsce
  --greedy     sprawdza powrót bajtów tak, jak insert --greedy je zapisze

Z --pointers N czyta tablicę --count wskaźników od bajtu N (co --stride bajtów,
domyślnie co rozmiar wskaźnika) i wypisuje napisy, na które wskazują, raz
każdy, w kolejności adresów: jeden blok #JMP($pierwszy,$ostatni) od pierwszego
do końca ostatniego, przed każdym napisem #WRITE każdego wskaźnika do niego,
jego adres i tekst jako komentarze. Wskaźnik jak w #CREATEPTR Atlasa: adres
według --map (lorom to LOROM00) minus --offsetting (np. -0x8000), --header -
nagłówek pliku (#HDR), --pointer-size - bajty (domyślnie 2), --endian -
kolejność (domyślnie little). Dłuższy tekst przesuwa następne napisy bloku,
a ich wskaźniki idą za nimi; tekst, który nie mieści się w bloku, insert
odrzuca z liczbą brakujących bajtów.

Koniec wiersza bez etykiety jest zapisany jako <LINE>, koniec napisu bez
etykiety jako <END>, a "\n" z tekstu tablicy jako "\n" na końcu wiersza, tak
jak czyta to Atlas.

Skrypt jest w kodowaniu tablicy (Windows-1250 albo UTF-8), bo Atlas porównuje
bajty skryptu z bajtami tablicy.

Liczby dziesiętnie albo szesnastkowo po 0x. Kod 1, gdy jakichś bajtów nie da
się zapisać w skrypcie tą tablicą albo wskaźnik wskazuje poza plik.
)";

constexpr std::string_view InsertUsage = R"(Użycie: morvane-tbl insert TABLICA PLIK SKRYPT [--output WYNIK] [--greedy]

Zapisuje w PLIKU napisy SKRYPTU (takiego, jaki daje dump): każdy tekst zamienia
na bajty tablicą i kładzie w jego miejscu z wiersza #JMP($początek,$koniec);
samo #JMP($początek) bierze za miejsce napis, który tam jest. Tekst dłuższy od
miejsca jest odrzucany; za krótszym idzie znacznik końca napisu, który był
w tym miejscu, a reszta miejsca zostaje bez zmian. Wiersze // to komentarze;
#VAR, #ADDTBL i #ACTIVETBL są pomijane. Pusty wiersz na końcu napisu tylko
oddziela go od następnego; każdy inny pusty wiersz to koniec wiersza tekstu.

Skrypt z innymi poleceniami Atlasa jest wykonywany tak, jak robi to Atlas:
napisy po #JMP($początek[,$koniec]) idą jeden za drugim (koniec wiersza
skryptu nie jest tekstem; koniec wiersza tekstu to <LINE> albo etykieta
tablicy), a polecenia #VAR, #ADDTBL (tablica czytana obok skryptu; pierwsza
to TABLICA), #ACTIVETBL, #HDR, #SMA, #CREATEPTR (LINEAR, LOROM00, LOROM80,
HIROM, GB; 8, 16, 24, 32 bity), #ENDIANSWAP, #WRITE, #W16, #W24, #W32,
#PTRTBL, #AUTOWRITE, #EMBSET, #EMBWRITE i #EMBTYPE zapisują wskaźniki do
miejsca następnego napisu. Tekst za końcem miejsca #JMP, wartość wskaźnika,
która nie mieści się w jego rozmiarze, adres, którego mapa nie wyraża, i napis
przechodzący przez granicę banku LoROM albo GB są odrzucane.

Każdy napis, który się nie mieści, ma znak spoza tablicy albo miejsce poza
plikiem lub na miejscu innego napisu, jest zgłaszany jako "SKRYPT:wiersz: opis"
i nic nie zostaje zapisane (kod 1). Bez --output PLIK jest zastępowany w całości
albo wcale: nowa treść trafia do pliku tymczasowego obok, który zajmuje jego
miejsce.

SKRYPT jest czytany w UTF-8, a gdy nim nie jest - w kodowaniu TABLICY.
Teksty są zamieniane na bajty najmniejszą liczbą bajtów, jak w encode.

  --output WYNIK   zapisuje wynik w pliku WYNIK; PLIK zostaje bez zmian
  --greedy         w każdym miejscu bierze najdłuższy pasujący tekst (encode)
)";

// Encoding with the fewest bytes unless the command is told --greedy.
void chooseEncodingWay(table::Codec &codec, const Arguments &arguments)
{
    if (arguments.flag("--greedy"))
        codec.setEncodingWay(table::EncodingWay::Greedy);
}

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

void expectPositional(const Arguments &arguments, std::size_t least, std::size_t most,
                      std::string_view usage)
{
    const std::size_t n = arguments.positional.size();
    if (n < least || n > most)
        throw CommandError(ExitUsage, std::string(n < least ? "za mało" : "za dużo")
                                          + " argumentów\n" + std::string(usage));
}

// An offset option's value, `absent` when it is not given; it must lie
// within a file of `size` bytes (its end included). A refusal names the
// number as the user wrote it.
std::uint64_t offsetOption(const Arguments &arguments, std::string_view name, std::uint64_t absent,
                           std::size_t size)
{
    const auto value = arguments.option(name);
    const std::uint64_t offset = value ? ParseCount(*value, name) : absent;
    if (offset > size)
        throw CommandError(ExitUsage, std::string(name) + " " + *value + " leży poza plikiem ("
                                          + table::ByteCount(size) + ")");
    return offset;
}

int decode(const Arguments &arguments)
{
    expectPositional(arguments, 2, 2, DecodeUsage);
    const table::Codec codec(tableKeys(arguments.positional[0]));
    const table::MappedFile file(arguments.positional[1]);
    const std::string_view bytes = file.bytes();

    const std::uint64_t offset = offsetOption(arguments, "--offset", 0, bytes.size());
    std::string_view rest = bytes.substr(offset);
    const auto length = arguments.option("--length");
    if (length) {
        const std::uint64_t n = ParseCount(*length, "--length");
        if (n > rest.size())
            throw CommandError(ExitUsage, "--length " + *length + " sięga poza koniec pliku (od "
                                              + arguments.option("--offset").value_or("0") + " zostaje "
                                              + table::ByteCount(rest.size()) + ")");
        rest = rest.substr(0, n);
    }

    // A block at a time, so that a long string's text is never held whole.
    const table::DecodeOptions options{.stopAtEnd = true, .unmapped = {}, .pauseAfter = std::size_t(1) << 20};
    table::Decoded decoded;
    do {
        for (bool ended = false; !ended && !rest.empty();) {
            codec.decode(rest, options, decoded);
            write(decoded.text);
            rest.remove_prefix(decoded.consumed);
            ended = decoded.ended;
        }
        write("\n");
    } while (length && !rest.empty());
    return 0;
}

std::string readStandardInput()
{
    std::string text;
    // A file given as the input is read into room of its size.
    if (const long at = std::ftell(stdin); at >= 0 && std::fseek(stdin, 0, SEEK_END) == 0) {
        const long size = std::ftell(stdin);
        if (std::fseek(stdin, at, SEEK_SET) != 0)
            throw CommandError(ExitUsage, "nie można odczytać standardowego wejścia");
        if (size > at)
            text.reserve(std::size_t(size - at));
    }
    std::vector<char> block(std::size_t(1) << 16);
    for (std::size_t n; (n = std::fread(block.data(), 1, block.size(), stdin)) > 0;)
        text.append(block.data(), n);
    if (text.ends_with('\n'))
        text.pop_back();
    if (text.ends_with('\r'))
        text.pop_back();
    return text;
}

int encode(const Arguments &arguments)
{
    expectPositional(arguments, 1, 2, EncodeUsage);
    table::Codec codec(tableKeys(arguments.positional[0]));
    chooseEncodingWay(codec, arguments);
    const std::string text = arguments.positional.size() == 2 ? arguments.positional[1]
                                                              : readStandardInput();
    const table::Encoded encoded = codec.encode(text, table::Encoding::Utf8);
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
    const table::MappedFile file(name);
    table::Encoding encoding = table::Encoding::Utf8;
    const std::string_view text = TableText(file, encoding);
    bool faults = false;
    // A table may have a million problems: their lines are gathered and go
    // out a large block at a time.
    constexpr std::size_t Block = std::size_t(1) << 20;
    std::string lines;
    lines.reserve(Block + 4096);
    table::CheckTable(text, encoding, [&](const table::TableProblem &problem) {
        lines += name;
        if (problem.line > 0) {
            char number[24] = {':'};
            lines.append(number, std::to_chars(number + 1, number + sizeof number, problem.line).ptr);
        }
        lines += problem.isNote() ? ": uwaga: " : ": ";
        lines += problem.message;
        lines += '\n';
        if (lines.size() >= Block) {
            write(lines);
            lines.clear();
        }
        faults = faults || !problem.isNote();
    });
    write(lines);
    return faults ? ExitProblems : 0;
}

// A dump whose rooms are those of the file as it was before: a translated
// file's strings may end sooner than their rooms.
void dumpInRooms(const std::string &originalName, std::string_view file, std::size_t offset, std::size_t end,
                 const table::Codec &codec, const std::string &tableName,
                 const std::function<void(std::string_view)> &out)
{
    const table::MappedFile original(originalName);
    if (original.bytes().size() != file.size())
        throw CommandError(ExitUsage, "--rooms " + originalName + ": plik ma " + table::ByteCount(original.bytes().size())
                                          + ", a PLIK " + table::ByteCount(file.size())
                                          + "; miejsca bierze się z tego samego pliku sprzed zmian");
    table::DumpScriptInRooms(file, original.bytes(), offset, end, codec, table::Encoding::Utf8, tableName, out);
}

int dump(const Arguments &arguments)
{
    expectPositional(arguments, 2, 2, DumpUsage);
    if (arguments.option("--pointers"))
        return DumpThroughPointersCommand(arguments);
    table::Encoding encoding = table::Encoding::Utf8;
    table::Codec codec(tableKeys(arguments.positional[0], &encoding));
    chooseEncodingWay(codec, arguments);
    const table::MappedFile file(arguments.positional[1]);
    const std::size_t size = file.bytes().size();
    const std::uint64_t offset = offsetOption(arguments, "--offset", 0, size);
    const std::uint64_t end = offsetOption(arguments, "--end", size, size);
    if (end < offset)
        throw CommandError(ExitUsage, "--end " + *arguments.option("--end") + " leży przed --offset "
                                          + *arguments.option("--offset"));
    try {
        const auto out = [&](std::string_view text) { write(ScriptOut(text, encoding)); };
        if (const auto rooms = arguments.option("--rooms"))
            dumpInRooms(*rooms, file.bytes(), offset, end, codec, arguments.positional[0], out);
        else
            table::DumpScript(file.bytes(), offset, end, codec, table::Encoding::Utf8, arguments.positional[0], out);
    } catch (const table::TableError &error) {
        throw CommandError(ExitProblems, ReasonOf(error));
    }
    return 0;
}

// Puts `bytes` in the named file's place whole or not at all, as a table is
// saved.
void saveFile(const std::string &name, std::string_view bytes)
{
    // The folder would let a new file take the place of one the user may
    // not write.
    if (!table::MayWrite(name))
        throw table::TableError("plik jest tylko do odczytu; nic nie zapisano (wynik można zapisać "
                                "pod inną nazwą: --output)", name);
    table::AtomicFile file(name);
    file.write(bytes);
    file.commit();
}

int insert(const Arguments &arguments)
{
    expectPositional(arguments, 3, 3, InsertUsage);
    table::Encoding encoding = table::Encoding::Utf8;
    table::Codec codec(tableKeys(arguments.positional[0], &encoding));
    chooseEncodingWay(codec, arguments);
    const std::string &fileName = arguments.positional[1], &scriptName = arguments.positional[2];
    const table::MappedFile file(fileName);
    const table::MappedFile script(scriptName);
    std::string converted;
    const table::InsertPlan plan = table::PlanInsert(ScriptIn(script.bytes(), encoding, converted), file.bytes(), codec,
                                                     table::Encoding::Utf8, TablesBeside(scriptName));
    for (const table::ScriptProblem &problem : plan.problems)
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
        throw CommandError(ExitUsage, ReasonOf(error));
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
    {"dump", DumpUsage, {"--offset", "--end", "--rooms", "--pointers", "--count", "--pointer-size", "--endian", "--map",
                         "--offsetting", "--header", "--stride"}, dump, {"--greedy"}},
    {"pointers", PointersUsage, {"--to", "--pointer-size", "--endian", "--map", "--offsetting", "--header"},
     PointersCommand},
    {"patch", PatchUsage, {"--ips", "--bps"}, PatchCommand},
    {"insert", InsertUsage, {"--output"}, insert, {"--greedy"}},
    {"dictionary", DictionaryUsage, {"--slots", "--max-length"}, Dictionary, {"--pairs-only"}},
    {"glyphs", GlyphsUsage, {"--format", "--offset", "--count", "--size", "--order", "--first", "--set", "--font", "--ink", "--png"}, Glyphs},
};

} // namespace

int main(int argc, char **argv)
{
#if defined(__GLIBC__)
    // A command makes and drops lists of thousands of keys several times
    // over: room given back to the system at once would be asked for again,
    // and a fresh page costs more to touch than the work done in it.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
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
            report(ErrorMessage(error));
            return ExitUsage;
        }
    }
    std::fprintf(stderr, "morvane-tbl: nieznane polecenie „%.*s”\n%.*s", int(words[0].size()), words[0].data(),
                 int(Usage.size()), Usage.data());
    return ExitUsage;
}
