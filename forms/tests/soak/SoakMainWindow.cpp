// The soak: the main window's steps and the delete-cells dialog.

#include "Soak.h"

namespace soak {

// ---- Steps in the main window

void Soak::typeInGrid()
{
    // The keys go to whichever widget has the focus, so the main window must be the active one
    // before anything is typed.
    if (!activate(&form()))
        return;
    QWidget *to = QApplication::focusWidget();
    QLineEdit *editor = m_f.editor();
    // An active main window is expected to keep the keyboard in the cell editor; anything else is
    // a failure in itself, whatever the text would have done.
    if (!editor || to != editor) {
        fault(QStringLiteral("the main window is active but the cell editor has no focus"));
        return;
    }
    const QString typed = randomText(6);
    // The cell is noted as two hexadecimal digits, the byte it stands for, taken from the state
    // before the step.
    m_doing += QStringLiteral(" \"%1\" at %2").arg(typed).arg(byteOf(m_before.current), 2, 16, QLatin1Char('0'));
    expectEditor(editor, typed, 0);
    typeText(typed);
}

void Soak::keyInGrid()
{
    if (!activate(&form()))
        return;
    QLineEdit *editor = m_f.editor();
    if (!editor || QApplication::focusWidget() != editor) {
        fault(QStringLiteral("the main window is active but the cell editor has no focus"));
        return;
    }
    // About three keys in ten erase, and expectEditor() works out their effect from the editor's
    // present text. The rest are moving keys.
    if (chance(0.3)) {
        const int key = chance(0.5) ? Qt::Key_Backspace : Qt::Key_Delete;
        m_doing += key == Qt::Key_Backspace ? QStringLiteral(" Backspace") : QStringLiteral(" Delete");
        expectEditor(editor, {}, key);
        sendKey(keyTarget(), key, Qt::NoModifier);
        return;
    }
    const auto &[key, modifiers] = MovingKeys[pick(std::size(MovingKeys))];
    m_doing += QLatin1Char(' ') + QKeySequence(key | modifiers).toString();
    // Where a moving key ends up is not worked out here, so the flag is raised and no new position
    // is entered in m_expected.
    m_positionFree = true;
    sendKey(keyTarget(), key, modifiers);
}

void Soak::clickCell()
{
    if (!activate(&form()))
        return;
    StringGrid &grid = m_f.grid();
    // Row 0 and column 0 are the labels, 1 to 16 the cells. A click in the top row may fall on any
    // column; below it the label column is drawn just now and then.
    const int row = chance(0.1) ? 0 : between(1, 16);
    const int col = row == 0 || chance(0.1) ? between(0, 16) : between(1, 16);
    const QRect rect = grid.visualRect(grid.model()->index(row, col));
    m_doing += QStringLiteral(" (%1, %2)").arg(col).arg(row);
    // Only what is on the screen can be clicked; the middle of a label in
    // the top row is clear of the column borders, which resize.
    if (!grid.viewport()->rect().contains(rect.center()) || rect.width() < 8)
        return;
    m_positionFree = true;
    click(grid.viewport(), rect.center());
    // A click on a label need not select what was clicked, so only clicks on real cells are held
    // to this.
    if (row > 0 && col > 0 && grid.currentIndex() != grid.model()->index(row, col))
        fault(QStringLiteral("a click did not select its cell"));
}

// Drags the right border of a column in the top row. Nothing is entered in m_expected: widths are
// not part of the captured state, so the step checks that resizing leaves everything else alone.
void Soak::resizeColumn()
{
    if (!activate(&form()))
        return;
    StringGrid &grid = m_f.grid();
    const int col = between(0, 16);
    const int right = grid.columnViewportPosition(col) + grid.columnWidth(col);
    const int y = grid.rowHeight(0) / 2;
    // The border moves by -15 to 30 pixels but stays at least 4 right of the column's start. For a
    // column at 100 and 10 wide, the border is at 110; a draw of -15 would give 95 and is held at
    // 104.
    const int to = std::max(grid.columnViewportPosition(col) + 4, right + between(-15, 30));
    m_doing += QStringLiteral(" column %1 to %2").arg(col).arg(to);
    // A border outside the viewport cannot be grasped with the mouse.
    if (right >= grid.viewport()->width())
        return;
    // The press must land on the border itself for the drag to resize; the move and the release
    // then share one target point.
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, QPoint(right, y));
    QTest::mouseMove(grid.viewport(), QPoint(to, y));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, QPoint(to, y));
}

