/*
 * Finds the pointers to a place in a game file, and plans the move of a string to a free room
 * together with its pointers. The search goes through the file in overlapping pieces, format by
 * format. PlanMove takes such hits, checks the room, then lists the writes for the string and its
 * pointers. Neither function changes the file.
 */
#include "tools/GamePointers.h"

#include "text/HexDigits.h"
#include "text/Figures.h"
#include "tools/GameFile.h"

#include <algorithm>

namespace table {

namespace {

// How much of the file one step of a search reads, and of a look at a room.
constexpr std::size_t Chunk = 4u << 20;
constexpr std::size_t RoomChunk = 64u << 10;
// A pointer starting in a piece's last bytes runs into the next piece: each
// piece is read this much longer than the step.
constexpr std::size_t LongestPointer = 4;

// Why the room is not free, or nothing.
std::string roomProblem(const GameFile &file, std::span<const PointerHit> pointers, std::uint64_t to,
                        std::size_t room)
{
    // The order matters: once `to` is known to lie inside the file, the subtraction cannot wrap,
    // while `to + room` could for a huge room.
    if (to >= file.size() || room > file.size() - to)
        return "zaznaczenie sięga poza koniec pliku";
    // Two half-open ranges overlap when each starts before the other ends: a 3-byte pointer at $FE
    // reaches $100, so it blocks a room that starts at $100.
    for (const PointerHit &hit : pointers)
        if (hit.at < to + room && to < hit.at + hit.format.bytes())
            return "w zaznaczeniu leży wskaźnik do tego tekstu (pod " + OffsetText(hit.at) + ")";
    const char fill = file.read(to, 1).front();
    for (std::uint64_t at = to; at < to + room; at += RoomChunk) {
        const std::string bytes = file.read(at, std::min<std::uint64_t>(RoomChunk, to + room - at));
        const auto other = std::ranges::find_if(bytes, [fill](char byte) { return byte != fill; });
        if (other != bytes.end())
            return "zaznaczenie nie jest wolne: bajt pod " + OffsetText(at + std::uint64_t(other - bytes.begin())) + " ("
                   + HexNumber(static_cast<unsigned char>(*other), 2) + ") różni się od wypełnienia ("
                   + HexNumber(static_cast<unsigned char>(fill), 2) + ")";
    }
    return {};
}

} // namespace

std::vector<PointerHit> FindPointers(const GameFile &file, std::uint64_t target,
                                     std::span<const PointerFormat> formats, std::size_t maxHits)
{
    // The pieces are the outer loop, so each format collects its own hits to keep the answer
    // ordered by format.
    std::vector<std::vector<PointerHit>> byFormat(formats.size());
    const std::uint64_t targets[] = {target};
    for (std::uint64_t at = 0; at < file.size(); at += Chunk) {
        // With three bytes more, a 4-byte pointer that starts at the step's last byte is read
        // whole.
        const std::string piece = file.read(at, Chunk + LongestPointer - 1);
        for (std::size_t f = 0; f < formats.size(); ++f) {
            if (byFormat[f].size() >= maxHits)
                continue;
            for (const PointerHit &hit : FindPointers(piece, targets, formats.subspan(f, 1), at))
                if (hit.at < at + Chunk)   // the next piece finds the rest
                    byFormat[f].push_back(hit);
        }
    }
    // One list may pass maxHits within a piece, and several may be full, so the total is cut here.
    std::vector<PointerHit> hits;
    for (const std::vector<PointerHit> &some : byFormat)
        for (const PointerHit &hit : some)
            if (hits.size() < maxHits)
                hits.push_back(hit);
    return hits;
}

TextMove PlanMove(const GameFile &file, std::span<const PointerHit> pointers, std::string_view bytes,
                  std::uint64_t to, std::size_t room)
{
    TextMove move;
    if (pointers.empty()) {
        move.problem = "nie ma wskaźników do tego tekstu: przeniesiony nie byłby czytany";
        return move;
    }
    if (bytes.size() > room) {
        move.problem = "tekst potrzebuje " + ByteCount(bytes.size()) + ", a zaznaczenie ma " + ByteCount(room);
        return move;
    }
    move.problem = roomProblem(file, pointers, to, room);
    if (!move.problem.empty())
        return move;
    move.writes.push_back({std::size_t(to), std::string(bytes)});
    for (const PointerHit &hit : pointers) {
        const PointerValue value = PointerTo(hit.format, to);
        std::string problem = value.problem;
        // A value can fit its size and still lead elsewhere when read from the pointer's own
        // place, so it is turned back into an offset and compared.
        if (value && PointedOffset(hit.format, value.value, hit.at) != to)
            problem = "ten adres leży w innym banku niż wskaźnik";
        if (!problem.empty()) {
            move.problem = "wskaźnik pod " + OffsetText(hit.at) + " (" + std::string(AddressMapName(hit.format.map)) + ", "
                           + std::to_string(hit.format.bits) + " bitów) nie wskaże " + OffsetText(to) + ": " + problem;
            // Drops the string and the pointers already planned, so half a move cannot be applied.
            move.writes.clear();
            return move;
        }
        move.writes.push_back({std::size_t(hit.at), PointerBytes(hit.format, value.value)});
    }
    return move;
}

} // namespace table
