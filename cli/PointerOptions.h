#pragma once

#include "Arguments.h"
#include "pointers/Pointer.h"

#include <vector>

// The pointer options of dump and pointers: --pointer-size 2|3|4 (all
// three when not given and `all` is true, else 2), --endian little|big
// (both when not given and `all`, else little), --map
// linear|lorom|lorom80|hirom|gb (a list after commas; all when not given
// and `all`, else linear), --offsetting N (may be below 0), --header N.
// Raises CommandError for a value none of these.
std::vector<table::PointerFormat> PointerFormatsOption(const Arguments &arguments, bool all);

// A number that may be below zero: "-0x8000", "16".
std::int64_t ParseSigned(std::string_view text, std::string_view what);