void Soak::menuCommand()
{
    std::vector<int> weights;
    for (const Command &c : Commands)
        weights.push_back(c.weight);
    // The distribution gives an index into Commands, each in proportion to its weight: with
    // weights 1 and 3 the second comes up three times in four.
    const Command &command = Commands[std::discrete_distribution<std::size_t>(weights.begin(), weights.end())(m_random)];
    // A command whose key is Qt::Key_unknown has no shortcut to press and is run through its
    // action.
    this->command(command, command.key != Qt::Key_unknown && chance(0.5));
}

// Runs one command by its action or its key. The answers to any dialogs are laid out first, since
// a dialog may ask while the command is still running; predict() then uses the same answers.
void Soak::command(const Command &command, bool byKey)
{
    QAction *action = m_f.action(command.name);
    // Replaces the step's general name with the command's, also when another step calls this to
    // open its window.
    m_doing = QString::fromLatin1(command.name) + (byKey ? QStringLiteral(" by key") : QString());

    // The answers its dialogs will get, if it asks.
    const std::string_view name(command.name);
    // Empty stands for a cancelled dialog. Only Otw1 gets a name, and about one time in ten not
    // even that.
    m_openAnswer = name == "Otw1" && chance(0.9) ? randomOpenName() : QString();
    m_saveAnswer = chance(0.9) ? randomSaveName() : QString();
    m_fontAnswer.reset();
    if (chance(0.8)) {
        static const char *const families[] = {"Tahoma", "DejaVu Sans", "FreeSerif", "DejaVu Sans Mono"};
        m_fontAnswer = QFont(QString::fromLatin1(families[pick(std::size(families))]), between(5, 20));
    }
    // The fixture hands these out to the dialogs. Answers left over are cleared by run() after the
    // step, or a later dialog would get them.
    m_f.openAnswers = {m_openAnswer};
    m_f.saveAnswers = {m_saveAnswer};
    m_overwriteAnswer = chance(0.7);
    // Has to be looked up before the command runs, as saving creates the file. The test is on the
    // name table::TblFileName() makes of the answer, not on the answer itself.
    m_saveTargetExisted = !m_saveAnswer.isEmpty()
                          && QFileInfo::exists(QString::fromStdString(table::TblFileName(m_saveAnswer.toStdString())));
    m_f.overwriteAnswers = {m_overwriteAnswer};
    if (m_fontAnswer)
        m_f.fontAnswers = {*m_fontAnswer};

    // Read before the command, which may enable or disable its own action. Triggering a disabled
    // action does nothing in Qt, so nothing is predicted for it.
    bool fires = action->isEnabled();
    if (byKey) {
        // Mostly the user works in the main window; now and then a tool
        // window has the keyboard, which the main window's keys must not
        // reach.
        if ((chance(0.8) || !QApplication::activeWindow()) && !activate(&form()))
            return;
        QWidget *to = keyTarget();
        if (!to) {
            fault(QStringLiteral("no window is active"));
            return;
        }
        if (!inMainWindow(to)) {
            // The key went to another window, so the main window's command must not run and its
            // prediction is left out.
            fires = false;
            m_doing += QStringLiteral(" in ") + to->window()->objectName();
            // The key is the field's own there (select all, undo...).
            m_bookmarksFree = to->window() == &bookmarkEditor();
            // The game file window's own keys (undo, redo, save) act on its
            // file: what they did is read afresh, not foretold.
            if (to->window() == gameWindow())
                m_gameKnown = false;
        }
        sendKey(to, command.key, command.modifiers);
    } else {
        action->trigger();
    }
    // m_before still holds the state from before the command, so predicting afterwards loses
    // nothing.
    if (fires)
        predict(command.name);
}

