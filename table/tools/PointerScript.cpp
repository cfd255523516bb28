/*
 * Turns a pointer table into an Atlas script. The pointers are first resolved into a sorted map
 * from each target to the places of its pointers. The bytes from the first target on are then cut
 * into strings, and each string goes to `out` as a block of its own. Pointers and layout are
 * checked before the first output, so an error in them leaves no half-written script.
 */
#include "tools/PointerScript.h"

#include "model/TableError.h"
#include "text/Figures.h"
#include "text/HexDigits.h"
#include "tools/Script.h"
#include "tools/ScriptRun.h"
#include "tools/ScriptText.h"

#include <map>
#include <vector>

namespace table {

namespace {

// Where each string pointed to starts, with where its pointers lie.
using Targets = std::map<std::uint64_t, std::vector<std::uint64_t>>;

// The map sorts the targets and joins pointers to the same place, so a shared string comes out
// once with several #WRITE lines. One bad pointer stops the whole dump.
Targets targetsOf(std::string_view file, const PointerTableAt &table)
{
    Targets targets;
    const std::size_t size = table.format.bytes();
    for (std::size_t i = 0; i < table.count; ++i) {
        const std::uint64_t at = table.offset + i * table.stride;
        if (at + size > file.size())
            throw TableError("wskaźnik " + std::to_string(i + 1) + " (" + OffsetText(at) + ") leży poza plikiem");
        const std::uint32_t value = PointerRead(table.format, file.substr(at, size));
        const auto to = PointedOffset(table.format, value, at);
        if (!to || *to >= file.size())
            throw TableError("wskaźnik " + std::to_string(i + 1) + " (" + OffsetText(at) + ", wartość $"
                             + HexNumber(value, int(size * 2)) + ") nie wskazuje miejsca w pliku");
        targets[*to].push_back(at);
    }
    return targets;
}

// The sign goes after the dollar: -16 gives "$-10" and 16 gives "$10".
std::string signedNumber(std::int64_t n)
{
    return n < 0 ? "$-" + HexNumber(std::uint64_t(-n), 2) : "$" + HexNumber(std::uint64_t(n), 2);
}

std::string pointerLines(const PointerFormat &format)
{
    std::string lines;
    if (format.header)
        lines += "#HDR(" + ScriptAddress(format.header) + ")\n";
    lines += "#VAR(Ptr, CUSTOMPOINTER)\n#CREATEPTR(Ptr, \"" + std::string(AddressMapName(format.map)) + "\", "
             + signedNumber(format.offsetting) + ", " + std::to_string(format.bits) + ")\n";
    if (format.bigEndian)
        lines += "#ENDIANSWAP(\"TRUE\")\n";
    return lines + "\n";
}

} // namespace

void DumpThroughPointers(std::string_view file, const PointerTableAt &table, const Codec &codec,
                         Encoding encoding, std::string_view tableName,
                         const std::function<void(std::string_view)> &out)
{
    const Targets targets = targetsOf(file, table);
    if (targets.empty())
        return out(ScriptHeader(tableName));
    Codec scriptCodec(ScriptKeys(codec.keys()));
    scriptCodec.setEncodingWay(codec.encodingWay());
    const ScriptSpelling spelling(scriptCodec, encoding, true);

    // The strings from the first pointed to through the last, each cut
    // where another is pointed to.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> strings;
    const std::uint64_t first = targets.begin()->first, lastTarget = targets.rbegin()->first;
    for (std::uint64_t at = first; at <= lastTarget;) {
        // A string stops at the next target even without an end token, so every target starts a
        // string and its pointers are found again below. With targets $100 and $108 and a 5-byte
        // string at $100, the next string starts at $105 and has at most 3 bytes.
        const auto next = targets.upper_bound(at);
        const std::uint64_t limit = next == targets.end() ? file.size() : next->first;
        const std::uint64_t length = StringLength(scriptCodec, file.substr(at, limit - at));
        strings.emplace_back(at, length);
        at += length;
    }
    const std::uint64_t last = strings.back().first + strings.back().second - 1;
    // The end counts the last pointer's own bytes, not a full stride: 4 two-byte pointers, 8 apart
    // from $20, end before $3A. The gaps between them count as table too, so text lying there is
    // refused.
    const std::uint64_t tableEnd = table.offset + (table.count - 1) * table.stride + table.format.bytes();
    if (table.offset <= last && first < tableEnd)
        throw TableError("tablica wskaźników " + OffsetText(table.offset) + "-" + OffsetText(tableEnd - 1)
                         + " leży w tekście, na który wskazuje (" + OffsetText(first) + "-" + OffsetText(last) + ")");

    out(ScriptHeader(tableName) + pointerLines(table.format) + "#JMP(" + ScriptAddress(first) + ","
        + ScriptAddress(last) + ")\n\n");
    std::string block;
    for (const auto &[at, length] : strings) {
        block.clear();
        // #WRITE stores the address the text is about to take, so it must stand before the text. A
        // string that only fills the space between targets has no entry here and gets none.
        if (const auto pointed = targets.find(at); pointed != targets.end())
            for (const std::uint64_t pointer : pointed->second)
                block += "#WRITE(Ptr," + ScriptAddress(pointer) + ")\n";
        const std::string text = ScriptTextOf(spelling, file.substr(at, length));
        block += "// " + ScriptAddress(at) + "\n";
        AppendCommented(block, text);
        block += text + "\n\n";
        out(block);
    }
}

} // namespace table
