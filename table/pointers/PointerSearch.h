#pragma once

#include "pointers/Pointer.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace table {

// A place in a file that holds a pointer to one of the offsets asked for.
struct PointerHit
{
    std::uint64_t at = 0;   // where the pointer lies
    std::uint64_t to = 0;   // the offset it points to
    PointerFormat format;
};

// Every place in `file` holding, in one of `formats`, a pointer to one of
// `targets`, by format (in the order given), then by place. `file` may be a
// piece of the file that starts at offset `base`.
std::vector<PointerHit> FindPointers(std::string_view file, std::span<const std::uint64_t> targets,
                                     std::span<const PointerFormat> formats, std::uint64_t base = 0);

// A run of pointers at a fixed stride: what a pointer table looks like.
struct PointerTableGuess
{
    std::uint64_t start = 0;
    std::size_t stride = 0;
    std::size_t count = 0;   // pointers found to offsets asked for
    PointerFormat format;
};

// The runs among `hits` of at least `least` pointers of one format, each
// `stride` bytes after the one before (no more than 16, no less than a
// pointer), longest first. A run is given once, at its longest.
std::vector<PointerTableGuess> GuessPointerTables(std::span<const PointerHit> hits, std::size_t least = 3);

// A table guessed from pointers found, followed in `file` past them both
// ways: its entries, in order. The next entry belongs to it while it points
// into the file, outside the table, to a place no farther from the nearest
// place its entries point to than the widest gap seen between those places
// (at least 256 bytes): a table's strings lie together, and bytes that are
// no pointers point all over. At most 65,536 entries are followed each way.
std::vector<PointerHit> FollowPointerTable(std::string_view file, const PointerTableGuess &guess);

} // namespace table
