// Makes IPS and BPS patches between two files from the input (the second
// mostly the first with changes, so that both same and changed stretches,
// runs, growth and shrinking come up), applies each with the appliers
// written apart from the writer, and compares. IPS may refuse only a
// shorter file.

#include "patch/Patch.h"
#include "model/TableError.h"

#include "../table/tests/PatchReader.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void fault(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    std::string original = input.ConsumeRandomLengthString(4096);
    std::string changed = original;
    while (input.remaining_bytes() > 0) {
        const std::size_t at = input.ConsumeIntegralInRange<std::size_t>(0, changed.size());
        const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, 64);
        switch (input.ConsumeIntegralInRange(0, 3)) {
        case 0:   // a run of one byte
            changed.replace(at, length, std::string(length, static_cast<char>(input.ConsumeIntegral<std::uint8_t>())));
            break;
        case 1:
            changed.replace(at, length, input.ConsumeBytesAsString(length));
            break;
        case 2:
            changed.resize(at);
            break;
        default:
            changed += input.ConsumeRandomLengthString(64);
            break;
        }
    }
    try {
        if (patchreader::ApplyIps(table::MakeIps(original, changed), original) != changed)
            fault("the IPS patch does not give the changed file");
    } catch (const table::TableError &) {
        if (changed.size() >= original.size())
            fault("IPS refused a file that did not get shorter");
    }
    if (patchreader::ApplyBps(table::MakeBps(original, changed), original) != changed)
        fault("the BPS patch does not give the changed file");
    return 0;
}
