// Builds a table file from the input (entries of one and more bytes, markers,
// bookmarks, lines of any bytes, keys and texts drawn from small sets so that
// they collide), then decodes, encodes and checks with it:
//
// - decoding any bytes reads only those bytes (the bytes are a heap copy of
//   their exact size, for AddressSanitizer), says where it stopped within
//   them, and its unmatched bytes lie before that;
// - when the check finds no text on two keys and no text that starts
//   another (and no text holds "<", which an escape starts with), the table
//   is one to one, and encoding what decoding gave brings the bytes back;
// - the check sees the lines the reader sees: the lines it calls not
//   understood (comments, table switches and keys that are not whole bytes
//   among them, counted as grouped) are the reader's other lines that are
//   no multi-byte entries or control codes, and it misses an end marker
//   exactly when no key has one;
// - labelled end and line-break tokens, "\n" in texts and control codes
//   with their parameters go through the same round trip;
// - a codec of the cells' keys over the entries' keys made ready apart, as
//   the preview keeps them, decodes and encodes as the one of all keys;
// - encoding with the fewest bytes succeeds wherever greedy encoding does,
//   with no more bytes, and reports what it cannot encode as greedy
//   encoding does; on a one-to-one table both give the bytes back;
// - its shortcut (greedy steps that were the only ones) gives what the path
//   over every place gives, and bytes said to come back from their decoded
//   text surely do, in either way.

#include "codec/Codec.h"
#include "codec/ShortestEncoding.h"
#include "text/HexDigits.h"
#include "model/MultiByte.h"
#include "tools/TableCheck.h"
#include "io/TableFile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

std::string g_table;   // the table of the input at hand, shown with a fault

[[noreturn]] void fault(const char *what)
{
    std::fprintf(stderr, "%s\nThe table:\n", what);
    for (const char c : g_table)
        std::fprintf(stderr, c == '\n' || (c >= ' ' && c < 127) ? "%c" : "\\x%02X", static_cast<unsigned char>(c));
    std::fprintf(stderr, "\n");
    std::abort();
}

std::string keyFrom(FuzzedDataProvider &input, std::size_t length)
{
    std::string key;
    for (std::size_t i = 0; i < length; ++i)
        key += static_cast<char>(input.ConsumeBool() ? input.ConsumeIntegralInRange(0x40, 0x43)
                                                     : input.ConsumeIntegral<std::uint8_t>());
    return key;
}

std::string textFrom(FuzzedDataProvider &input)
{
    if (input.ConsumeBool())
        return input.ConsumeRandomLengthString(8);
    static const char *const Small[] = {"a", "b", "ab", "ba", "abc", "{/}", "{*}", "", "<", "$",
                                        "\\n", "a\\n", "\\", "[e]", ","};
    return Small[input.ConsumeIntegralInRange<std::size_t>(0, std::size(Small) - 1)];
}

