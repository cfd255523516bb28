// The main window's commands: the menu's handlers, the file's open and save,
// and the windows the commands open.
#include "windows/Unit1.h"

#include "model/Editing.h"
#include "text/FileNames.h"
#include "widgets/StringGrid.h"
#include "io/TableFile.h"
#include "widgets/ViewSizes.h"
#include "windows/Unit2.h"
#include "windows/Unit3.h"
#include "windows/Unit4.h"
#include "windows/Unit5.h"
#include "windows/Unit6.h"
#include "windows/Unit7.h"
#include "windows/Unit8.h"
#include "windows/Unit11.h"
#include "windows/Unit9.h"
#include "windows/Unit10.h"
#include "tools/GameFile.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QScopeGuard>

#include <algorithm>
#include <utility>

namespace {

// Gives the paths of the local files in a drag, in their order. Links to anything else are
// skipped, and null data gives an empty list, so callers need only test for emptiness.
QStringList localFiles(const QMimeData *mime)
{
    QStringList names;
    if (mime && mime->hasUrls())
        for (const QUrl &url : mime->urls())
            if (url.isLocalFile())
                names.append(url.toLocalFile());
    return names;
}

// The window kept in `window`, made from `args` the first time it is asked
// for; later asks find the same one.
template <class Window, class... Args>
Window *made(QObjectCleanupHandler &windows, Window *&window, Args &&...args)
{
    // `window` is a reference to the caller's pointer, so the new window is remembered there. The
    // arguments count only on the first call: callbacks passed later are ignored, and must
    // therefore read current state when they run.
    if (!window)
        windows.add(window = new Window(std::forward<Args>(args)...));
    return window;
}

} // namespace

// ---- File commands

void TForm1::Nowy1Click()
{
    doc().newTable();
}

void TForm1::Otw1Click()
{
    const QString name = askOpenFileName();
    if (name.isEmpty())
        return;
    open(name);
    Wyczysc1->setEnabled(true);
    noticeWhenNotATable();
}

void TForm1::WMDropFiles(const QStringList &names)
{
    if (names.isEmpty())
        return;
    // Only the first of several dropped files is opened, since the main window holds one table.
    open(names.constFirst());
    noticeWhenNotATable();
}

void TForm1::open(const QString &name)
{
    // What is not a file is refused before the table is touched; a file
    // that failed to load leaves no name, so that the next save asks for one.
    doc().open(encodeName(name));
}

void TForm1::noticeWhenNotATable()
{
    // A file opened by mistake (a program, an image) opens as an empty grid
    // and many hidden lines, which looks like a table that lost its
    // entries. NUL is a byte no text file holds: with no entry at all, it
    // tells such a file. Only a word: its lines are kept, and a save
    // writes them back.
    if (table::CountEntries(grid()) > 0 || doc().multiByteEntries().size() > 0)
        return;
    const auto holdsNul = [](std::string_view text) { return text.find('\0') != std::string_view::npos; };
    const table::BookmarkRows &bookmarks = doc().bookmarks();
    // The bytes may have ended up among the bookmarks as well as the other lines, so both are
    // searched before the notice is given.
    if (!holdsNul(OtherLines()) && std::ranges::none_of(bookmarks, [&](const table::BookmarkView &b) {
            return holdsNul(b.address) || holdsNul(b.content);
        }))
        return;
    noticeAfterCommand(QStringLiteral("Ten plik nie wygląda na tablicę znaków: nic w nim nie zostało odczytane "
                                      "jako wpis, a zawiera bajty, których nie ma w plikach tekstowych (NUL)."),
                       QStringLiteral("Jego wiersze są zachowane bez zmian i zapis odda je takie, jakie były."));
}

void TForm1::Zapisz1Click()
{
    // A table without a name has nowhere to be saved yet, so the command turns into "save as",
    // including its overwrite question.
    if (doc().FileName().empty()) {
        Zapiszjako1Click();
        return;
    }
    doc().save();
}

void TForm1::Zapiszjako1Click()
{
    const QString name = askSaveFileName();
    if (name.isEmpty())
        return;
    // The name is first put through TblFileName, so that the question about overwriting concerns
    // that name and not the one typed.
    const QString written = decodeName(table::TblFileName(encodeName(name)));
    if (QFileInfo::exists(written) && !askOverwrite(written))
        return;
    doc().saveAs(encodeName(name));
}

