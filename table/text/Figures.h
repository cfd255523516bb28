#pragma once

#include <cstdint>
#include <string>

namespace table {

// The one form of each figure the user reads, in windows and messages alike.

// A count in decimal, its digits in threes split by a no-break space from
// five digits on, as Polish writes numbers: "1024", "65 536". The space
// keeps a number on one line wherever a message wraps.
std::string GroupedNumber(std::uint64_t n);

// A size: "1 bajt", "2 bajty", "65 536 bajtów".
std::string ByteCount(std::uint64_t n);

// A place in a file: "$" and eight upper-case hex digits, more past 4 GiB:
// "$0000102F".
std::string OffsetText(std::uint64_t offset);

} // namespace table
