#pragma once

#include "TableDocument.h"
#include "windows/ToolWindow.h"

#include <QFont>
#include <QMainWindow>
#include <QMessageBox>
#include <QObjectCleanupHandler>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QMenu;
namespace table {
class TableError;
}
class StringGrid;
class TableModel;
class TForm2;
class TForm3;
class TForm4;
class TForm5;
class TForm6;
class TForm7;
class TForm8;
class TForm11;
class TForm9;
class TForm10;

// The main window: the table in its grid, the menu and its commands.
class TForm1 : public QMainWindow
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);

    // The two tool windows, created after this one.
    void setToolWindows(TForm3 *bookmarks, TForm2 *deleteCells);

    // The table this window shows; every change to it goes through it.
    TableDocument &document() { return m_document; }
    const TableDocument &document() const { return m_document; }
    const table::Grid &grid() const { return doc().grid(); }
    // The table as a save writes it, less any byte order mark.
    std::string tableText() const { return doc().tableText(); }
    StringGrid *Tablica = nullptr;

    // The words this window shows for an error, in its error box.
    static QString errorText(const table::TableError &error);

    // What the position read-out shows, exactly (the menu caption itself
    // has every "&" doubled).
    QString positionText() const { return m_positionText; }

    // Window state that lives for the whole run.
    std::int8_t CurCol = 1;
    std::int8_t CurRow = 1;
    // What undo restores.
    const table::Snapshot &Snapshot() const { return doc().Snapshot(); }
    QString FileName() const;
    const std::string &OtherLines() const { return doc().OtherLines(); }
    std::uint8_t ConvertMode = 0;
    std::int8_t ZoomLevel = 0;

    // Where the window asks the user something. Tests answer through them.
    std::function<QString()> askOpenFileName;   // empty: cancelled
    std::function<QString()> askSaveFileName;   // empty: cancelled
    std::function<bool(QFont &)> askFont;       // false: cancelled
    std::function<bool(const QString &name)> askOverwrite;   // false: keep the file
    std::function<void(QMessageBox::Icon icon, const QString &caption, const QString &text,
                       const QString &detail)>
        showMessageBox;

    // Commands.
    void Nowy1Click();
    void Otw1Click();
    void Zapisz1Click();
    void Zapiszjako1Click();
    void Koniec1Click();
    void WMDropFiles(const QStringList &names);
    void Wyczysc1Click();
    void Cofnij1Click();
    void Wstawcyfry1Click();
    void WstawALFABET1Click();
    void WstawalfabetM1Click();
    void WstawASCI02551Click();
    void Zamieliczbnaznak1Click();
    void LiczznakiDTE1Click();
    void Zak1Click();
    void Usu1Click();
    void Czcionka1Click();
    void Podglad1Click();
    void Szukaniewzgledne1Click();
    void Sprawdztablice1Click();
    void Plikgry1Click();
    void Kafelki1Click();
    void Slownik1Click();
    void O1Click();
    void plus1Click();
    void minus1Click();
    void Windows12501Click();
    void UTF81Click();
    void Wpisywielobajtowe1Click();
    void Wierszeniepokazane1Click();

    // The table's encoding: how its bytes are shown and typed. Switching it
    // changes no byte.
    table::Encoding encoding() const { return doc().encoding(); }
    void setEncoding(table::Encoding encoding) { doc().setEncoding(encoding); }
    // The file began with a byte order mark, which a save writes back.
    bool byteOrderMark() const { return doc().byteOrderMark(); }

    // The byte of the current cell.
    int currentByte() const { return table::Grid::byteOf(CurCol, CurRow); }

    // The multi-byte entries among OtherLines.
    const table::MultiByteList &multiByteEntries() const { return doc().multiByteEntries(); }
    // The file line numbers of the other lines that are not multi-byte
    // entries, in their order: what neither the grid nor the entries show.
    const std::vector<std::size_t> &hiddenLineNumbers() const { return doc().hiddenLineNumbers(); }

    void TablicaSelectCell(int ACol, int ARow);
    void TablicaKeyDown(int key, Qt::KeyboardModifiers shift);

    // The shared routines the commands are made of.
    void RestoreSnapshot();
    void FillSequence(std::uint8_t first, std::uint8_t count);
    void ApplyZoom(int level);

    // Runs a command the way every command runs: an error it raises is shown
    // in one error box, and the state it had reached stays.
    void guarded(const std::function<void()> &command);
    // guarded, for the tool windows' commands.
    CommandRunner commandRunner();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // The game file window asks about its unsaved changes first.
    void closeEvent(QCloseEvent *event) override;

private:
    void createGrid();
    void createDialogs();
    void createMenu();
    void createToolsMenu();
    void connectDocument();
    void otherLinesChanged();
    void encodingChanged();
    table::Document &doc() { return m_document.document(); }
    const table::Document &doc() const { return m_document.document(); }
    void open(const QString &name);
    void showPosition();
    void fitPosition();
    QAction *addCommand(QMenu *menu, const char *name, const QString &caption,
                        const QKeySequence &shortcut, void (TForm1::*handler)());
    void addSeparator(QMenu *menu, const char *name);
    void setTitleFileName();
    void noticeWhenNotATable();
    // A notice a command gives: shown when the command has ended and every
    // window shows what it changed (at once when no command runs).
    void noticeAfterCommand(const QString &text, const QString &detail);
    void setOuterSize(int width, int height);
    void fitOuterSize();
    void showDefaultMessageBox(QMessageBox::Icon icon, const QString &caption,
                               const QString &text, const QString &detail);

    // First, so gone last: everything below shows it.
    TableDocument m_document;
    TableModel *m_model = nullptr;
    TForm3 *m_bookmarks = nullptr;
    // The tools' windows, made when first used.
    TForm6 *m_preview = nullptr;
    TForm7 *m_search = nullptr;
    TForm8 *m_check = nullptr;
    TForm9 *m_gameFile = nullptr;
    TForm10 *m_tiles = nullptr;
    TForm11 *m_dictionary = nullptr;
    TForm2 *m_deleteCells = nullptr;
    int m_commandDepth = 0;   // guarded commands running
    std::vector<std::pair<QString, QString>> m_notices;   // to show when they end
    QString m_positionText;
    std::string m_positionBytes;   // as selected, shown again in another encoding
    QSize m_outerSize;   // frame included
    QSize m_frameSize;   // the frame the size was last fitted to

    QAction *Cofnij1 = nullptr;
    QAction *Wyczysc1 = nullptr;
    QAction *Poz1 = nullptr;
    QAction *Windows12501 = nullptr;
    QAction *UTF81 = nullptr;
    QAction *Wierszeniepokazane1 = nullptr;

    TForm4 *m_multiByteEditor = nullptr;   // made when first used
    TForm5 *m_hiddenLines = nullptr;

    // Last, so gone first: children that show the document and call back
    // into this window as they go (a current cell that moves, a command
    // run) go while it is whole, which QWidget's own deletion of its
    // children, after the members, would not give them. The grid, then its
    // model; before them, the windows, one of which reads the grid.
    QObjectCleanupHandler m_grid;
    QObjectCleanupHandler m_windows;
};
