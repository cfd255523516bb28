/*
 * Finds pointers to known offsets in a file and works out the tables they belong to. FindPointers
 * encodes the targets and searches for their bytes, GuessPointerTables looks for evenly spaced
 * runs among the hits, and FollowPointerTable extends one run both ways. Guessing expects hits of
 * one format side by side, as FindPointers leaves them. FindPointers can work on a piece of a file
 * given its base, but FollowPointerTable takes indices as file offsets and so needs the file from
 * its start.
 */
#include "pointers/PointerSearch.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <set>

namespace table {

namespace {

// A field added to PointerFormat must be compared here too, or GuessPointerTables would join hits
// of different formats into one run.
bool sameFormat(const PointerFormat &a, const PointerFormat &b)
{
    return a.map == b.map && a.bits == b.bits && a.offsetting == b.offsetting && a.header == b.header
           && a.bigEndian == b.bigEndian;
}

constexpr std::uint64_t MinReach = 256;
constexpr std::size_t MaxFollowed = 65536;

// The places a table's entries point to, and how far from them the next
// may point.
class PointedPlaces
{
public:
    bool near(std::uint64_t to) const
    {
        // `next` is the nearest place at or after `to` and the one before it the nearest below, so
        // these two settle the answer. With no places yet it is false.
        const auto next = m_places.lower_bound(to);
        if (next != m_places.end() && *next - to <= m_reach)
            return true;
        return next != m_places.begin() && to - *std::prev(next) <= m_reach;
    }
    void add(std::uint64_t to)
    {
        const auto [it, added] = m_places.insert(to);
        if (!added)
            return;
        // The reach only grows: 0x1000 and then 0x1300 raise it to 0x300, and a later 0x1100 that
        // splits the gap leaves it there.
        if (it != m_places.begin())
            m_reach = std::max(m_reach, to - *std::prev(it));
        if (std::next(it) != m_places.end())
            m_reach = std::max(m_reach, *std::next(it) - to);
    }

private:
    std::set<std::uint64_t> m_places;
    std::uint64_t m_reach = MinReach;
};

} // namespace

std::vector<PointerHit> FollowPointerTable(std::string_view file, const PointerTableGuess &guess)
{
    const PointerFormat &format = guess.format;
    const auto entryAt = [&](std::uint64_t at) -> std::optional<PointerHit> {
        // The first test keeps the subtraction in the second from wrapping below zero.
        if (at > file.size() || file.size() - at < format.bytes())
            return std::nullopt;
        // The entry's own place serves as `bankOf`, so a pointer without a bank is resolved within
        // the bank it lies in.
        const auto to = PointedOffset(format, PointerRead(format, file.substr(std::size_t(at))), at);
        if (!to || *to >= file.size())
            return std::nullopt;
        return PointerHit{at, *to, format};
    };
    std::deque<PointerHit> entries;
    PointedPlaces places;
    for (std::size_t i = 0; i < guess.count; ++i)
        if (const auto entry = entryAt(guess.start + i * guess.stride)) {
            entries.push_back(*entry);
            places.add(entry->to);
        }
    // If even one guessed entry cannot be read or points past the file, those that can are
    // returned and nothing is followed.
    if (entries.size() != guess.count)
        return {entries.begin(), entries.end()};
    // Whether an entry continues the table, which would then reach from
    // `first` to `last`.
    const auto continues = [&](const std::optional<PointerHit> &entry, std::uint64_t first, std::uint64_t last) {
        return entry && (entry->to < first || entry->to >= last + format.bytes()) && places.near(entry->to);
    };
    // Needs a guess of at least one entry, since the walk starts from the last one. Accepted
    // places may widen the reach for the entries after them, and for the backward walk too.
    for (std::size_t n = 0; n < MaxFollowed; ++n) {
        const std::uint64_t at = entries.back().at + guess.stride;
        const auto entry = entryAt(at);
        if (!continues(entry, entries.front().at, at))
            break;
        entries.push_back(*entry);
        places.add(entry->to);
    }
    // Stopping once the first entry lies less than a stride from the file's start keeps `at` from
    // wrapping around.
    for (std::size_t n = 0; n < MaxFollowed && entries.front().at >= guess.stride; ++n) {
        const std::uint64_t at = entries.front().at - guess.stride;
        const auto entry = entryAt(at);
        if (!continues(entry, at, entries.back().at))
            break;
        entries.push_front(*entry);
        places.add(entry->to);
    }
    return {entries.begin(), entries.end()};
}

std::vector<PointerHit> FindPointers(std::string_view file, std::span<const std::uint64_t> targets,
                                     std::span<const PointerFormat> formats, std::uint64_t base)
{
    std::vector<PointerHit> hits;
    for (const PointerFormat &format : formats) {
        // An index rather than an iterator, as push_back may move the hits. It marks where this
        // format's hits begin, so that the sort below leaves earlier formats in place.
        const std::size_t first = hits.size();
        for (const std::uint64_t target : targets) {
            const PointerValue value = PointerTo(format, target);
            if (!value)
                continue;
            const std::string bytes = PointerBytes(format, value.value);
            // Moving on by one byte, not by the pointer's length, also finds matches that overlap.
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
        // The set puts the places in order and merges repeats, such as those a target given twice
        // would produce.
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
                // Starts come in ascending order, so a run is met first at its earliest place and
                // its later members are skipped for that stride. Six 2-byte pointers from 0x10 to
                // 0x1A give a run of 6 at stride 2, and also runs of 3 at stride 4 from 0x10 and
                // from 0x12.
                for (std::uint64_t at = start; places.contains(at); at += stride, ++count)
                    covered.insert({at, stride});
                if (count >= least)
                    guesses.push_back({start, stride, count, hits[begin].format});
            }
        }
        begin = end;
    }
    // Being stable, the sort keeps runs of equal length in the order found: by format, then start,
    // then stride.
    std::ranges::stable_sort(guesses, std::greater<>(), &PointerTableGuess::count);
    return guesses;
}

} // namespace table