// Enters in m_expected what a command should change. run() has made it a copy of m_before, so a
// branch names just the differences, and a command without a branch is expected to change nothing.
// Conditions are read from m_before.
void Soak::predict(const char *name)
{
    const std::string_view n(name);
    const QString &open = m_openAnswer;
    const QString &save = m_saveAnswer;
    if (n == "Nowy1") {
        clearTable();
        m_expected.table.bookmarks.clear();
        m_expected.table.otherLines.clear();
        m_expected.fileName.clear();
        m_expected.encoding = table::Encoding::Windows1250;
        m_expected.byteOrderMark = false;
    } else if (n == "Otw1") {
        m_doing += QStringLiteral(" ") + (open.isEmpty() ? QStringLiteral("(cancelled)") : QFileInfo(open).fileName());
        if (!open.isEmpty())
            expectOpen(open, true);
    } else if (n == "Zapisz1") {
        // A table without a file name is saved as if by Zapiszjako1. The call goes one level deep,
        // as that name has its own branch.
        if (m_before.fileName.isEmpty()) {
            predict("Zapiszjako1");
            return;
        }
        expectSaveTo(m_before.fileName, false);
    } else if (n == "Zapiszjako1") {
        m_doing += QStringLiteral(" ") + (save.isEmpty() ? QStringLiteral("(cancelled)") : save.mid(m_f.dir.path().size() + 1));
        if (save.isEmpty())
            return;
        m_expected.fileName = save;
        expectSaveTo(save, true);
    } else if (n == "Cofnij1") {
        // The cells return to the snapshot captured before the step, and Cofnij1 is then disabled:
        // there is one level of undo.
        m_expected.table.cells = m_before.undo;
        m_expected.undoEnabled = false;
        // Entries the tiles wrote together may come back with the cells.
        m_otherLinesFree = std::exchange(m_undoMayHoldEntries, false);
        m_expected.clearEnabled = true;
    } else if (n == "Wyczysc1") {
        clearTable();
        m_expected.undoEnabled = true;
        m_expected.clearEnabled = false;
    } else if (n == "Wstawcyfry1" || n == "WstawALFABET1" || n == "WstawalfabetM1" || n == "WstawASCI02551") {
        const std::uint8_t first = n == "Wstawcyfry1" ? 48 : n == "WstawALFABET1" ? 65 : n == "WstawalfabetM1" ? 97 : 0;
        const std::uint8_t count = n == "Wstawcyfry1" ? 9 : n == "WstawASCI02551" ? 200 : 25;
        const QModelIndex at = m_before.current;
        changeCells([&](table::Grid &g) { table::FillSequence(g, at.column(), at.row(), first, count); });
    } else if (n == "Zamieliczbnaznak1") {
        // The command works on the cell that was current before it, so the position comes from
        // m_before while the change goes into m_expected.
        const QModelIndex at = m_before.current;
        std::string &cell = m_expected.table.cells[std::size_t(byteOf(at))];
        // Three outcomes: a text replaces the cell, no text leaves it, and a TableError leaves it
        // too, since the throw comes before the assignment, but a message with TForm1's wording
        // must appear.
        try {
            if (const auto text = table::NumberToChar(cell))
                cell = *text;
        } catch (const table::TableError &error) {
            expectMessage(QMessageBox::Critical, QStringLiteral("Morvane"),
                          TForm1::errorText(error));
        }
    } else if (n == "LiczznakiDTE1") {
        // Counts the cells that are not empty; EntryWord() picks the word that goes with the
        // number, so the message is checked with its grammar.
        const int count = int(std::count_if(m_before.table.cells.begin(), m_before.table.cells.end(),
                                            [](const std::string &c) { return !c.empty(); }));
        const std::string_view word = table::EntryWord(count);
        expectMessage(QMessageBox::NoIcon, QStringLiteral("liczenie"),
                      QStringLiteral("Znaleziono %1").arg(count) + QString::fromUtf8(word.data(), qsizetype(word.size())));
    } else if (n == "O1") {
        expectMessage(QMessageBox::NoIcon, QStringLiteral("Powstał 28.VI.2004 rok"));
    } else if (n == "plus1" || n == "minus1") {
        // The level stays within 0 to 2. From 0, plus1 gives level 1 and 7 points; from 2 it
        // changes nothing. Going down to 0 changes the level but leaves the font's size as it was.
        const int level = std::clamp(m_before.zoom + (n == "plus1" ? 1 : -1), 0, 2);
        if (level != m_before.zoom && level > 0)
            m_expected.fontPoints = level == 1 ? 7 : 9;
        m_expected.zoom = level;
    } else if (n == "Czcionka1") {
        // Without an answer the dialog was cancelled and the font stays.
        if (m_fontAnswer) {
            m_expected.fontFamily = m_fontAnswer->family();
            m_expected.fontPoints = m_fontAnswer->pointSize();
        }
    } else if (n == "Zak1") {
        // The copy is taken only when the editor was hidden. Choosing Zak1 again while it is open
        // must not replace what Anuluj goes back to.
        if (!m_before.bookmarksShown)
            m_backup = m_before.table.bookmarks;
        m_expected.bookmarksShown = true;
    } else if (n == "Usu1") {
        m_expected.deleteShown = true;
    } else if (n == "Windows12501") {
        // Only the encoding changes; the cells are expected to stay as they are.
        m_expected.encoding = table::Encoding::Windows1250;
    } else if (n == "UTF81") {
        m_expected.encoding = table::Encoding::Utf8;
    } else if (n == "Wpisywielobajtowe1") {
        m_expected.entriesShown = true;
    } else if (n == "Wierszeniepokazane1") {
        m_expected.hiddenLinesShown = true;
    }
}

