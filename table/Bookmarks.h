#pragma once

#include <string>
#include <vector>

namespace table {

// A bookmark is a pair: the address may hold "=" or any other byte, and
// neither half is ever re-split.
struct Bookmark
{
    std::string address;
    std::string content;

    friend bool operator==(const Bookmark &, const Bookmark &) = default;
};

using BookmarkList = std::vector<Bookmark>;

} // namespace table
