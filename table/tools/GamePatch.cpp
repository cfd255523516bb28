/*
 * Describes a game file as its size, the ranges changed since it was opened and two byte readers,
 * old and new, from which both patch formats are made.
 */
#include "tools/GamePatch.h"

#include "model/TableError.h"
#include "patch/Patch.h"
#include "tools/GameFile.h"

namespace table {

namespace {

PatchSides sidesOf(const GameFile &file)
{
    PatchSides sides;
    sides.size = file.size();
    for (const auto &[start, end] : file.changedSinceOpened())
        sides.ranges.emplace_back(start, end);
    // Both readers hold the file by reference, so it must outlive them.
    sides.original = [&file](std::uint64_t offset, std::size_t size) { return file.readOpened(offset, size); };
    sides.changed = [&file](std::uint64_t offset, std::size_t size) {
        std::string bytes = file.read(offset, size);
        // A short piece would make a wrong patch, so the work stops.
        if (bytes.size() != size)
            throw TableError("inny program skrócił plik: tych bajtów już w nim nie ma", file.name());
        return bytes;
    };
    return sides;
}

} // namespace

std::string MakeIps(const GameFile &file)
{
    return MakeIps(sidesOf(file));
}

std::string MakeBps(const GameFile &file)
{
    return MakeBps(sidesOf(file));
}

} // namespace table
