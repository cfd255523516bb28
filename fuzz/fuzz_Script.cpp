// Dumps a range of any bytes as a script through a table made from the input
// (keys from small sets, so that they collide; texts that read as commands,
// comments, escapes, end and line-break markers, or begin one another), then
// inserts the script unchanged. The insert must find no problem and write
// exactly the range, giving back its bytes: it is made over a copy whose
// every byte is changed, and the bytes outside the range must stay changed.
// A dump may refuse only a table with a text holding "<$", which can take an
// escape's place.
//
// Or, the same through a pointer table at the file's start, of any map,
// size, byte order, offsetting and header, to random places after it: the
// block of text and the pointers must come back (an insert may refuse only
// a string pointed to across a bank the game cannot read it over).

#include "codec/Codec.h"
#include "text/HexDigits.h"
#include "pointers/Pointer.h"
#include "tools/PointerScript.h"
#include "tools/Script.h"
#include "model/TableError.h"
#include "io/TableFile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string g_table;   // the table of the input at hand, shown with a fault

[[noreturn]] void fault(const char *what, std::string_view detail = {})
{
    std::fprintf(stderr, "%s %.*s\nThe table:\n", what, int(detail.size()), detail.data());
    for (const char c : g_table)
        std::fprintf(stderr, c == '\n' || (c >= ' ' && c < 127) ? "%c" : "\\x%02X", static_cast<unsigned char>(c));
    std::fprintf(stderr, "\n");
    std::abort();
}

std::string keyOf(FuzzedDataProvider &input, std::size_t length)
{
    std::string key;
    for (std::size_t i = 0; i < length; ++i)
        key += static_cast<char>(input.ConsumeBool() ? input.ConsumeIntegralInRange(0x40, 0x42)
                                                     : input.ConsumeIntegral<std::uint8_t>());
    return table::HexBytes(key);
}

std::string textOf(FuzzedDataProvider &input)
{
    static const char *const Texts[] = {"a", "b", "ab", "ba", "#", "/", "//", "#a", "a\\n", "\\n",
                                        "<", "$", "<$41>", "{/}", "{*}", " ", "[end]", "\xC5\xBC"};
    if (input.ConsumeIntegralInRange(0, 7) == 0)
        return input.ConsumeRandomLengthString(6);
    return Texts[input.ConsumeIntegralInRange<std::size_t>(0, std::size(Texts) - 1)];
}

// Entries of one and more bytes, end and line-break markers (plain and
// labelled), control codes, and lines of anything.
std::string tableOf(FuzzedDataProvider &input)
{
    std::string text;
    const int lines = input.ConsumeIntegralInRange(0, 24);
    for (int i = 0; i < lines; ++i) {
        switch (input.ConsumeIntegralInRange(0, 7)) {
        case 0:
        case 1:
        case 2:
            text += keyOf(input, 1) + "=" + textOf(input);
            break;
        case 3:
            text += keyOf(input, input.ConsumeIntegralInRange(2, 3)) + "=" + textOf(input);
            break;
        case 4:
            text += (input.ConsumeBool() ? "/" : "*") + keyOf(input, 1)
                    + (input.ConsumeBool() ? "=" + textOf(input) : "");
            break;
        case 5:
            text += "$" + keyOf(input, 1) + "=" + textOf(input) + (input.ConsumeBool() ? ",%2X" : "");
            break;
        default:
            text += input.ConsumeRandomLengthString(10);
            break;
        }
        text += "\r\n";
    }
    return text;
}

bool holdsEscapeText(const table::Codec &codec)
{
    const auto &keys = codec.keys();
    return std::any_of(keys.begin(), keys.end(),
                       [](const table::TableKey &key) { return key.text.find("<$") != std::string::npos; });
}

table::PointerFormat formatOf(FuzzedDataProvider &input)
{
    table::PointerFormat format;
    format.map = table::AllAddressMaps[input.ConsumeIntegralInRange<std::size_t>(0, 4)];
    format.bits = 8 * input.ConsumeIntegralInRange(1u, 4u);
    format.bigEndian = input.ConsumeBool();
    const std::int64_t offsettings[] = {0, -0x8000, 0x100, 0x8000};
    format.offsetting = offsettings[input.ConsumeIntegralInRange(0, 3)];
    const std::uint64_t headers[] = {0, 0x10, 0x200};
    format.header = headers[input.ConsumeIntegralInRange(0, 2)];
    return format;
}

