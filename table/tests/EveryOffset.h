#pragma once

// The plainest relative search, that tries every offset and every letter:
// what the search is checked against, and measured against.

#include "tools/RelativeSearch.h"

#include <cstdint>
#include <string_view>
#include <vector>

inline std::vector<table::RelativeHit> everyOffset(std::string_view data, std::string_view word)
{
    std::vector<table::RelativeHit> hits;
    for (std::size_t i = 0; i + word.size() <= data.size(); ++i) {
        table::RelativeHit hit{i, {}, {}};
        bool fits = true;
        for (std::size_t k = 0; k < word.size() && fits; ++k) {
            const char c = word[k];
            const bool capital = c >= 'A' && c <= 'Z';
            if (!capital && !(c >= 'a' && c <= 'z'))
                continue;
            const auto a = static_cast<std::uint8_t>(data[i + k] - (c - (capital ? 'A' : 'a')));
            auto &value = capital ? hit.capitalA : hit.smallA;
            fits = !value || *value == a;
            value = a;
        }
        if (fits)
            hits.push_back(hit);
    }
    return hits;
}