std::string tableFrom(FuzzedDataProvider &input)
{
    std::string text;
    const int lines = input.ConsumeIntegralInRange(0, 40);
    for (int i = 0; i < lines; ++i) {
        switch (input.ConsumeIntegralInRange(0, 8)) {
        case 0:
        case 1:
            text += table::HexBytes(keyFrom(input, 1)) + (input.ConsumeBool() ? "=" : "") + textFrom(input);
            break;
        case 2:
            text += table::HexBytes(keyFrom(input, input.ConsumeIntegralInRange(2, 3))) + "=" + textFrom(input);
            break;
        case 3:
            text += (input.ConsumeBool() ? "/" : "*=") + table::HexBytes(keyFrom(input, 1));
            break;
        case 4:
            text += "(" + textFrom(input) + ")" + textFrom(input);
            break;
        case 5:
            // A marker with a label: an end token or a line-break token.
            text += (input.ConsumeBool() ? "/" : "*") + table::HexBytes(keyFrom(input, 1)) + "=" + textFrom(input);
            break;
        case 6: {
            // A control code: a label and parameters, or a count alone.
            text += "$" + table::HexBytes(keyFrom(input, input.ConsumeIntegralInRange(1, 2))) + "=";
            if (input.ConsumeBool()) {
                text += std::to_string(input.ConsumeIntegralInRange(0, 3));
            } else {
                text += textFrom(input);
                static const char *const Parameters[] = {"%2X", "%D", "id", "2"};
                for (int p = input.ConsumeIntegralInRange(0, 3); p > 0; --p)
                    text += std::string(",") + Parameters[input.ConsumeIntegralInRange(0, 3)];
            }
            break;
        }
        case 7:
            text += (input.ConsumeBool() ? "!" : "#") + table::HexBytes(keyFrom(input, 1)) + "=" + textFrom(input);
            break;
        default:
            text += input.ConsumeRandomLengthString(12);
            break;
        }
        text += input.ConsumeBool() ? "\n" : "\r\n";
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string text = tableFrom(input);
    g_table = text;
    const table::Encoding encoding = input.ConsumeBool() ? table::Encoding::Utf8 : table::Encoding::Windows1250;
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const std::size_t length = rest.size();
    const std::unique_ptr<char[]> bytes(new char[length ? length : 1]);
    std::copy(rest.begin(), rest.end(), bytes.get());
    const std::string_view view(bytes.get(), length);

    table::Grid grid;
    std::string otherLines;
    table::BookmarkRows bookmarks;
    table::ReadTable(text, grid, otherLines, bookmarks);
    const table::Codec codec(table::TableKeys(grid, otherLines));
    const std::vector<table::TableKey> &keys = codec.keys();

    // Decoding.
    const table::Decoded decoded = codec.decode(view);
    if (decoded.consumed > length || (!decoded.ended && decoded.consumed != length))
        fault("decoding stopped outside the bytes");
    for (const std::size_t at : decoded.unmapped)
        if (at >= decoded.consumed)
            fault("an unmatched byte past where decoding stopped");
    const table::Decoded whole = codec.decode(view, {.stopAtEnd = false, .unmapped = {}});
    if (whole.consumed != length || whole.ended)
        fault("decoding on past the end markers did not read every byte");

    // The same codec in two parts.
    const table::Codec parts(table::TableKeys(grid, {}),
                             std::make_shared<const table::KeyIndex>(table::TableKeys(table::Grid(), otherLines)));
    if (parts.decode(view).text != decoded.text || parts.decode(view, table::Continuing).text != whole.text)
        fault("a codec in two parts decodes otherwise");
    const table::Encoded once = codec.encode(whole.text, encoding), inParts = parts.encode(whole.text, encoding);
    if (once.bytes != inParts.bytes || once.unmapped != inParts.unmapped || once.decodedBack != inParts.decodedBack)
        fault("a codec in two parts encodes otherwise");

    // The fewest bytes against the greedy way, on the decoded text and on
    // the input's bytes read as a text.
    table::Codec greedy = codec;
    greedy.setEncodingWay(table::EncodingWay::Greedy);
    for (const std::string_view text : {std::string_view(whole.text), view}) {
        const table::Encoded shortest = codec.encode(text, encoding), longest = greedy.encode(text, encoding);
        if (longest.ok() && (!shortest.ok() || shortest.bytes.size() > longest.bytes.size()))
            fault("the shortest encoding failed or was longer where greedy encoding was not");
        if (!shortest.unmapped.empty() && shortest.unmapped != longest.unmapped)
            fault("the shortest encoding reported characters otherwise");
        const table::Encoded byPath = table::EncodeShortestByPath(codec, text, encoding);
        if (shortest.bytes != byPath.bytes || shortest.unmapped != byPath.unmapped
            || shortest.decodedBack != byPath.decodedBack)
            fault("the shortest encoding taken greedily differs from the path over every place");
    }
    // Bytes said to come back from their text surely do, either way.
    if (codec.encodesBackSurely(view, whole.text)
        && (table::EncodeShortestByPath(codec, whole.text, encoding).bytes != view
            || greedy.encodeGreedy(whole.text, encoding).bytes != view))
        fault("bytes said to come back from their text do not");

    // The check, against the reader.
    const std::vector<table::TableProblem> problems = table::CheckTable(text, encoding);
    std::size_t notUnderstood = 0;
    bool ambiguous = false, noEnd = false;
    for (const table::TableProblem &problem : problems) {
        using Kind = table::TableProblem::Kind;
        if (problem.kind == Kind::OtherLine || problem.kind == Kind::Comment || problem.kind == Kind::TableSwitch
            || problem.kind == Kind::NotWholeBytes)
            notUnderstood += problem.count;
        if (problem.count > 1 && !problem.isNote())
            fault("problems grouped as notes are");
        ambiguous = ambiguous || problem.kind == Kind::SharedText || problem.kind == Kind::PrefixText;
        noEnd = noEnd || problem.kind == Kind::NoEndMarker;
        if (problem.message.empty())
            fault("a problem with no message");
    }
    const std::size_t otherCount = static_cast<std::size_t>(std::count(otherLines.begin(), otherLines.end(), '\n'));
    std::size_t keyLines = 0;
    for (std::size_t start = 0; start < otherLines.size();) {
        const std::size_t end = otherLines.find("\r\n", start);
        const std::string_view line = std::string_view(otherLines).substr(start, end - start);
        keyLines += table::ParseMultiByteLine(line).has_value();
        start = end + 2;
    }
    if (notUnderstood + keyLines != otherCount)
        fault("the check and the reader see other lines differently");
    const bool hasEnd = std::any_of(keys.begin(), keys.end(), table::IsEndKey);
    if (noEnd == hasEnd)
        fault("the check and the keys disagree about the end marker");

    // Encoding what decoding gave, when the table is one to one.
    const bool escapes = std::any_of(keys.begin(), keys.end(), [](const table::TableKey &key) {
        return key.text.find('<') != std::string::npos;
    });
    if (!ambiguous && !escapes) {
        for (const table::Codec *way : {&codec, static_cast<const table::Codec *>(&greedy)}) {
            const table::Encoded encoded = way->encode(whole.text, encoding);
            if (!encoded.ok() || encoded.bytes != view)
                fault("encoding the decoded text did not give the bytes back");
        }
    }
    return 0;
}
