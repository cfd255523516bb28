#pragma once

#include "codec/Codec.h"
#include "model/Grid.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace table {

// A word to find by the differences between its letters. Capital letters
// A-Z count as one alphabet and small letters a-z as another, each with a
// value of its own; any other character matches any byte.
class RelativeWord
{
public:
    // `word` is UTF-8, one character to a byte of the data. Raises TableError
    // when no alphabet has two letters in it, since such a word fits anywhere.
    explicit RelativeWord(std::string_view word);

    struct Letter
    {
        std::size_t position;
        std::uint8_t index;   // 0 for A or a
        bool capital;
    };

    std::size_t size() const { return m_size; }
    const std::vector<Letter> &letters() const { return m_letters; }

private:
    std::vector<Letter> m_letters;
    std::size_t m_size = 0;
};

struct RelativeHit
{
    std::size_t offset = 0;
    std::optional<std::uint8_t> capitalA;   // the value "A" has there
    std::optional<std::uint8_t> smallA;     // the value "a" has there

    friend bool operator==(const RelativeHit &, const RelativeHit &) = default;
};

// Every place where the bytes differ from each other as the word's letters
// do (8-bit differences, so values wrap past FF), in order, at most maxHits.
std::vector<RelativeHit> RelativeSearch(std::string_view data, const RelativeWord &word,
                                        std::size_t maxHits = std::size_t(-1));

// The letters a hit stands for: A-Z from capitalA, a-z from smallA.
std::vector<TableKey> AlphabetKeys(const RelativeHit &hit);

// A table's keys made ready for the contexts of many hits: the keys of one
// byte, which a hit's letters replace, apart from the longer ones, made
// ready once for all hits (a large table has millions).
class ContextKeys
{
public:
    ContextKeys(std::vector<TableKey> tableKeys = {});
    // The same, of keys already apart: `oneByte`, then `longer`, none of
    // them of one byte; a window that keeps its table's keys ready shares
    // `longer` with its codec.
    ContextKeys(std::vector<TableKey> oneByte, std::shared_ptr<const KeyIndex> longer);

private:
    friend std::string HitContext(std::string_view, const RelativeHit &, std::size_t, const ContextKeys &,
                                  std::size_t, std::size_t);

    std::vector<TableKey> m_oneByte;
    std::shared_ptr<const KeyIndex> m_longer;
};

// The bytes from `before` ahead of the hit to `after` past its word, decoded
// with the table's keys and the hit's letters over them; a byte that
// neither covers shows as ".", markers as their texts.
std::string HitContext(std::string_view data, const RelativeHit &hit, std::size_t wordSize,
                       const ContextKeys &tableKeys, std::size_t before = 8, std::size_t after = 8);

// The bytes where writing the hit's letters would replace another text.
std::vector<std::uint8_t> AlphabetConflicts(const Grid &grid, const RelativeHit &hit);

// Writes the hit's letters into their cells. Cells that hold another text
// keep it unless `overwrite`.
void WriteAlphabet(Grid &grid, const RelativeHit &hit, bool overwrite);

} // namespace table
