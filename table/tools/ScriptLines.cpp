/*
 * Cuts a script into lines and turns the commands among them into names and typed arguments.
 * ReadScriptLines walks the script once, drops comments, keeps text lines as written and hands a
 * line that starts with "#" to readCommand, which passes each piece between commas to argumentOf.
 * Problems are gathered with their line numbers instead of stopping the reading, so one pass
 * reports them together.
 */
#include "tools/ScriptLines.h"

#include "text/Unicode.h"
#include "tools/Script.h"

#include <cctype>
#include <charconv>
#include <optional>

namespace table {

namespace {

constexpr std::size_t None = std::string_view::npos;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Tries a quoted string first, then a name, then a number; nullopt means the text is none of them.
// Quotes are taken off the string, and nothing inside it is unescaped.
std::optional<ScriptArgument> argumentOf(std::string_view text)
{
    text = trimmed(text);
    ScriptArgument argument;
    // The size check keeps a lone quote from serving as both the opening and the closing one.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        argument.kind = ScriptArgument::Kind::String;
        argument.text = text.substr(1, text.size() - 2);
        return argument;
    }
    if (!text.empty() && (std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_')) {
        for (const char c : text)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
                return std::nullopt;
        argument.kind = ScriptArgument::Kind::Name;
        argument.text = text;
        return argument;
    }
    // The "$" comes before the minus: "$-8000" sets base 16, then the sign, reads 8000 as 32768
    // and gives -32768. "-$8000" is refused, as the digits would start with "$".
    int base = 10;
    if (text.starts_with('$')) {
        base = 16;
        text.remove_prefix(1);
    }
    const bool negative = text.starts_with('-');
    if (negative)
        text.remove_prefix(1);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole text must be digits, so "12x" fails on the end pointer. The 32-bit limit also
    // makes the signed conversion and the negation below fit.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > 0xFFFFFFFFull)
        return std::nullopt;
    argument.number = negative ? -std::int64_t(value) : std::int64_t(value);
    return argument;
}

// A command line, from its "#": its name, its arguments, or the problem.
std::optional<std::string> readCommand(std::string_view line, ScriptLine &command)
{
    std::size_t at = 1;
    while (at < line.size() && std::isalnum(static_cast<unsigned char>(line[at])))
        command.name += static_cast<char>(std::toupper(static_cast<unsigned char>(line[at++])));
    const std::size_t close = line.find(')', at);
    // The parenthesis must follow the name at once: "#JMP ($10)" is refused.
    if (command.name.empty() || at >= line.size() || line[at] != '(' || close == None)
        return "zły wiersz polecenia: „" + std::string(line) + "” (ma być #NAZWA(argumenty))";
    const std::string_view after = trimmed(line.substr(close + 1));
    if (!after.empty() && !after.starts_with("//"))
        return "po poleceniu „" + std::string(line.substr(0, close + 1)) + "” jest coś jeszcze: „" + std::string(after) + "”";
    const std::string_view inside = line.substr(at + 1, close - at - 1);
    // Without this, "#NAME()" would be reported for an empty first argument.
    if (trimmed(inside).empty())
        return std::nullopt;
    for (std::size_t start = 0; start != None;) {
        // A comma inside quotes belongs to the string.
        std::size_t comma = start;
        for (bool quoted = false; comma < inside.size() && (quoted || inside[comma] != ','); ++comma)
            quoted = quoted != (inside[comma] == '"');
        const auto argument = argumentOf(inside.substr(start, comma - start));
        if (!argument)
            return "zły argument " + std::to_string(command.arguments.size() + 1) + " polecenia #" + command.name + ": „"
                   + std::string(trimmed(inside.substr(start, comma - start))) + "”";
        command.arguments.push_back(*argument);
        // A comma at the very end still starts one more, empty argument: "1," is refused at
        // argument 2.
        start = comma < inside.size() ? comma + 1 : None;
    }
    return std::nullopt;
}

} // namespace

std::vector<ScriptLine> ReadScriptLines(std::string_view script, std::vector<ScriptProblem> &problems)
{
    if (script.starts_with(ByteOrderMark))
        script.remove_prefix(ByteOrderMark.size());
    std::vector<ScriptLine> lines;
    std::size_t number = 1;
    // The number grows in the loop's header, so lines skipped with continue are counted too.
    for (std::size_t at = 0; at < script.size(); ++number) {
        const std::size_t end = script.find('\n', at);
        std::string_view text = script.substr(at, end == None ? None : end - at);
        at = end == None ? script.size() : end + 1;
        if (text.ends_with('\r'))
            text.remove_suffix(1);
        const std::string_view content = trimmed(text);
        if (content.starts_with("//"))
            continue;
        ScriptLine line{number, content.starts_with('#'), {}, {}, std::string(content.empty() ? "" : text)};
        if (line.command) {
            line.text = content;
            if (const auto problem = readCommand(content, line)) {
                problems.push_back({number, *problem});
                continue;
            }
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

bool ScriptLineIsUnsafe(std::string_view line)
{
    // These tests have to agree with those of ReadScriptLines, or text written out could be read
    // back as something else.
    const std::string_view content = trimmed(line);
    return content.empty() || content.starts_with('#') || content.starts_with("//");
}

} // namespace table
