#include "pointers/PointerSearch.h"

#include <algorithm>
#include <set>

namespace table {

namespace {

bool sameFormat(const PointerFormat &a, const PointerFormat &b)
{
    return a.map == b.map && a.bits == b.bits && a.offsetting == b.offsetting && a.header == b.header
           && a.bigEndian == b.bigEndian;
}

} // namespace

std::vector<PointerHit> FindPointers(std::string_view file, std::span<const std::uint64_t> targets,
                                     std::span<const PointerFormat> formats, std::uint64_t base)
{
    std::vector<PointerHit> hits;
    for (const PointerFormat &format : formats) {
        const std::size_t first = hits.size();
        for (const std::uint64_t target : targets) {
            const PointerValue value = PointerTo(format, target);
            if (!value)
                continue;
            const std::string bytes = PointerBytes(format, value.value);
            for (std::size_t at = file.find(bytes); at != std::string_view::npos; at = file.find(bytes, at + 1)) {
                // A value only the bank's part of an address holds points
                // into the bank it lies in.
                if (PointedOffset(format, value.value, base + at) == target)
                    hits.push_back({base + at, target, format});
            }
        }
        std::sort(hits.begin() + long(first), hits.end(), [](const PointerHit &a, const PointerHit &b) {
            return a.at < b.at;
        });
    }
    return hits;
}

std::vector<PointerTableGuess> GuessPointerTables(std::span<const PointerHit> hits, std::size_t least)
{
    std::vector<PointerTableGuess> guesses;
    for (std::size_t begin = 0; begin < hits.size();) {
        // The hits of one format, by place.
        std::size_t end = begin;
        while (end < hits.size() && sameFormat(hits[end].format, hits[begin].format))
            ++end;
        std::set<std::uint64_t> places;
        for (std::size_t i = begin; i < end; ++i)
            places.insert(hits[i].at);
        std::set<std::pair<std::uint64_t, std::size_t>> covered;   // (place, stride) already in a run
        const std::size_t size = hits[begin].format.bytes();
        for (const std::uint64_t start : places) {
            for (std::size_t stride = size; stride <= 16; ++stride) {
                if (covered.contains({start, stride}))
                    continue;
                std::size_t count = 0;
                for (std::uint64_t at = start; places.contains(at); at += stride, ++count)
                    covered.insert({at, stride});
                if (count >= least)
                    guesses.push_back({start, stride, count, hits[begin].format});
            }
        }
        begin = end;
    }
    std::ranges::stable_sort(guesses, std::greater<>(), &PointerTableGuess::count);
    return guesses;
}

} // namespace table
