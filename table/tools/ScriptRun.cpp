/*
 * Runs a script against a file and gives a plan of writes, leaving the file itself untouched.
 * Run::plan takes the lines in order: text is encoded and gathered in m_pending, and a command
 * first has that text placed by flush at m_at, then goes to its handler. Handlers change the state
 * that later lines use (tables, pointer formats, place, header, byte order) or write pointers.
 * Pointers pass through writePointer, and they and strings end in writeBytes, which checks them
 * against the file's size. Bank crossings are checked last, when every string has its place, and a
 * single problem empties the list of writes.
 */
#include "tools/ScriptRun.h"

#include "pointers/Pointer.h"
#include "text/Figures.h"
#include "text/HexDigits.h"
#include "tools/Script.h"
#include "tools/ScriptLines.h"
#include "tools/ScriptText.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

namespace table {

// Only the default marker texts are renamed, and only on a key of the matching role; a key with a
// text of its own keeps it.
std::vector<TableKey> ScriptKeys(std::vector<TableKey> keys)
{
    for (TableKey &key : keys) {
        if (key.role == TableKey::Role::End && key.text == EndMarker)
            key.text = "<END>";
        else if (key.role == TableKey::Role::LineBreak && key.text == LineBreakMarker)
            key.text = "<LINE>";
    }
    return keys;
}

// True for a command other than #VAR, #ACTIVETBL, #JMP and one #ADDTBL. A script with just those
// four gives false; a second #ADDTBL, or a single #PTRTBL, gives true.
bool UsesScriptCommands(std::string_view script)
{
    // Only the commands' names are read: a long script's text is not
    // taken apart twice.
    std::size_t tables = 0;
    for (std::size_t at = 0; at < script.size();) {
        // On a last line without LF, find gives npos, and min brings it back to the script's size.
        const std::size_t end = std::min(script.find('\n', at), script.size());
        // The search may run past the line's end when the line is blank; the test against end
        // below catches that, and npos as well.
        std::size_t first = script.find_first_not_of(" \t", at);
        at = end + 1;
        if (first >= end || script[first] != '#')
            continue;
        std::string name;
        while (++first < end && std::isalnum(static_cast<unsigned char>(script[first])))
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(script[first])));
        if (name == "VAR" || name == "ACTIVETBL" || name == "JMP")
            continue;
        // The count grows only for #ADDTBL, since any other name ends the test before it.
        if (name != "ADDTBL" || ++tables > 1)
            return true;
    }
    return false;
}

namespace {

using Kind = ScriptArgument::Kind;

// A pointer table of "#PTRTBL": where its next pointer goes.
struct PointerTable
{
    // A file offset, moved on by step after each pointer written through the table.
    std::uint64_t next = 0;
    std::uint64_t step = 0;
    PointerFormat format;
};

// An embedded pointer: where it lies and where it points, each once known,
// and its form as it was when first used.
struct Embedded
{
    std::optional<std::uint64_t> at, to;
    PointerFormat format;
};

// A string encoded and waiting for its place: the bytes, the text of the end
// token that ended it (empty for none), the line it started on.
struct Pending
{
    std::string bytes;
    std::string endToken;
    std::size_t line = 0;
};

// A pointer written to the start of a string, kept so that the string it
// turns out to be can be checked against its bank.
struct Target
{
    std::uint64_t to;
    PointerFormat format;
    std::size_t line;
};

// Good for one script: plan moves m_plan out at its end. The file and the table reader are held by
// view and by reference, so they must outlive the run.
class Run
{
public:
    Run(std::string_view file, std::shared_ptr<const Codec> first, Encoding encoding, const ScriptTables &tables)
        : m_file(file), m_first(std::move(first)), m_encoding(encoding), m_tables(tables), m_codec(m_first)
    {
    }

    InsertPlan plan(std::string_view script);

private:
    void command(const ScriptLine &line);
    void text(const ScriptLine &line);
    void flush();
    bool expect(const ScriptLine &line, std::initializer_list<Kind> kinds);
    // Returns nothing, so that a handler can note a problem and leave in one return statement.
    void problem(std::size_t line, std::string message) { m_plan.problems.push_back({line, std::move(message)}); }

