#pragma once

#include "codec/Codec.h"
#include "pointers/Pointer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace table {

// A table of pointers in a file: `count` pointers of `format`, the first at
// `offset`, each `stride` bytes after the one before.
struct PointerTableAt
{
    std::uint64_t offset = 0;
    std::size_t count = 0;
    std::size_t stride = 2;
    PointerFormat format;
};

// The script of the strings a pointer table points to, in the form Atlas
// inserts: the pointer's form ("#CREATEPTR", with "#HDR" and "#ENDIANSWAP"
// as needed), the block of text from the first string pointed to up to the
// end of the last as one "#JMP($first,$last)", and each string in address
// order, once, after a "#WRITE" for every pointer to it, its address and its
// text as comments. The bytes between strings pointed to are strings too,
// with no pointer. Inserted unchanged it gives back the same bytes; a longer
// text moves the strings after it, their pointers following.
//
// Raises TableError for a pointer outside the file or pointing outside it,
// a pointer table inside the text it points to, and bytes no text of the
// table gives back.
void DumpThroughPointers(std::string_view file, const PointerTableAt &table, const Codec &codec,
                         Encoding encoding, std::string_view tableName,
                         const std::function<void(std::string_view)> &out);

} // namespace table