void TForm1::Koniec1Click()
{
    close();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // The game file's window asks about its unsaved changes first.
    if (m_gameFile && !m_gameFile->close()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void TForm1::dragEnterEvent(QDragEnterEvent *event)
{
    // Without an accepted proposal Qt delivers no drop, so a drag with no local file is turned
    // away here already.
    if (!localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent *event)
{
    const QStringList names = localFiles(event->mimeData());
    if (names.isEmpty())
        return;
    event->acceptProposedAction();
    guarded([this, &names] { WMDropFiles(names); });
}

// ---- Clear all and undo

void TForm1::Wyczysc1Click()
{
    doc().clearAll();
    // Clearing cannot be repeated until there is something to clear again: Cofnij1Click and
    // Otw1Click enable the command.
    Wyczysc1->setEnabled(false);
}

void TForm1::Cofnij1Click()
{
    RestoreSnapshot();
    Wyczysc1->setEnabled(true);
}

// ---- Fill and number to character

void TForm1::Wstawcyfry1Click()
{
    // The first number is a character code: 48 is "0", and 48 + 9 = 57 is "9". The alphabets below
    // work alike, from 65 ("A") and 97 ("a"), where adding 25 gives "Z" and "z".
    FillSequence(48, 9);
}

void TForm1::WstawALFABET1Click()
{
    FillSequence(65, 25);
}

void TForm1::WstawalfabetM1Click()
{
    FillSequence(97, 25);
}

void TForm1::WstawASCI02551Click()
{
    FillSequence(0, 200);
}

void TForm1::Zamieliczbnaznak1Click()
{
    ConvertMode = 1;
    // TablicaKeyDown acts only while ConvertMode is 1. The guard puts it back to 0 even when the
    // conversion throws; otherwise later calls of that handler would go on converting cells.
    const auto reset = qScopeGuard([this] { ConvertMode = 0; });
    TablicaKeyDown(0, Qt::NoModifier);
}

void TForm1::TablicaKeyDown(int key, Qt::KeyboardModifiers shift)
{
    Q_UNUSED(key);
    Q_UNUSED(shift);
    if (ConvertMode != 1)
        return;
    doc().numberToChar(CurCol, CurRow);
}

// ---- Tool windows

void TForm1::Zak1Click()
{
    m_bookmarks->show();
}

void TForm1::Usu1Click()
{
    m_deleteCells->show();
}

void TForm1::Podglad1Click()
{
    made(m_windows, m_preview, document(), this)->show();
}

void TForm1::Szukaniewzgledne1Click()
{
    TForm7 *search = made(m_windows, m_search, document(), this, commandRunner());
    search->showInFile = [this](const QString &name, std::size_t offset, std::size_t size) {
        // This comes first because it makes the game file's window if there is none yet;
        // m_gameFile may be null before it.
        Plikgry1Click();
        m_gameFile->showAt(name, offset, size);
    };
    search->show();
}

void TForm1::Plikgry1Click()
{
    made(m_windows, m_gameFile, document(), this)->show();
}

void TForm1::Kafelki1Click()
{
    // The callbacks and connections are set up only together with the window. Done on each click,
    // the connections would pile up and one selected cell would call showKey several times.
    if (!m_tiles) {
        made(m_windows, m_tiles, document(), this, commandRunner());
        // m_gameFile is looked up when the callback runs, so a game window made after this one is
        // found too. No window or no file gives an empty name.
        m_tiles->gameFileName = [this] { return m_gameFile && m_gameFile->file() ? decodeName(m_gameFile->file()->name()) : QString(); };
        m_tiles->selectCell = [this](std::uint8_t byte) {
            Tablica->setCurrentIndex(Tablica->model()->index(table::Grid::rowOf(byte), table::Grid::colOf(byte)));
        };
        m_tiles->selectEntry = [this](const std::string &key) {
            TForm4 *editor = made(m_windows, m_multiByteEditor, document(), this, commandRunner(),
                                  [this] { return currentByte(); });
            // Showing the editor reads the entries afresh, since its list is empty while hidden,
            // so this has to precede showEntry. An editor already visible is left as it is.
            if (!editor->isVisible())
                editor->show();
            editor->showEntry(key);
        };
        // Heading cells stand for no byte and get a null image.
        Tablica->setGlyphs([this](const QModelIndex &index) {
            return table::Grid::isDataCell(index.column(), index.row())
                       ? m_tiles->glyphImage(std::uint8_t(table::Grid::byteOf(index.column(), index.row())))
                       : QImage();
        });
        connect(m_tiles, &TForm10::glyphsChanged, Tablica->viewport(), qOverload<>(&QWidget::update));
        // The windows go before the grid.
        connect(m_tiles, &QObject::destroyed, Tablica, [this] { Tablica->setGlyphs({}); });
        // The opposite direction of selectCell: moving in the grid makes the matching glyph
        // current. With m_tiles as the context object, the connection ends when that window is
        // destroyed.
        connect(Tablica, &StringGrid::cellSelected, m_tiles, [this](int col, int row) {
            if (table::Grid::isDataCell(col, row))
                m_tiles->showKey(std::uint8_t(table::Grid::byteOf(col, row)));
        });
    }
    m_tiles->show();
}

void TForm1::Slownik1Click()
{
    made(m_windows, m_dictionary, document(), this, commandRunner(), [this] {
        std::vector<std::uint8_t> bytes;
        // Row 0 and column 0 are headings, so both are skipped and 1 is taken off each index. Row
        // 5, column 2 gives (5 - 1) * 16 + 2 - 1 = 65, or $41. The selection is read on each call,
        // so it may change while the window is open.
        for (const QModelIndex &index : Tablica->selectionModel()->selectedIndexes())
            if (index.row() > 0 && index.column() > 0)
                bytes.push_back(std::uint8_t((index.row() - 1) * 16 + index.column() - 1));
        return bytes;
    })->show();
}

void TForm1::Sprawdztablice1Click()
{
    TForm8 *check = made(m_windows, m_check, document(), this, *Tablica);
    // Shown again, it checks the table as it is now.
    check->hide();
    check->show();
}

// ---- View and information

void TForm1::ApplyZoom(int level)
{
    // Guards the ViewSizes lookup below. The level is only applied here; plus1Click and
    // minus1Click change ZoomLevel, and keep it from 0 to ViewLevels - 1.
    if (level < 0 || level >= ViewLevels)
        return;
    const ViewSize &view = ViewSizes[level];
    Tablica->setDefaultColWidth(view.cell.width);
    Tablica->setDefaultRowHeight(view.cell.height);
    setOuterSize(view.window.width, view.window.height);
    // A view without a point size leaves the font alone. Otherwise only the size changes, so a
    // typeface picked in Czcionka1Click survives zooming.
    if (view.fontPoints > 0) {
        QFont font = Tablica->font();
        font.setPointSize(view.fontPoints);
        Tablica->setFont(font);
    }
}

void TForm1::plus1Click()
{
    if (ZoomLevel < ViewLevels - 1)
        ApplyZoom(++ZoomLevel);
}

void TForm1::minus1Click()
{
    if (ZoomLevel > 0)
        ApplyZoom(--ZoomLevel);
}

void TForm1::Czcionka1Click()
{
    QFont font;
    if (askFont(font))
        Tablica->setFont(font);
}

void TForm1::LiczznakiDTE1Click()
{
    const int count = table::CountEntries(grid());
    const std::string_view word = table::EntryWord(count);
    showMessageBox(QMessageBox::NoIcon, QStringLiteral("liczenie"),
                   QStringLiteral("Znaleziono ") + QString::number(count)
                       + QString::fromUtf8(word.data(), qsizetype(word.size())),
                   QString());
}

void TForm1::O1Click()
{
    showMessageBox(QMessageBox::NoIcon, QStringLiteral("Powstał 28.VI.2004 rok"),
                   QStringLiteral("Autor: zespół Morvane,\n        poprawki 2.X.2004 rok."), QString());
}

// ---- Tools

void TForm1::Windows12501Click()
{
    setEncoding(table::Encoding::Windows1250);
}

void TForm1::UTF81Click()
{
    setEncoding(table::Encoding::Utf8);
}

void TForm1::Wpisywielobajtowe1Click()
{
    // Kafelki1Click may have made this editor already. Both places pass the same arguments, so it
    // does not matter which runs first.
    TForm4 *editor = made(m_windows, m_multiByteEditor, document(), this, commandRunner(), [this] { return currentByte(); });
    editor->show();
    editor->raise();
}

void TForm1::Wierszeniepokazane1Click()
{
    TForm5 *lines = made(m_windows, m_hiddenLines, document(), this);
    lines->show();
    // show() does nothing for a window already visible, so raise() brings it out from behind
    // others.
    lines->raise();
}