    void variable(const ScriptLine &line);
    void addTable(const ScriptLine &line);
    void activeTable(const ScriptLine &line);
    void jump(const ScriptLine &line);
    void createPointer(const ScriptLine &line);
    void pointerTable(const ScriptLine &line);
    void write(const ScriptLine &line);
    void writeDefault(const ScriptLine &line, unsigned bits);
    void autoWrite(const ScriptLine &line);
    void embedded(const ScriptLine &line, bool set);
    void embeddedType(const ScriptLine &line);
    void settings(const ScriptLine &line);

    // The name's variable of a type, or the problem noted.
    bool variableOf(const ScriptLine &line, std::size_t argument, std::string_view type);
    std::optional<AddressMap> mapOf(const ScriptLine &line, const std::string &name);
    bool placed(std::size_t line);
    void writeBytes(std::size_t line, std::uint64_t offset, std::string bytes);
    void writePointer(std::size_t line, const PointerFormat &format, std::uint64_t at, std::uint64_t to);
    void checkBanks();
    // "$00000010-$0000001F z wiersza 5": the room of the last "#JMP".
    std::string roomOfJump() const
    {
        // Reads m_bound unchecked: call it only when the last "#JMP" gave an end.
        return OffsetText(m_jumpStart) + "-" + OffsetText(*m_bound) + " z wiersza " + std::to_string(m_jumpLine);
    }

    std::string_view m_file;
    // Must stay declared before m_codec, which the constructor initialises from it.
    std::shared_ptr<const Codec> m_first;
    Encoding m_encoding;
    const ScriptTables &m_tables;
    InsertPlan m_plan;

    std::map<std::string, std::string, std::less<>> m_variables;   // name -> type
    std::map<std::string, std::shared_ptr<const Codec>, std::less<>> m_codecs;
    std::map<std::string, PointerFormat, std::less<>> m_pointers;
    std::map<std::string, PointerTable, std::less<>> m_pointerTables;
    std::map<std::string, std::string, std::less<>> m_autoWrites;   // end token -> pointer table
    // Keyed by the number given to #EMBSET and #EMBWRITE, which is how the two find each other.
    std::map<std::int64_t, Embedded> m_embedded;
    std::optional<PointerFormat> m_embeddedFormat;
    // The table for the next text; the first one until #ACTIVETBL picks another.
    std::shared_ptr<const Codec> m_codec;
    std::size_t m_tablesAdded = 0;

