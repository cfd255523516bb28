#pragma once

#include <Qt>

// What a cell tells its view and editor beyond its text.
namespace CellRole {
enum : int {
    // int(table::Encoding): how typed text becomes the cell's bytes.
    Encoding = Qt::UserRole + 1,
    // bool: the text shown does not tell the cell's bytes, so an edit in
    // place would change bytes the user never touched.
    ReadOnly,
    // The number of multi-byte entries and control codes whose key begins
    // with the cell's byte.
    MultiByteEntries,
    // QString: characters the cell cannot hold, which its editor refuses as
    // they are typed, and (RefusalReason) what it tells the user then.
    RefusedCharacters,
    RefusalReason,
    // bool: the cell is a marker ("{/}" or "{*}"), shown in the markers' look.
    Marker,
    // bool: a marker read with a label, which it shows in place of its text.
    LabelledMarker,
    // The number of control codes whose key begins with the cell's byte.
    ControlCodes,
};
}