// The pointer table at the file's start, to `count` places after it; false
// where a place cannot be pointed to in this format.
bool plantPointers(FuzzedDataProvider &input, std::string &file, table::PointerTableAt &pointers)
{
    pointers.stride = pointers.format.bytes();
    const std::size_t tableEnd = pointers.count * pointers.stride;
    if (file.size() <= tableEnd)
        return false;
    for (std::size_t i = 0; i < pointers.count; ++i) {
        const std::uint64_t to = input.ConsumeIntegralInRange<std::uint64_t>(tableEnd, file.size() - 1);
        const table::PointerValue value = table::PointerTo(pointers.format, to);
        if (!value || table::PointedOffset(pointers.format, value.value, i * pointers.stride) != to)
            return false;
        file.replace(i * pointers.stride, pointers.stride, table::PointerBytes(pointers.format, value.value));
    }
    return true;
}

void throughPointers(FuzzedDataProvider &input, const table::Codec &codec, table::Encoding encoding)
{
    table::PointerTableAt pointers;
    pointers.format = formatOf(input);
    pointers.count = input.ConsumeIntegralInRange<std::size_t>(1, 6);
    std::string file = input.ConsumeRemainingBytesAsString();
    if (!plantPointers(input, file, pointers))
        return;
    std::string script;
    try {
        table::DumpThroughPointers(file, pointers, codec, encoding, "t.tbl", [&](std::string_view s) { script += s; });
    } catch (const table::TableError &error) {
        if (!holdsEscapeText(codec))
            fault("a dump through pointers refused:", error.what());
        return;
    }
    std::string back = file;
    for (char &byte : back)
        byte = static_cast<char>(~byte);
    const table::InsertPlan plan = table::PlanInsert(script, back, codec, encoding);
    if (!plan.problems.empty()) {
        if (plan.problems[0].message.find("granicę banku") == std::string::npos)
            fault("inserting a dump through pointers found a problem:", plan.problems[0].message);
        return;
    }
    for (const table::ScriptWrite &write : plan.writes)
        back.replace(write.offset, write.bytes.size(), write.bytes);
    const std::size_t jump = script.find("#JMP($");
    const std::size_t first = std::stoul(script.substr(jump + 6), nullptr, 16);
    const std::size_t last = std::stoul(script.substr(script.find(',', jump) + 2), nullptr, 16);
    const std::size_t tableEnd = pointers.count * pointers.stride;
    for (std::size_t i = 0; i < file.size(); ++i)
        if ((back[i] == file[i]) != (i < tableEnd || (i >= first && i <= last)))
            fault("inserting a dump through pointers did not give back its bytes:", script);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    g_table = tableOf(input);
    const table::Encoding encoding = input.ConsumeBool() ? table::Encoding::Utf8 : table::Encoding::Windows1250;
    if (input.ConsumeBool()) {
        table::Grid grid;
        std::string otherLines;
        table::BookmarkList bookmarks;
        table::ReadTable(g_table, grid, otherLines, bookmarks);
        throughPointers(input, table::Codec(table::TableKeys(grid, otherLines)), encoding);
        return 0;
    }
    const std::size_t a = input.ConsumeIntegral<std::uint16_t>(), b = input.ConsumeIntegral<std::uint16_t>();
    const std::string file = input.ConsumeRemainingBytesAsString();
    const std::size_t offset = std::min({a, b, file.size()}), end = std::min(std::max(a, b), file.size());

    table::Grid grid;
    std::string otherLines;
    table::BookmarkList bookmarks;
    table::ReadTable(g_table, grid, otherLines, bookmarks);
    const table::Codec codec(table::TableKeys(grid, otherLines));

    std::string script;
    try {
        table::DumpScript(file, offset, end, codec, encoding, "t.tbl", [&](std::string_view s) { script += s; });
    } catch (const table::TableError &) {
        if (!holdsEscapeText(codec))
            fault("a dump refused with no text holding \"<$\"");
        return 0;
    }

    const table::InsertPlan plan = table::PlanInsert(script, file, codec, encoding);
    if (!plan.problems.empty())
        fault("inserting a dump found a problem:", plan.problems[0].message);
    std::string back = file;
    for (char &byte : back)
        byte = static_cast<char>(~byte);
    for (const table::ScriptWrite &write : plan.writes) {
        if (write.offset < offset || write.offset + write.bytes.size() > end)
            fault("inserting a dump wrote outside its range");
        back.replace(write.offset, write.bytes.size(), write.bytes);
    }
    for (std::size_t i = 0; i < file.size(); ++i)
        if ((back[i] == file[i]) != (i >= offset && i < end))
            fault("inserting a dump did not give back the range's bytes:", script);
    return 0;
}
