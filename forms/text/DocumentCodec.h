#pragma once

#include "codec/Codec.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

class QWidget;
class TableDocument;

// The table's keys as a codec whose texts are UTF-8, as the windows show
// text: made again only when the cells, the other lines or the encoding
// changed since it was made. The entries' keys are kept apart and made again
// only when the other lines or the encoding changed: a key typed into a cell
// costs what the cells' keys cost, however many entries the table has.
class DocumentCodec
{
public:
    const table::Codec &codec() const { return m_codec; }
    // Makes the codec again where the document's keys changed.
    void update(const TableDocument &document);

private:
    table::Codec m_codec;
    std::shared_ptr<const table::KeyIndex> m_entryKeys;
    // What each was made from: the counts of the document's changes to the
    // cells and to the other lines, and the encoding.
    std::optional<std::tuple<std::uint64_t, std::uint64_t, table::Encoding>> m_madeFrom;
    std::optional<std::pair<std::uint64_t, table::Encoding>> m_entryKeysMadeFrom;
};

// Calls `changed` at each change of the table's keys or encoding while
// `window` is shown; hidden, a window reads the table when shown again.
void FollowKeys(const TableDocument &document, QWidget *window, const std::function<void()> &changed);
