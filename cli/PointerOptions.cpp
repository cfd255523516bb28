#include "PointerOptions.h"

#include "CommandError.h"

#include <string>

namespace {

constexpr std::pair<std::string_view, table::AddressMap> MapNames[] = {
    {"linear", table::AddressMap::Linear}, {"lorom", table::AddressMap::LoRom00},
    {"lorom80", table::AddressMap::LoRom80}, {"hirom", table::AddressMap::HiRom},
    {"gb", table::AddressMap::GameBoy},
};

// The words of a list after commas.
std::vector<std::string_view> listOf(std::string_view text)
{
    std::vector<std::string_view> words;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        words.push_back(text.substr(at, comma - at));
        at = comma + 1;
    }
    return words;
}

std::vector<table::AddressMap> mapsOf(const Arguments &arguments, bool all)
{
    std::vector<table::AddressMap> maps;
    const auto option = arguments.option("--map");
    if (!option) {
        if (!all)
            return {table::AddressMap::Linear};
        for (const auto &[name, map] : MapNames)
            maps.push_back(map);
        return maps;
    }
    for (const std::string_view word : listOf(*option)) {
        bool known = false;
        for (const auto &[name, map] : MapNames)
            if (word == name) {
                maps.push_back(map);
                known = true;
            }
        if (!known)
            throw CommandError(ExitUsage, "zła wartość --map: „" + std::string(word)
                                              + "” (linear, lorom, lorom80, hirom albo gb)");
    }
    return maps;
}

std::vector<unsigned> sizesOf(const Arguments &arguments, bool all)
{
    const auto option = arguments.option("--pointer-size");
    if (!option)
        return all ? std::vector<unsigned>{16, 24, 32} : std::vector<unsigned>{16};
    std::vector<unsigned> bits;
    for (const std::string_view word : listOf(*option)) {
        if (word != "2" && word != "3" && word != "4")
            throw CommandError(ExitUsage, "zła wartość --pointer-size: „" + std::string(word) + "” (2, 3 albo 4)");
        bits.push_back(unsigned(word[0] - '0') * 8);
    }
    return bits;
}

std::vector<bool> endiansOf(const Arguments &arguments, bool all)
{
    const auto option = arguments.option("--endian");
    if (!option)
        return all ? std::vector<bool>{false, true} : std::vector<bool>{false};
    if (*option != "little" && *option != "big")
        throw CommandError(ExitUsage, "zła wartość --endian: „" + *option + "” (little albo big)");
    return {*option == "big"};
}

} // namespace

std::int64_t ParseSigned(std::string_view text, std::string_view what)
{
    const bool negative = text.starts_with('-');
    const std::uint64_t value = ParseCount(negative ? text.substr(1) : text, what);
    if (value > 0xFFFFFFFFu)
        throw CommandError(ExitUsage, "za duża wartość " + std::string(what) + ": „" + std::string(text) + "”");
    return negative ? -std::int64_t(value) : std::int64_t(value);
}

std::vector<table::PointerFormat> PointerFormatsOption(const Arguments &arguments, bool all)
{
    const auto offsetting = arguments.option("--offsetting");
    const auto header = arguments.option("--header");
    table::PointerFormat base;
    base.offsetting = offsetting ? ParseSigned(*offsetting, "--offsetting") : 0;
    base.header = header ? ParseCount(*header, "--header") : 0;
    std::vector<table::PointerFormat> formats;
    for (const table::AddressMap map : mapsOf(arguments, all))
        for (const unsigned bits : sizesOf(arguments, all))
            for (const bool big : endiansOf(arguments, all)) {
                table::PointerFormat format = base;
                format.map = map;
                format.bits = bits;
                format.bigEndian = big;
                formats.push_back(format);
            }
    return formats;
}
