#include "Arguments.h"

#include "CommandError.h"

#include <algorithm>
#include <charconv>

Arguments::Arguments(const std::vector<std::string_view> &words,
                     std::initializer_list<std::string_view> valueOptions,
                     std::initializer_list<std::string_view> flags)
{
    bool optionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        if (optionsEnded || !word.starts_with("--") || word.size() == 2) {
            if (word == "--" && !optionsEnded)
                optionsEnded = true;
            else
                positional.emplace_back(word);
            continue;
        }
        if (word == "--help") {
            help = true;
            continue;
        }
        if (std::find(flags.begin(), flags.end(), word) != flags.end()) {
            options[std::string(word)];
            continue;
        }
        const std::size_t equals = word.find('=');
        const std::string_view name = word.substr(0, equals);
        bool known = false;
        for (const std::string_view option : valueOptions)
            known = known || option == name;
        if (!known)
            throw CommandError(ExitUsage, "nieznana opcja " + std::string(name));
        if (equals != std::string_view::npos) {
            options[std::string(name)] = word.substr(equals + 1);
        } else if (i + 1 < words.size()) {
            options[std::string(name)] = words[++i];
        } else {
            throw CommandError(ExitUsage, "opcja " + std::string(name) + " wymaga wartości");
        }
    }
}

std::optional<std::string> Arguments::option(std::string_view name) const
{
    const auto found = options.find(name);
    if (found == options.end())
        return std::nullopt;
    return found->second;
}

std::uint64_t ParseCount(std::string_view text, std::string_view what)
{
    int base = 10;
    std::string_view digits = text;
    if (digits.starts_with("0x") || digits.starts_with("0X")) {
        base = 16;
        digits.remove_prefix(2);
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        throw CommandError(ExitUsage, "zła wartość " + std::string(what) + ": „" + std::string(text)
                                          + "” (liczba dziesiętna albo szesnastkowa po 0x)");
    return value;
}
