#include "Patch.h"

#include "CommandError.h"
#include "io/FileAccess.h"
#include "model/TableError.h"
#include "patch/Patch.h"

const std::string_view PatchUsage = R"(Użycie: morvane-tbl patch ORYGINAŁ ZMIENIONY --ips WYNIK
       morvane-tbl patch ORYGINAŁ ZMIENIONY --bps WYNIK

Zapisuje w pliku WYNIK łatkę, która z ORYGINAŁU robi plik ZMIENIONY.

  --ips WYNIK   łatka IPS (z rekordami powtórzeń); IPS sięga tylko 16 MiB
                i nie umie skrócić pliku - wtedy nic nie jest zapisane (kod 1)
  --bps WYNIK   łatka BPS, z sumami kontrolnymi CRC-32 obu plików i łatki

WYNIK jest zapisywany w całości albo wcale.
)";

int PatchCommand(const Arguments &arguments)
{
    if (arguments.positional.size() != 2)
        throw CommandError(ExitUsage, "podaj ORYGINAŁ i ZMIENIONY\n" + std::string(PatchUsage));
    const auto ips = arguments.option("--ips"), bps = arguments.option("--bps");
    if (bool(ips) == bool(bps))
        throw CommandError(ExitUsage, "podaj jedno z --ips WYNIK albo --bps WYNIK");
    const table::MappedFile original(arguments.positional[0]);
    const table::MappedFile changed(arguments.positional[1]);
    std::string patch;
    try {
        patch = ips ? table::MakeIps(original.bytes(), changed.bytes()) : table::MakeBps(original.bytes(), changed.bytes());
    } catch (const table::TableError &error) {
        throw CommandError(ExitProblems, error.what());
    }
    table::AtomicFile file(ips ? *ips : *bps);
    file.write(patch);
    file.commit();
    return 0;
}
