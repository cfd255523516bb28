// The soak: the bookmark editor, the multi-byte entries and the hidden lines.

#include "Soak.h"

namespace soak {

// ---- The bookmark editor

void Soak::bookmarkStep()
{
    // While the editor is hidden the whole step goes into opening it through Zak1, by key about
    // half the time; the edits below need the window on the screen.
    TForm3 &b = bookmarkEditor();
    if (!b.isVisible()) {
        command(commandNamed("Zak1"), chance(0.5));
        return;
    }
    // activate() records its own fault when it fails, so a false answer just ends the step here.
    if (!activate(&b))
        return;
    // Kinds 0 to 6 type text and 7 to 12 press a key, both in their own methods; 13 to 19 are the
    // buttons and the closing of the window, handled below.
    const int kind = between(0, 19);
    if (kind < 7) {
        bookmarkType();
        return;
    }
    if (kind < 13) {
        bookmarkKey();
        return;
    }
    // A reference into m_expected, not a copy: the branches below do to this list what the real
    // editor should do to its own, and run() compares the two after the step.
    table::BookmarkList &list = m_expected.table.bookmarks;
    switch (kind) {
    case 13: case 14: {
        m_doing += QStringLiteral(" Dodaj");
        // Read before the click, because the click may move the current row and the prediction
        // depends on where it was.
        const int selected = b.Tablica->currentIndex().row();
        click(b.findChild<QPushButton *>(QStringLiteral("BitBtn1")));
        if (selected < 0 || selected >= int(list.size()) || !(list[std::size_t(selected)] == table::Bookmark{}))
            list.emplace_back();
        return;
    }
    case 15: case 16:
        m_doing += QStringLiteral(" Usuń");
        click(b.findChild<QPushButton *>(QStringLiteral("BitBtn4")));
        // Usuń takes the last bookmark whichever row is current. On an empty list nothing is
        // removed and an error message is expected instead.
        if (list.empty())
            expectMessage(QMessageBox::Critical, QStringLiteral("Morvane"), QStringLiteral("List index out of bounds (0)"));
        else
            list.pop_back();
        return;
    case 17:
        m_doing += QStringLiteral(" OK");
        click(b.findChild<QPushButton *>(QStringLiteral("BitBtn2")));
        // OK leaves the predicted list alone: the edits were entered in it as they were made.
        m_expected.bookmarksShown = false;
        return;
    case 18:
        m_doing += QStringLiteral(" Anuluj");
        click(b.findChild<QPushButton *>(QStringLiteral("BitBtn3")));
        // m_backup is the copy predict() took when Zak1 opened the hidden window, so Anuluj undoes
        // the edits made since then.
        list = m_backup;
        m_expected.bookmarksShown = false;
        return;
    default:
        m_doing += QStringLiteral(" closed");
        // Closing the window is expected to keep the edits, as OK does: the list is not put back
        // from m_backup here.
        b.close();
        m_expected.bookmarksShown = false;
        return;
    }
}

// Types one to five random characters into the current cell. The expectation is given to
// expectEditor() before the first key goes out, while the editor still holds its old text.
void Soak::bookmarkType()
{
    ValueListEditor &view = *bookmarkEditor().Tablica;
    // Into the list: the user clicks its current cell.
    const QModelIndex current = view.currentIndex();
    // The click needs the cell inside the viewport; without the scrolling, visualRect() could give
    // a point outside it.
    view.scrollTo(current);
    click(view.viewport(), view.visualRect(current).center());
    QLineEdit *editor = view.cellEditor();
    if (!editor || QApplication::focusWidget() != editor) {
        fault(QStringLiteral("a click into the bookmark list left its editor without the keyboard"));
        return;
    }
    // Column 0 is the address, where randomText() must leave out ")" because the editor refuses
    // it; the other column takes any character randomChar() gives.
    const QString typed = randomText(5, current.column() == 0);
    m_doing += QStringLiteral(" type \"%1\" at (%2, %3)").arg(typed).arg(current.row()).arg(current.column());
    expectEditor(editor, typed, 0);
    typeText(typed);
}

// Sends one key to whatever has the keyboard in the editor. What the key should do is worked out
// from the row and the list as they stand before it is sent, since afterwards both may have
// changed.
void Soak::bookmarkKey()
{
    ValueListEditor &view = *bookmarkEditor().Tablica;
    QWidget *to = keyTarget();
    if (!to)
        return;
    const QModelIndex current = view.currentIndex();
    const int row = current.row();
    table::BookmarkList &list = m_expected.table.bookmarks;
    // The list's own keys count only while its cell editor has the keyboard. Elsewhere the same
    // key belongs to another widget, and its effect on the bookmarks is not foretold.
    const bool inList = to == view.cellEditor();
    // True when the current row is a bookmark with an address. Down on the last row and Insert add
    // a bookmark just in that case, so blank rows do not pile up.
    const bool addressed = row >= 0 && row < int(list.size()) && !list[std::size_t(row)].address.empty();

    switch (between(0, 9)) {
    case 0: case 1: case 2: {
        // A plain Down drawn from the moving keys is handed on to case 3, because it may add a
        // row; the others are expected to leave the bookmarks as they are.
        const auto &[key, modifiers] = MovingKeys[pick(std::size(MovingKeys))];
        if (key != Qt::Key_Down || modifiers != Qt::NoModifier) {
            m_doing += QLatin1Char(' ') + QKeySequence(key | modifiers).toString();
            if (!inList)
                m_bookmarksFree = true;   // a button's own keys
            sendKey(to, key, modifiers);
            return;
        }
        [[fallthrough]];
    }
    case 3:
        m_doing += QStringLiteral(" Down");
        // With three rows, Down on row 2 makes a fourth, blank bookmark if row 2 has an address.
        // On row 1, or with the address empty, the list stays at three.
        if (inList && addressed && row == view.model()->rowCount() - 1)
            list.emplace_back();
        m_bookmarksFree = !inList;
        sendKey(to, Qt::Key_Down, Qt::NoModifier);
        return;
    case 4:
        m_doing += QStringLiteral(" Insert");
        // The blank bookmark goes in before the current one: Insert on row 1 of three moves the
        // old rows 1 and 2 to 2 and 3.
        if (inList && addressed)
            list.insert(list.begin() + row, table::Bookmark{});
        m_bookmarksFree = !inList;
        sendKey(to, Qt::Key_Insert, Qt::NoModifier);
        return;
    case 5:
        m_doing += QStringLiteral(" Ctrl+Delete");
        // Unlike Insert, this needs no address: a blank row is deleted too. A row beyond the
        // list's end has no bookmark to take away.
        if (inList && row < int(list.size()))
            list.erase(list.begin() + row);
        m_bookmarksFree = !inList;
        sendKey(to, Qt::Key_Delete, Qt::ControlModifier);
        return;
    case 6: {
        m_doing += QStringLiteral(" Backspace");
        if (inList)
            expectEditor(view.cellEditor(), {}, Qt::Key_Backspace);
        else
            m_bookmarksFree = true;
        sendKey(to, Qt::Key_Backspace, Qt::NoModifier);
        return;
    }
    case 7:
        // Enter: the window's default button, OK, unless a button has the
        // keyboard (then it is that button's).
        m_doing += QStringLiteral(" Enter");
        if (!inList)
            return;   // a button's: that button's click
        sendKey(to, Qt::Key_Return, Qt::NoModifier);
        m_expected.bookmarksShown = false;
        return;
    default: {
        // Esc takes back the edit of the current row, or with none to take
        // back cancels the window: either is checked after the step.
        m_doing += QStringLiteral(" Esc");
        sendKey(to, Qt::Key_Escape, Qt::NoModifier);
        // The events must be handled before the visibility is read, as it decides which of the two
        // meanings Esc had.
        settle();
        if (!bookmarkEditor().isVisible()) {
            list = m_backup;
            m_expected.bookmarksShown = false;
        } else if (inList && row < int(list.size())) {
            m_doing += QStringLiteral(" (took back row %1)").arg(row);
            // What the row goes back to is not foretold but read from the window's own list, so
            // for this row the comparison proves nothing; the other rows are still held to the
            // prediction.
            list[std::size_t(row)] = bookmarkEditor().bookmarks()->list().list().at(std::size_t(row));
        }
        return;
    }
    }
}

// ---- The multi-byte entries and the hidden lines

void Soak::entriesStep()
{
    // The window may not have been made yet, hence the test for null before its visibility is
    // asked.
    if (TForm5 *h = hiddenLines(); h && h->isVisible() && chance(0.2)) {
        m_doing += QStringLiteral(" hidden lines closed");
        h->close();
        m_expected.hiddenLinesShown = false;
        return;
    }
    TForm4 *e = entriesEditor();
    if (!e || !e->isVisible()) {
        // One of the two windows is opened here, mostly the entries editor, and through the action
        // rather than its key. The edits wait for a later step.
        command(commandNamed(chance(0.8) ? "Wpisywielobajtowe1" : "Wierszeniepokazane1"), false);
        return;
    }
    if (!activate(e))
        return;
    const auto button = [e](const char *name) { return e->findChild<QPushButton *>(QString::fromLatin1(name)); };
    QAbstractItemView &list = *e->Lista;
    switch (between(0, 9)) {
    case 0: case 1:
        m_doing += QStringLiteral(" Dodaj");
        // No expectation changes for Dodaj, nor for Usuń below: they work on the editor's own
        // list, and the table must stay as it was.
        click(button("BitBtn1"));
        return;
    case 2: {
        m_doing += QStringLiteral(" Usuń");
        click(button("BitBtn4"));
        return;
    }
    case 3: case 4: {
        // Into the current row's key or text, an edit begun by a double
        // click; what is typed stays in the editor's own list until OK.
        // Typed into the list without an edit, it is a search.
        const QModelIndex current = list.currentIndex();
        if (!current.isValid())
            return;
        // Keys are typed in hexadecimal without leading zeros, so they have one to four digits: 10
        // gives "a" and 6699 gives "1a2b".
        const QString typed = current.column() == MultiByteModel::KeyColumn
                                  ? QString::number(between(0, 0xFFFF), 16)
                                  : randomText(4);
        const bool edit = chance(0.8);
        m_doing += QStringLiteral(" %1 \"%2\" at (%3, %4)")
                       .arg(edit ? QStringLiteral("type") : QStringLiteral("search"), typed)
                       .arg(current.row())
                       .arg(current.column());
        if (edit)
            QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(current).center());
        else
            click(list.viewport(), list.visualRect(current).center());
        typeText(typed);
        // Half the time the text is followed by Tab or Down; otherwise an edit may still be open
        // when the next step begins.
        if (chance(0.5))
            sendKey(keyTarget(), chance(0.5) ? Qt::Key_Tab : Qt::Key_Down, Qt::NoModifier);
        return;
    }
    case 5:
        m_doing += QStringLiteral(" filter");
        click(e->Filtr1);
        return;
    case 6: {
        const auto &[key, modifiers] = MovingKeys[pick(std::size(MovingKeys))];
        m_doing += QLatin1Char(' ') + QKeySequence(key | modifiers).toString();
        sendKey(keyTarget(), key, modifiers);
        return;
    }
    case 7:
        // OK: the list's changes are written into the other lines; the
        // save's round trip and the models check what became of them.
        m_doing += QStringLiteral(" OK");
        click(button("BitBtn2"));
        // No prediction of the other lines is made for this step. run() clears the flag before the
        // next one.
        m_otherLinesFree = true;
        m_expected.entriesShown = false;
        return;
    case 8:
        m_doing += QStringLiteral(" Anuluj");
        click(button("BitBtn3"));
        m_expected.entriesShown = false;
        return;
    default:
        m_doing += QStringLiteral(" Esc");
        sendKey(keyTarget(), Qt::Key_Escape, Qt::NoModifier);
        // Esc may end an edit in the list first; either way nothing is
        // written into the table.
        m_expected.entriesShown = e->isVisible();
        return;
    }
}

