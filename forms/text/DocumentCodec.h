#pragma once

#include "Codec.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <tuple>

class QWidget;
class TableDocument;

// The table's keys as a codec whose texts are UTF-8, as the windows show
// text: made again only when the cells, the other lines or the encoding
// changed since it was made.
class DocumentCodec
{
public:
    const table::Codec &codec() const { return m_codec; }
    // Makes the codec again where the document's keys changed.
    void update(const TableDocument &document);

private:
    table::Codec m_codec;
    std::optional<std::tuple<std::uint64_t, std::uint64_t, int>> m_madeFrom;
};

// Calls `changed` at each change of the table's keys or encoding while
// `window` is shown; hidden, a window reads the table when shown again.
void FollowKeys(const TableDocument &document, QWidget *window, const std::function<void()> &changed);