    // Empty until the first valid #JMP; then moved on by placed strings and by #EMBSET.
    std::optional<std::uint64_t> m_at;      // where the next string goes
    // Inclusive, so the room left is *m_bound + 1 - *m_at; empty when #JMP gave no end.
    std::optional<std::uint64_t> m_bound;   // the last byte it may use
    std::size_t m_jumpLine = 0;
    std::uint64_t m_jumpStart = 0;
    AddressMap m_defaultMap = AddressMap::Linear;
    std::uint64_t m_header = 0;
    bool m_bigEndian = false;
    std::vector<Pending> m_pending;
    std::vector<Target> m_targets;
    std::map<std::uint64_t, std::uint64_t> m_strings;   // where each string went -> its size
};

InsertPlan Run::plan(std::string_view script)
{
    for (const ScriptLine &line : ReadScriptLines(script, m_plan.problems)) {
        if (line.command) {
            // Waiting strings belong before the command: they must take their places, and their
            // automatic pointers, before a #JMP moves m_at or a #WRITE reads it.
            flush();
            command(line);
        } else if (!line.text.empty()) {
            text(line);
        }
    }
    flush();
    // Has to wait for the last flush, as a pointer is usually written before the string it points
    // to.
    checkBanks();
    // Problems of reading come first in the list and those of banks last; sorting puts them in the
    // script's order, and a stable sort keeps the order within one line.
    std::ranges::stable_sort(m_plan.problems, {}, &ScriptProblem::line);
    // All or nothing: a script with any problem yields no writes, so a file is not left half
    // changed.
    if (!m_plan.problems.empty())
        m_plan.writes.clear();
    return std::move(m_plan);
}

void Run::command(const ScriptLine &line)
{
    using Handler = void (Run::*)(const ScriptLine &);
    // Names are matched in capitals, as readCommand stores them. Each handler checks its own
    // arguments; settings serves three commands and tells them apart by name.
    static const std::pair<std::string_view, Handler> Handlers[] = {
        {"VAR", &Run::variable},       {"ADDTBL", &Run::addTable},  {"ACTIVETBL", &Run::activeTable},
        {"JMP", &Run::jump},           {"CREATEPTR", &Run::createPointer}, {"PTRTBL", &Run::pointerTable},
        {"WRITE", &Run::write},        {"AUTOWRITE", &Run::autoWrite},   {"EMBTYPE", &Run::embeddedType},
        {"HDR", &Run::settings},       {"SMA", &Run::settings},     {"ENDIANSWAP", &Run::settings},
    };
    for (const auto &[name, handler] : Handlers)
        if (line.name == name)
            return (this->*handler)(line);
    if (line.name == "W16" || line.name == "W24" || line.name == "W32")
        return writeDefault(line, line.name == "W16" ? 16 : line.name == "W24" ? 24 : 32);
    if (line.name == "EMBSET" || line.name == "EMBWRITE")
        return embedded(line, line.name == "EMBSET");
    problem(line.line, "polecenie „" + line.text + "” nie jest obsługiwane");
}

// Handlers index line.arguments only after this returns true, since it is what proves that the
// arguments are there and of the right kinds.
bool Run::expect(const ScriptLine &line, std::initializer_list<Kind> kinds)
{
    bool right = line.arguments.size() == kinds.size();
    for (std::size_t i = 0; right && i < kinds.size(); ++i)
        right = line.arguments[i].kind == kinds.begin()[i];
    if (!right)
        problem(line.line, "złe argumenty polecenia „" + line.text + "”");
    return right;
}

// Call it after expect, as the argument is indexed without a check. Types are compared exactly.
bool Run::variableOf(const ScriptLine &line, std::size_t argument, std::string_view type)
{
    const std::string &name = line.arguments[argument].text;
    const auto found = m_variables.find(name);
    if (found == m_variables.end()) {
        problem(line.line, "zmienna „" + name + "” nie została zadeklarowana (#VAR)");
        return false;
    }
    if (found->second != type) {
        problem(line.line, "zmienna „" + name + "” jest typu " + found->second + ", a ma być " + std::string(type));
        return false;
    }
    return true;
}

std::optional<AddressMap> Run::mapOf(const ScriptLine &line, const std::string &name)
{
    const auto map = AddressMapNamed(name);
    if (!map)
        problem(line.line, "nieznany rodzaj adresów „" + name + "” (są: LINEAR, LOROM00, LOROM80, HIROM, GB)");
    return map;
}

void Run::variable(const ScriptLine &line)
{
    if (!expect(line, {Kind::Name, Kind::Name}))
        return;
    const std::string &type = line.arguments[1].text;
    if (type != "TABLE" && type != "CUSTOMPOINTER" && type != "POINTERTABLE")
        return problem(line.line, "typ zmiennej „" + type + "” nie jest obsługiwany (są: TABLE, CUSTOMPOINTER, POINTERTABLE)");
    // Declaring a name again replaces its type. Names and types keep their case, as only a
    // command's name is put in capitals: "Table" is not "TABLE".
    m_variables[line.arguments[0].text] = type;
}

void Run::addTable(const ScriptLine &line)
{
    if (!expect(line, {Kind::String, Kind::Name}) || !variableOf(line, 1, "TABLE"))
        return;
    // The first table is the one the user named; the rest are read beside
    // the script.
    std::shared_ptr<const Codec> codec = m_first;
    // For the first #ADDTBL the file name in the script is not used at all. Only zero or more
    // matters in this count, so a table that fails to load later does no harm to it.
    if (m_tablesAdded++ > 0) {
        const auto read = m_tables ? m_tables(line.arguments[0].text) : nullptr;
        if (!read)
            return problem(line.line, "nie można przeczytać tablicy „" + line.arguments[0].text + "”");
        // The keys get the script's marker texts, and the codec the first table's way of encoding,
        // so that text is treated alike whichever table is active.
        auto other = std::make_shared<Codec>(ScriptKeys(read->keys()));
        other->setEncodingWay(m_first->encodingWay());
        codec = std::move(other);
    }
    m_codecs[line.arguments[1].text] = std::move(codec);
}

void Run::activeTable(const ScriptLine &line)
{
    if (!expect(line, {Kind::Name}) || !variableOf(line, 0, "TABLE"))
        return;
    const auto found = m_codecs.find(line.arguments[0].text);
    if (found == m_codecs.end())
        return problem(line.line, "tablica „" + line.arguments[0].text + "” nie została wczytana (#ADDTBL)");
    // Touches only the text that follows; earlier text is already bytes.
    m_codec = found->second;
}

void Run::jump(const ScriptLine &line)
{
    const bool bounded = line.arguments.size() == 2;
    if (!expect(line, bounded ? std::initializer_list<Kind>{Kind::Number, Kind::Number} : std::initializer_list<Kind>{Kind::Number}))
        return;
    const std::int64_t start = line.arguments[0].number, last = bounded ? line.arguments[1].number : 0;
    // With the start inside the file, the file is not empty, so size - 1 below cannot wrap. A
    // refused #JMP leaves the former place and bound in force.
    if (start < 0 || std::uint64_t(start) >= m_file.size())
        return problem(line.line, "adres " + OffsetText(std::uint64_t(std::max<std::int64_t>(start, 0))) + " leży poza plikiem (plik ma "
                                      + ByteCount(m_file.size()) + ")");
    if (bounded && last < start)
        return problem(line.line, "koniec miejsca " + OffsetText(std::uint64_t(std::max<std::int64_t>(last, 0)))
                                      + " leży przed jego początkiem " + OffsetText(std::uint64_t(start)));
    m_at = std::uint64_t(start);
    m_jumpStart = std::uint64_t(start);
    m_jumpLine = line.line;
    // An end past the file is cut to its last byte: in a file of $100 bytes, #JMP($10,$1FF) gets
    // the bound $FF, which is 240 bytes of room. Without an end, any earlier bound is dropped.
    m_bound = bounded ? std::optional<std::uint64_t>(std::min<std::uint64_t>(std::uint64_t(last), m_file.size() - 1))
                      : std::nullopt;
}

// The three settings act at different times: the header is copied into a format when it is made,
// the map of #SMA serves #W16, #W24 and #W32 alone, and the byte order is read at each pointer's
// writing.
void Run::settings(const ScriptLine &line)
{
    if (line.name == "HDR") {
        // A negative header counts as 0.
        if (expect(line, {Kind::Number}))
            m_header = std::uint64_t(std::max<std::int64_t>(0, line.arguments[0].number));
    } else if (line.name == "SMA") {
        if (expect(line, {Kind::String}))
            if (const auto map = mapOf(line, line.arguments[0].text))
                m_defaultMap = *map;
    } else if (expect(line, {Kind::String})) {
        const std::string &swap = line.arguments[0].text;
        if (swap != "TRUE" && swap != "FALSE")
            return problem(line.line, "#ENDIANSWAP przyjmuje \"TRUE\" albo \"FALSE\"");
        m_bigEndian = swap == "TRUE";
    }
}

void Run::createPointer(const ScriptLine &line)
{
    if (!expect(line, {Kind::Name, Kind::String, Kind::Number, Kind::Number})
        || !variableOf(line, 0, "CUSTOMPOINTER"))
        return;
    const std::string &name = line.arguments[0].text;
    // A second #CREATEPTR is refused, not taken as a change, because pointer tables copy the
    // format and would keep the old one.
    if (m_pointers.contains(name))
        return problem(line.line, "wskaźnik „" + name + "” już został utworzony");
    const std::int64_t bits = line.arguments[3].number;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return problem(line.line, "rozmiar wskaźnika " + std::to_string(bits) + " (ma być 8, 16, 24 albo 32)");
    const auto map = mapOf(line, line.arguments[1].text);
    // Byte order is not settled here: writePointer sets it from the latest #ENDIANSWAP.
    if (map)   // the header as it is now: a later #HDR does not change it
        m_pointers[name] = PointerFormat{*map, unsigned(bits), line.arguments[2].number, m_header, false};
}

void Run::pointerTable(const ScriptLine &line)
{
    if (!expect(line, {Kind::Name, Kind::Number, Kind::Number, Kind::Name}) || !variableOf(line, 0, "POINTERTABLE")
        || !variableOf(line, 3, "CUSTOMPOINTER"))
        return;
    const auto pointer = m_pointers.find(line.arguments[3].text);
    if (pointer == m_pointers.end())
        return problem(line.line, "wskaźnik „" + line.arguments[3].text + "” nie został utworzony (#CREATEPTR)");
    if (m_pointerTables.contains(line.arguments[0].text))
        return problem(line.line, "tablica wskaźników „" + line.arguments[0].text + "” już została utworzona");
    // The format is copied in. With a start of $100 and a step of 2, the first pointer goes to
    // $100 and the second to $102; negative numbers become 0.
    m_pointerTables[line.arguments[0].text] = {std::uint64_t(std::max<std::int64_t>(0, line.arguments[1].number)),
                                               std::uint64_t(std::max<std::int64_t>(0, line.arguments[2].number)),
                                               pointer->second};
}

// Guards every *m_at in the pointer commands; call it before reading the place.
bool Run::placed(std::size_t line)
{
    if (!m_at)
        problem(line, "przed pierwszym #JMP nie wiadomo, dokąd wskaźnik ma wskazywać");
    return m_at.has_value();
}

void Run::write(const ScriptLine &line)
{
    // One argument writes the next pointer of a table, two write a custom pointer at a given file
    // offset. Both point to *m_at, where the next string will start, as plan has flushed the text
    // before.
    if (line.arguments.size() == 1) {
        if (!expect(line, {Kind::Name}) || !variableOf(line, 0, "POINTERTABLE") || !placed(line.line))
            return;
        const auto table = m_pointerTables.find(line.arguments[0].text);
        if (table == m_pointerTables.end())
            return problem(line.line, "tablica wskaźników „" + line.arguments[0].text + "” nie została utworzona (#PTRTBL)");
        writePointer(line.line, table->second.format, table->second.next, *m_at);
        // The table moves on even if the pointer was refused, so later pointers keep their slots
        // and are not reported for the wrong ones.
        table->second.next += table->second.step;
        return;
    }
    if (!expect(line, {Kind::Name, Kind::Number}) || !variableOf(line, 0, "CUSTOMPOINTER") || !placed(line.line))
        return;
    const auto pointer = m_pointers.find(line.arguments[0].text);
    if (pointer == m_pointers.end())
        return problem(line.line, "wskaźnik „" + line.arguments[0].text + "” nie został utworzony (#CREATEPTR)");
    writePointer(line.line, pointer->second, std::uint64_t(std::max<std::int64_t>(0, line.arguments[1].number)), *m_at);
}

void Run::writeDefault(const ScriptLine &line, unsigned bits)
{
    // The format is made on the spot from the present map and header, so it needs no variable.
    if (expect(line, {Kind::Number}) && placed(line.line))
        writePointer(line.line, PointerFormat{m_defaultMap, bits, 0, m_header, false},
                     std::uint64_t(std::max<std::int64_t>(0, line.arguments[0].number)), *m_at);
}

void Run::autoWrite(const ScriptLine &line)
{
    if (!expect(line, {Kind::Name, Kind::String}) || !variableOf(line, 0, "POINTERTABLE"))
        return;
    // flush looks the table up with operator[], which would make an empty one for an unknown name;
    // this check keeps that from happening.
    if (!m_pointerTables.contains(line.arguments[0].text))
        return problem(line.line, "tablica wskaźników „" + line.arguments[0].text + "” nie została utworzona (#PTRTBL)");
    const std::string &token = line.arguments[1].text;
    // The token is checked against the table active now, so #ACTIVETBL has to come before
    // #AUTOWRITE.
    if (!m_codec || !IsEndTokenText(*m_codec, token))
        return problem(line.line, "„" + token + "” nie jest znacznikiem końca aktywnej tablicy");
    m_autoWrites[token] = line.arguments[0].text;
}

void Run::embeddedType(const ScriptLine &line)
{
    if (!expect(line, {Kind::String, Kind::Number, Kind::Number}))
        return;
    const std::int64_t bits = line.arguments[1].number;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return problem(line.line, "rozmiar wskaźnika " + std::to_string(bits) + " (ma być 8, 16, 24 albo 32)");
    if (const auto map = mapOf(line, line.arguments[0].text))
        m_embeddedFormat = PointerFormat{*map, unsigned(bits), line.arguments[2].number, 0, false};
}

// #EMBSET gives the pointer's own place and #EMBWRITE its target, in either order; whichever comes
// second writes it. With 16 bits, #EMBSET(0) at $100 keeps $100-$101 and moves the place to $102;
// #EMBWRITE(0) at $140 then writes a pointer to $140 at $100.
void Run::embedded(const ScriptLine &line, bool set)
{
    if (!expect(line, {Kind::Number}) || !placed(line.line))
        return;
    if (!m_embeddedFormat)
        return problem(line.line, "wskaźnik osadzony bez rodzaju: najpierw #EMBTYPE");
    auto [found, fresh] = m_embedded.try_emplace(line.arguments[0].number);
    Embedded &pointer = found->second;
    if (fresh) {   // its form as it is at its first use, as Atlas takes it
        pointer.format = *m_embeddedFormat;
        pointer.format.header = m_header;
    }
    if (!set) {
        // The place does not move, as a target takes no room. A repeated #EMBWRITE writes the
        // pointer again with the new target.
        pointer.to = *m_at;
        if (pointer.at)
            writePointer(line.line, pointer.format, *pointer.at, *pointer.to);
        return;
    }
    const std::uint64_t at = *m_at;
    // The check comes before any change, so a pointer without room leaves both its record and m_at
    // as they were.
    if (m_bound && at + pointer.format.bytes() > *m_bound + 1)
        return problem(line.line, "wskaźnik osadzony potrzebuje " + ByteCount(pointer.format.bytes()) + ", a w miejscu "
                                      + roomOfJump() + " wolne: " + ByteCount(at > *m_bound ? 0 : *m_bound + 1 - at));
    pointer.at = at;
    m_at = at + pointer.format.bytes();
    if (pointer.to)
        writePointer(line.line, pointer.format, at, *pointer.to);
    else   // room kept for it until its string is placed
        writeBytes(line.line, at, std::string(pointer.format.bytes(), '\0'));
}

void Run::writePointer(std::size_t line, const PointerFormat &format, std::uint64_t at, std::uint64_t to)
{
    const PointerValue value = PointerTo(format, to);
    if (!value)
        return problem(line, value.problem);
    PointerFormat ordered = format;
    // Set on a copy at the moment of writing, so one format can be written in both byte orders
    // within a script.
    ordered.bigEndian = m_bigEndian;
    writeBytes(line, at, PointerBytes(ordered, value.value));
    // Linear addresses are left out of the bank check. The others are kept with their line, where
    // a crossing will be reported.
    if (format.map != AddressMap::Linear)
        m_targets.push_back({to, format, line});
}

// Strings and pointers alike end here, and the file never grows: in 256 bytes, a pointer of 2 fits
// at 254 but not at 255.
void Run::writeBytes(std::size_t line, std::uint64_t offset, std::string bytes)
{
    if (offset + bytes.size() > m_file.size())
        return problem(line, "zapis od " + OffsetText(offset) + " (" + ByteCount(bytes.size()) + ") sięga poza plik (plik ma "
                                 + ByteCount(m_file.size()) + ")");
    m_plan.writes.push_back({std::size_t(offset), std::move(bytes)});
}

void Run::text(const ScriptLine &line)
{
    if (!m_at) {
        if (m_plan.problems.empty() || m_plan.problems.back().line != line.line)
            problem(line.line, "tekst przed pierwszym #JMP: nie wiadomo, gdzie go zapisać");
        return;
    }
    const Encoded encoded = m_codec->encode(ScriptLineText(line.text), m_encoding);
    // Characters are counted from 0 in the codec and from 1 in the message.
    for (const UnmappedCharacter &c : encoded.unmapped)
        problem(line.line, "znak " + std::to_string(c.character + 1) + " („" + c.text + "”) nie ma wpisu w tablicy");
    // A line with one unmapped character is dropped whole; its other characters place nothing.
    if (!encoded.unmapped.empty())
        return;
    // A string goes on from line to line until an end token ends it.
    for (std::string_view rest = encoded.bytes; !rest.empty();) {
        // A new string starts only when there is none or the last one has its end token; otherwise
        // the bytes join it, and it keeps the number of the line it began on.
        if (m_pending.empty() || !m_pending.back().endToken.empty())
            m_pending.push_back({{}, {}, line.line});
        // Cuts off one string at a time, so a line with two end tokens makes two strings. The
        // length has to be above 0, or the loop would not end.
        const std::size_t n = StringLength(*m_codec, rest);
        m_pending.back().bytes += rest.substr(0, n);
        m_pending.back().endToken = EndTokenTextAt(*m_codec, rest.substr(0, n));
        rest.remove_prefix(n);
    }
}

// m_at can be read unchecked, as text adds to m_pending only once a place is known.
void Run::flush()
{
    for (Pending &string : m_pending) {
        const auto autoWrite = m_autoWrites.find(string.endToken);
        // The pointer is written before the place moves on, so it points to this string's first
        // byte.
        if (autoWrite != m_autoWrites.end()) {
            PointerTable &table = m_pointerTables[autoWrite->second];
            writePointer(string.line, table.format, table.next, *m_at);
            table.next += table.step;
        }
        const std::uint64_t at = *m_at, size = string.bytes.size();
        // With the bound $1F and the place $1C, 5 bytes would end at $21, past $20: 4 are free and
        // 1 is missing.
        if (m_bound && at + size > *m_bound + 1) {
            const std::uint64_t left = at > *m_bound ? 0 : *m_bound + 1 - at;
            problem(string.line, "tekst potrzebuje " + ByteCount(size) + ", a w miejscu " + roomOfJump() + " wolne: "
                                     + ByteCount(left) + " (brak: " + ByteCount(size - left) + ")");
        } else {
            // Only strings that fit are recorded, so checkBanks passes over pointers to the
            // others.
            m_strings[at] = size;
            writeBytes(string.line, at, std::move(string.bytes));
        }
        // Moves on even when the string did not fit, so the strings after it are reported too,
        // with 0 bytes free once the place is past the bound.
        m_at = at + size;
    }
    m_pending.clear();
}

void Run::checkBanks()
{
    for (const Target &target : m_targets) {
        const auto string = m_strings.find(target.to);
        // A pointer may aim at a place where no string starts, and then there is nothing to check.
        // The size test keeps the last byte from falling before the first.
        if (string == m_strings.end() || string->second == 0)
            continue;
        // A string of $20 bytes at $7FF0 ends at $800F; both ends must lie in one bank of the
        // pointer's map.
        const std::uint64_t last = target.to + string->second - 1;
        if (!OneBank(target.format, target.to, last))
            problem(target.line, "napis " + OffsetText(target.to) + "-" + OffsetText(last) + " przechodzi przez granicę banku mapy "
                                     + std::string(AddressMapName(target.format.map))
                                     + ": gra nie odczyta go przez wskaźnik");
    }
}

} // namespace

InsertPlan RunScript(std::string_view script, std::string_view file, std::shared_ptr<const Codec> first,
                     Encoding encoding, const ScriptTables &tables)
{
    // The run lives only within this statement, so the views and the reference it holds stay valid
    // throughout.
    return Run(file, std::move(first), encoding, tables).plan(script);
}

} // namespace table
