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

} // namespace table
