// The soak: its predictions, and the checks of each step against them.

#include "Soak.h"

namespace soak {

// ---- Predictions

void Soak::changeCells(const std::function<void(table::Grid &)> &change)
{
    // The change runs on a scratch grid with labels and the expected cells in it, so a prediction
    // can use the core's own functions. Only the cells come back; a command that also sets the
    // undo snapshot has to predict that itself.
    table::Grid grid;
    fill(grid, m_expected.table.cells);
    change(grid);
    m_expected.table.cells = cellsOf(grid);
}

// The snapshot has to be taken first: the other way round, undo would hold the emptied cells.
void Soak::clearTable()
{
    m_expected.undo = m_expected.table.cells;
    m_expected.table.cells = {};
}

// The prediction loads the file a second time, into a grid of its own, and takes over what the
// loader made of it. A refused file changes nothing, a failed load keeps what was read until then,
// and a full load also sets the title.
void Soak::expectOpen(const QString &name, bool fromMenu)
{
    // What is no regular file is refused before anything changes.
    try {
        table::CheckTableFile(encodeName(name));
    } catch (const table::TableError &error) {
        expectMessage(QMessageBox::Critical, QStringLiteral("Morvane"), TForm1::errorText(error), name);
        return;
    }
    // Done before the load, so the cells shown until now are expected in the undo snapshot even if
    // the load then fails.
    clearTable();
    m_expected.table.bookmarks.clear();
    m_expected.table.otherLines.clear();
    m_expected.fileName = name;
    table::Grid grid;
    fill(grid, m_expected.table.cells);
    table::FileLayout layout;
    // Runs when the function is left, after a full load and a failed one alike, so the encoding
    // and the mark follow whatever the layout held by then. It must stay below the layout it
    // reads, which is destroyed after it.
    const auto read = qScopeGuard([&] {
        m_expected.byteOrderMark = layout.byteOrderMark;
        m_expected.encoding = layout.encoding();
    });
    try {
        // Declared ahead of the guard that reads it: when the load throws, the guard runs while
        // the rows still exist, and before the handler below.
        table::BookmarkRows rows;
        // What was read before a failure is the table's too.
        const auto kept = qScopeGuard([&] { m_expected.table.bookmarks = rows.list(); });
        // The other lines go straight into the expected state, so those added before a throw stay
        // there without a guard.
        table::LoadTable(encodeName(name), grid, m_expected.table.otherLines, rows, &layout);
        // Reached only when nothing was thrown: after a failed load the old title stays, although
        // the file name is cleared.
        m_expected.title = titleOf(name);
        if (fromMenu)
            m_expected.clearEnabled = true;
        // No entry at all and a NUL byte: a notice that this is no table.
        const auto nul = [](std::string_view text) { return text.find('\0') != std::string_view::npos; };
        // The bookmarks are searched in the rows, because the expected list gets them only when
        // this block is left.
        bool anyNul = nul(m_expected.table.otherLines);
        for (const table::BookmarkView &b : rows)
            anyNul = anyNul || nul(b.address) || nul(b.content);
        if (cellsOf(grid) == table::Snapshot{} && table::MultiByteEntries(m_expected.table.otherLines).empty()
            && anyNul)
            expectMessage(QMessageBox::Information, QStringLiteral("Morvane"));
    } catch (const table::TableError &error) {
        // A table that did not load is not the one a plain save may write.
        m_expected.fileName.clear();
        expectMessage(QMessageBox::Critical, QStringLiteral("Morvane"), TForm1::errorText(error), name);
    }
    // After both outcomes: a load that failed halfway leaves the cells it had filled.
    m_expected.table.cells = cellsOf(grid);
}

void Soak::expectSaveTo(const QString &name, bool asked)
{
    // The name on disk can differ from the one chosen. The folder, the list of written files and
    // the error's detail go by this one, the title by the chosen one.
    const QString written = QString::fromStdString(table::TblFileName(name.toStdString()));
    if (asked && m_saveTargetExisted && !m_overwriteAnswer) {
        // The user keeps the file: nothing is saved, nothing changes.
        m_expected.fileName = m_before.fileName;
        // No file is added to those the step must have written, and no message is expected.
        return;
    }
    // Success is predicted from the folder alone. A name without a folder counts as in the current
    // directory.
    if (QFileInfo(written).dir().exists()) {
        if (asked)
            m_expected.title = titleOf(name);
        m_written.append(written);
        if (!m_tables.contains(written))
            m_tables.append(written);
    } else {
        // A save that failed keeps the name the table had.
        m_expected.fileName = m_before.fileName;
        // The empty text accepts any wording, since the reason comes from the failed write; only
        // the caption, icon and file are held to.
        expectMessage(QMessageBox::Critical, QStringLiteral("Morvane"), {}, written);
    }
}

// Works out the editor's text after one input and stores its bytes in the expected cell or
// bookmark. It reads the editor as it stands, so it has to run before the key is sent. A key of 0
// means plain typing.
void Soak::expectEditor(const QLineEdit *editor, const QString &typed, int key)
{
    // What the editor's keys make of the text, at its cursor or over its
    // selection; control characters (the C1 controls) cannot be typed.
    QString text = editor->text();
    if (editor->isReadOnly())
        return;
    QString insert;
    for (const QChar c : typed)
        if (c.isPrint() || c.category() == QChar::Other_Format)
            insert += c;
    // A selection is replaced as a whole, so Backspace and Delete take just the selection when
    // there is one.
    int from = editor->hasSelectedText() ? editor->selectionStart() : editor->cursorPosition();
    int length = editor->hasSelectedText() ? int(editor->selectedText().size()) : 0;
    // With "ABC" and the cursor at 2, Backspace gives from 1 and length 1, leaving "AC"; Delete
    // keeps from at 2 and leaves "AB". At the text's start or end the length stays 0 and nothing
    // is removed.
    if (key == Qt::Key_Backspace && length == 0 && from > 0) {
        --from;
        length = 1;
    } else if (key == Qt::Key_Delete && length == 0 && from < text.size()) {
        length = 1;
    }
    // Without this return, the replacement below would cut the selected text for input that the
    // editor ignores.
    if (key == 0 && insert.isEmpty())
        return;   // nothing typed: a selection stays
    text.replace(from, length, insert);
    // A result beyond the editor's limit is predicted as no change at all.
    if (text.size() > editor->maxLength())
        return;
    const auto bytes = TextCodec::toBytes(text, m_before.encoding);
    if (!bytes) {
        fault(QStringLiteral("typed text with no bytes"));
        return;
    }
    if (editor->window() == &form()) {
        // The cell is the one current before the step. Row 5, column 2 gives (5 - 1) * 16 + 2 - 1
        // = 65, the cell of byte 0x41.
        std::string &cell = m_expected.table.cells[std::size_t(byteOf(m_before.current))];
        if (TextCodec::isEditable(cell, m_before.encoding))
            cell = *bytes;
        return;
    }
    // The bookmark list: its blank row joins the list once typed into.
    const QModelIndex at = bookmarkEditor().Tablica->currentIndex();
    table::BookmarkList &list = m_expected.table.bookmarks;
    // An empty list still shows one row, so the current row has no bookmark behind it. One is
    // added before the list is indexed, but only if there is text to keep.
    if (list.empty()) {
        if (bytes->empty())
            return;
        list.emplace_back();
    }
    table::Bookmark &row = list[std::size_t(at.row())];
    std::string &field = at.column() == 0 ? row.address : row.content;
    if (TextCodec::isEditable(field, m_before.encoding))
        field = *bytes;
}

// The order of calls matters: the boxes shown are compared with these one by one.
void Soak::expectMessage(QMessageBox::Icon icon, const QString &caption, const QString &text, const QString &detail)
{
    m_messages.push_back({icon, caption, text, detail});
}

// ---- Checks

bool Soak::fault(const QString &what)
{
    // Only the first fault is printed, as later ones may merely follow from it. The result is
    // always false, so a caller can return it directly.
    if (!m_failed)
        std::printf("soak: FAULT at step %lld (%s): %s\n", m_step, qPrintable(m_doing), qPrintable(what));
    m_failed = true;
    return false;
}

// Holds the captured state against the prediction and reports the first difference. The flags
// ending in "Free" leave out what the step could not predict. The read-out and the boxes come
// last, once the rest agrees.
void Soak::compare(const State &actual)
{
    const State &e = m_expected;
    for (int byte = 0; byte < 256 && !m_cellsFree; ++byte)
        if (actual.table.cells[std::size_t(byte)] != e.table.cells[std::size_t(byte)]) {
            // Both texts go in with one call of arg(), so a "%3" inside a cell's text is not taken
            // for a place to fill.
            fault(QStringLiteral("cell %1 holds \"%2\", expected \"%3\"")
                      .arg(byte, 2, 16, QLatin1Char('0'))
                      .arg(shown(actual.table.cells[std::size_t(byte)]), shown(e.table.cells[std::size_t(byte)])));
            return;
        }
    if (!m_cellsFree && actual.undo != e.undo)
        fault(QStringLiteral("the undo snapshot is not the one expected"));
    else if (!m_otherLinesFree && actual.table.otherLines != e.table.otherLines)
        fault(QStringLiteral("other lines: \"%1\", expected \"%2\"")
                  .arg(shown(actual.table.otherLines), shown(e.table.otherLines)));
    else if (!m_bookmarksFree && actual.table.bookmarks != e.table.bookmarks)
        fault(QStringLiteral("%1 bookmarks, expected %2 (or one differs)")
                  .arg(actual.table.bookmarks.size())
                  .arg(e.table.bookmarks.size()));
    else if (actual.fileName != e.fileName)
        fault(QStringLiteral("file name \"%1\", expected \"%2\"").arg(actual.fileName, e.fileName));
    else if (actual.title != e.title)
        fault(QStringLiteral("title \"%1\", expected \"%2\"").arg(actual.title, e.title));
    else if (!m_cellsFree && (actual.undoEnabled != e.undoEnabled || actual.clearEnabled != e.clearEnabled))
        fault(QStringLiteral("Cofnij %1, Wyczyść %2; expected %3, %4")
                  .arg(actual.undoEnabled).arg(actual.clearEnabled).arg(e.undoEnabled).arg(e.clearEnabled));
    else if (actual.zoom != e.zoom)
        fault(QStringLiteral("zoom %1, expected %2").arg(actual.zoom).arg(e.zoom));
    else if (actual.fontFamily != e.fontFamily || actual.fontPoints != e.fontPoints)
        fault(QStringLiteral("font %1 %2, expected %3 %4")
                  .arg(actual.fontFamily).arg(actual.fontPoints).arg(e.fontFamily).arg(e.fontPoints));
    else if (actual.encoding != e.encoding || actual.byteOrderMark != e.byteOrderMark)
        fault(QStringLiteral("encoding %1, mark %2; expected %3, %4")
                  .arg(int(actual.encoding)).arg(actual.byteOrderMark).arg(int(e.encoding)).arg(e.byteOrderMark));
    else if (actual.entriesShown != e.entriesShown || actual.hiddenLinesShown != e.hiddenLinesShown)
        fault(QStringLiteral("entries shown %1, hidden lines shown %2; expected %3, %4")
                  .arg(actual.entriesShown).arg(actual.hiddenLinesShown).arg(e.entriesShown).arg(e.hiddenLinesShown));
    else if (actual.bookmarksShown != e.bookmarksShown || actual.deleteShown != e.deleteShown)
        fault(QStringLiteral("bookmarks shown %1, delete shown %2; expected %3, %4")
                  .arg(actual.bookmarksShown).arg(actual.deleteShown).arg(e.bookmarksShown).arg(e.deleteShown));
    else if (!m_positionFree && actual.current != m_before.current)
        fault(QStringLiteral("the current cell moved"));
    // Also stops here if a prediction already reported a fault before the comparison.
    if (m_failed)
        return;

    // The read-out shows the cell as it was when last selected, in the
    // table's encoding of now.
    if (actual.current != m_before.current && !m_tilesGlyphStep) {
        // The bytes are taken only when the selection moves. Editing the current cell therefore
        // leaves the expected read-out as it was, while a change of encoding shows the same bytes
        // anew.
        m_selectedBytes = table::PositionText(form().grid(), actual.current.column(), actual.current.row());
        m_readOutUnknown = false;
    }
    const QString position = readOut(m_selectedBytes, actual.encoding);
    if (!m_readOutUnknown && actual.position != position)
        fault(QStringLiteral("read-out \"%1\", expected \"%2\"").arg(actual.position.left(80), position.left(80)));

    // Exactly the boxes expected, in order.
    if (m_f.messages.size() != m_messages.size()) {
        // With different counts the boxes cannot be paired by index, so all those shown are listed
        // instead.
        QString shownBoxes;
        for (const ShownMessage &m : m_f.messages)
            shownBoxes += QStringLiteral(" [%1: %2 / %3]").arg(m.caption, m.text, m.detail);
        fault(QStringLiteral("%1 boxes shown, expected %2:%3").arg(m_f.messages.size()).arg(m_messages.size()).arg(shownBoxes));
        return;
    }
    for (std::size_t i = 0; i < m_messages.size(); ++i) {
        const ShownMessage &m = m_f.messages[i];
        const ExpectedMessage &x = m_messages[i];
        if (m.icon != x.icon || m.caption != x.caption || (!x.text.isEmpty() && m.text != x.text)
            || (!x.detail.isEmpty() && m.detail != x.detail))
            fault(QStringLiteral("box [%1: %2 / %3], expected [%4: %5 / %6]")
                      .arg(m.caption, m.text, m.detail, x.caption, x.text, x.detail));
    }
}

// These checks need no prediction: they compare the windows with the core's data and with each
// other, so they must hold whatever the step did.
void Soak::checkInvariants()
{
    TForm1 &f = form();
    StringGrid &grid = m_f.grid();
    const QAbstractItemModel &model = *grid.model();
    const table::Grid &core = f.grid();

    // The labels, in the core and as shown; the model shows the core.
    if (!core.Cells(0, 0).empty())
        fault(QStringLiteral("the corner cell holds text"));
    // Row 0 and column 0 hold the labels, so index 1 carries the digit 0 and index 16 the digit
    // 15.
    for (int i = 1; i <= 16; ++i) {
        const std::string digit = table::HexDigitText(std::uint8_t(i - 1));
        if (core.Cells(i, 0) != digit || core.Cells(0, i) != digit)
            fault(QStringLiteral("label %1 changed").arg(i));
    }
    // A marker read with a label shows the label.
    const auto shownText = [&core](int col, int row) {
        // The data cell test comes first because a label has no byte to look a marker line up by.
        // A marker with no label, or an empty one, shows its own text.
        const std::string &text = core.Cells(col, row);
        if (table::Grid::isDataCell(col, row) && (text == "{/}" || text == "{*}"))
            if (const auto label = table::MarkerLabel(core.markerLine(table::Grid::byteOf(col, row)));
                label && !label->empty())
                return std::string(*label);
        return text;
    };
    // The model takes the row first, the core the column first.
    for (int row = 0; row < 17 && !m_failed; ++row)
        for (int col = 0; col < 17 && !m_failed; ++col)
            if (model.index(row, col).data().toString() != TextCodec::toDisplay(shownText(col, row), f.encoding()))
                fault(QStringLiteral("the model shows another text than the core in (%1, %2)").arg(col).arg(row));

    // The remembered cell is the selected one, and the editor is open on it.
    const QModelIndex current = grid.currentIndex();
    // An invalid index has row and column -1 and is caught here too. The checks below need a real
    // cell, so the function ends.
    if (current.row() < 1 || current.column() < 1)
        return static_cast<void>(fault(QStringLiteral("the current cell is no data cell")));
    if (f.CurCol != current.column() || f.CurRow != current.row())
        fault(QStringLiteral("CurCol, CurRow %1, %2 but the grid's current cell is %3, %4")
                  .arg(f.CurCol).arg(f.CurRow).arg(current.column()).arg(current.row()));
    if (f.ConvertMode != 0)
        fault(QStringLiteral("ConvertMode stayed on"));
    QLineEdit *editor = m_f.editor();
    if (!editor)
        return static_cast<void>(fault(QStringLiteral("no editor open on the current cell")));
    // The editor edits the cell's own text: a marker read with a label
    // shows the label in the grid but "{/}" or "{*}" in the editor.
    const QString text = current.data(Qt::EditRole).toString();
    // A text longer than the editor's limit cannot appear there in full, so it is not compared.
    if (text.size() <= editor->maxLength() && editor->text() != text)
        fault(QStringLiteral("the editor shows \"%1\", the cell holds \"%2\"").arg(editor->text().left(60), text.left(60)));
    if (QApplication::activeWindow() == &f && QApplication::focusWidget() != editor)
        fault(QStringLiteral("the main window is active but its editor has no keyboard"));

    // The bookmark list as its editor shows it.
    const QAbstractItemModel &rows = *bookmarkEditor().Tablica->model();
    const table::BookmarkList &list = bookmarkEditor().bookmarks()->list().list();
    // No bookmarks must show as one blank row, three as three.
    if (rows.rowCount() != std::max<int>(1, int(list.size())))
        return static_cast<void>(fault(QStringLiteral("the list shows %1 rows for %2 bookmarks").arg(rows.rowCount()).arg(list.size())));
    // Only the first 300 rows are compared by text, which bounds the work after each step; the
    // count above covers the whole list. The blank row of an empty list is not compared.
    for (std::size_t r = 0; r < std::min<std::size_t>(list.size(), 300) && !m_failed; ++r)
        if (rows.index(int(r), 0).data().toString() != TextCodec::toDisplay(list[r].address, f.encoding())
            || rows.index(int(r), 1).data().toString() != TextCodec::toDisplay(list[r].content, f.encoding()))
            fault(QStringLiteral("the list shows row %1 otherwise than it holds it").arg(r));
}

} // namespace soak
