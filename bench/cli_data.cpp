// Writes the large tables that bench/cli.py runs the command line on: the
// Big5-style table and the mixed one of one-byte entries, 64 MiB each.

#include "BenchSupport.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    WriteBig5StyleTable((folder / "big5.tbl").string(), 64u << 20);
    std::filesystem::rename(WriteLargeTable(folder), folder / "large.tbl");
    return 0;
}