// Called by run() after each step. The stored pointer tells whether a window has been fitted out
// already, so the work is done once for it, and again should another window take its place.
void Soak::watchNewModels()
{
    // The tool windows made on first use get their models watched too.
    using Mode = QAbstractItemModelTester::FailureReportingMode;
    if (TForm4 *e = entriesEditor(); e && m_watchedEntries != e) {
        m_watchedEntries = e;
        // In QtTest mode a model's broken rule becomes a failure of the running test, which run()
        // notices through currentTestFailed().
        m_testers.push_back(std::make_unique<QAbstractItemModelTester>(e->Lista->model(), Mode::QtTest));
    }
    // The tools ask for files through their own seams.
    if (TForm6 *p = preview(); p && m_watchedPreview != p) {
        m_watchedPreview = p;
        p->askFileName = [this] { return chance(0.2) ? QString() : randomOpenName(); };
    }
    if (TForm7 *r = relativeSearch(); r && m_watchedSearch != r) {
        m_watchedSearch = r;
        r->askFileName = [this] { return chance(0.2) ? QString() : randomOpenName(); };
        r->askOverwrite = [this](const QString &) {
            const QMessageBox::StandardButton answers[] = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
            return answers[pick(3)];
        };
    }
    if (TForm9 *g = gameWindow(); g && m_watchedGame != g) {
        m_watchedGame = g;
        g->askFileName = [this] { return chance(0.1) ? QString() : randomGameName(); };
        g->askSaveChanges = [this](const QString &) {
            const QMessageBox::StandardButton answers[] = {QMessageBox::Save, QMessageBox::Discard, QMessageBox::Cancel};
            return answers[pick(3)];
        };
        g->askReload = [this](const QString &) { return chance(0.5); };
        // Always an empty name, so the game window is never given a new file to save to.
        g->askSaveName = [] { return QString(); };
    }
    if (TForm10 *t = tilesWindow(); t && m_watchedTiles != t) {
        m_watchedTiles = t;
        // About one answer in ten is empty, as from a cancelled dialog; the rest are split evenly
        // between game files and tables.
        t->askFileName = [this] { return chance(0.1) ? QString() : chance(0.5) ? randomGameName() : randomOpenName(); };
        // The settings go under the fixture's directory, next to the other files of the run.
        t->settingsFile = m_f.path(QStringLiteral("kafelki.ini"));
    }
    if (TForm5 *h = hiddenLines(); h && m_watchedHiddenLines != h) {
        m_watchedHiddenLines = h;
        m_testers.push_back(std::make_unique<QAbstractItemModelTester>(h->Lista->model(), Mode::QtTest));
    }
}

} // namespace soak