void Soak::dropFiles()
{
    QMimeData mime;
    QList<QUrl> urls;
    // The remote address, when there is one, comes first, so that the window must look past it for
    // a local file.
    if (chance(0.2))
        urls.append(QUrl(QStringLiteral("https://example.invalid/remote.tbl")));
    // One to three local files, or now and then zero to three, so a drop may hold nothing at all
    // or the remote address alone.
    for (int n = between(chance(0.1) ? 0 : 1, 3); n > 0; --n)
        urls.append(QUrl::fromLocalFile(randomOpenName()));
    mime.setUrls(urls);
    QString first;
    for (const QUrl &url : std::as_const(urls))
        if (url.isLocalFile()) {
            first = url.toLocalFile();
            break;
        }
    m_doing += QStringLiteral(" %1 files, first %2").arg(urls.size()).arg(QFileInfo(first).fileName());

    const QPoint at = form().rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form(), &enter);
    // The window should accept exactly when there is a local file. The test is true for the two
    // wrong cases: accepted with none, or refused with one.
    if (enter.isAccepted() == first.isEmpty()) {
        fault(QStringLiteral("the window %1 files to drop").arg(enter.isAccepted() ? "took no" : "refused"));
        return;
    }
    // Rightly refused: a real drag would bring no drop either, so none is sent.
    if (!enter.isAccepted())
        return;
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form(), &drop);
    // However many files are dropped, the first local one is expected to open and the others to be
    // ignored.
    expectOpen(first, false);
}

// ---- The delete-cells dialog

void Soak::deleteDialogStep()
{
    TForm2 &d = deleteDialog();
    if (!d.isVisible()) {
        command(commandNamed("Usu1"), chance(0.5));
        return;
    }
    if (!activate(&d))
        return;
    switch (between(0, 9)) {
    case 0: case 1: case 2: {
        // Besides plain counts there are signs, an empty field, leading zeros, and numbers such as
        // 0 and 99, to try the field's limits as well as the deletion.
        static const char *const counts[] = {"1", "2", "3", "5", "8", "15", "16", "0", "17", "99", "-3", "+4", "", "007"};
        const QString text = QString::fromLatin1(counts[pick(std::size(counts))]);
        m_doing += QStringLiteral(" count \"%1\"").arg(text);
        click(d.nr);   // into the field
        // The old number is selected so that the typed one replaces it. An empty text has no keys
        // to send, so Backspace removes the selection instead.
        d.nr->selectAll();
        if (text.isEmpty())
            sendKey(keyTarget(), Qt::Key_Backspace, Qt::NoModifier);
        else
            QTest::keyClicks(keyTarget(), text);
        return;
    }
    case 3: {
        QRadioButton *choice = chance(0.5) ? d.RCol : d.RRow;
        m_doing += QLatin1Char(' ') + choice->objectName();
        click(choice);
        return;
    }
    case 4: case 5: case 6: case 7: {
        // With the keyboard on Anuluj, Enter would not stand for Usuń, so the button is clicked
        // instead.
        const bool byEnter = chance(0.5) && QApplication::focusWidget() != d.Button2;
        m_doing += byEnter ? QStringLiteral(" Enter") : QStringLiteral(" Usuń");
        const bool alongRow = d.RCol->isChecked();
        // Kept from before the press, to tell afterwards whether Enter altered the number.
        const QString typed = d.nr->cleanText();
        if (byEnter)
            sendKey(keyTarget(), Qt::Key_Return, Qt::NoModifier);
        else
            click(d.Button1);
        // By Enter the number counts as typed; a click first takes the
        // keyboard from the field, which brings the number into its range.
        if (byEnter && d.nr->cleanText() != typed) {
            fault(QStringLiteral("Enter changed the count \"%1\" to \"%2\"").arg(typed, d.nr->cleanText()));
            return;
        }
        // Read after the press, because a click may have corrected the number on its way. A text
        // that is no number, such as an empty field, counts as 1.
        const int n = table::ParseInteger(d.nr->cleanText().toStdString()).value_or(1);
        m_doing += QStringLiteral(" %1 %2").arg(n).arg(alongRow ? "along" : "down");
        const QModelIndex at = m_before.current;
        // The run starts at the cell that was current before the step. deleteShown is left alone:
        // the dialog is expected to stay open after Usuń.
        changeCells([&](table::Grid &g) {
            table::DeleteRun(g, at.column(), at.row(), n,
                             alongRow ? table::RunDirection::AlongRow : table::RunDirection::DownColumn);
        });
        return;
    }
    case 8:
        m_doing += QStringLiteral(" Anuluj");
        click(d.Button2);
        m_expected.deleteShown = false;
        return;
    default:
        m_doing += QStringLiteral(" Esc");
        sendKey(keyTarget(), Qt::Key_Escape, Qt::NoModifier);
        m_expected.deleteShown = false;
        return;
    }
}

} // namespace soak
