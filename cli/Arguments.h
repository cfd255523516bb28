#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A command's words after its name: options ("--name VALUE" or
// "--name=VALUE") and the words that are not options, in order. "--" ends
// the options; a flag ("--name") takes no value. Raises CommandError (exit
// status 2) for an option the command does not know or one that lacks its
// value.
struct Arguments
{
    Arguments(const std::vector<std::string_view> &words,
              std::initializer_list<std::string_view> valueOptions,
              std::initializer_list<std::string_view> flags = {});

    std::vector<std::string> positional;
    std::map<std::string, std::string, std::less<>> options;
    bool help = false;

    std::optional<std::string> option(std::string_view name) const;
    bool flag(std::string_view name) const { return options.contains(name); }
};

// A count or an offset: decimal digits, or hexadecimal after "0x". Raises
// CommandError (exit status 2) naming `what` for anything else.
std::uint64_t ParseCount(std::string_view text, std::string_view what);
