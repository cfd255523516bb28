#pragma once

#include "pointers/PointerSearch.h"
#include "tools/Script.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace table {

class GameFile;

// Every place in the game file, with its changes, holding a pointer to
// `target` in one of `formats`: by format (in the order given), then by
// place, at most `maxHits`. The file is read a piece at a time.
std::vector<PointerHit> FindPointers(const GameFile &file, std::uint64_t target,
                                     std::span<const PointerFormat> formats, std::size_t maxHits);

// A string moved to a free range, its pointers rewritten to it.
struct TextMove
{
    std::vector<ScriptWrite> writes;   // the string's bytes, then each pointer's
    std::string problem;               // why it cannot be moved; no writes then

    explicit operator bool() const { return problem.empty(); }
};

// `bytes` (the string, its end token included) written at `to`, in the
// `room` bytes from there, and every one of `pointers` made to point there.
// Refused, with the reason in Polish: no pointers (the text moved would
// never be read); a room that is not free (free: one byte over and over,
// as a game pads its unused space, with none of the pointers in it); a
// string longer than the room; a pointer that cannot hold the new address
// (past what its size holds, or in another bank than the pointer's own).
TextMove PlanMove(const GameFile &file, std::span<const PointerHit> pointers, std::string_view bytes,
                  std::uint64_t to, std::size_t room);

} // namespace table
