#pragma once

#include "tools/Script.h"
#include "windows/ToolWindow.h"

#include <QMessageBox>
#include <QUndoStack>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class GameFileView;
class GamePointers;
class QFileSystemWatcher;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QListWidget;
class QPushButton;
class TableDocument;
namespace table {
class GameFile;
class TableError;
struct FileString;
}

// "Plik gry": a file of a game or program beside its table, read through
// the table and changed in place. Its bytes and their text scroll side by
// side; a text found through the table, or hex bytes, lists every place; a
// selection or a string takes a new text under the room rule, and hex typed
// into the view writes bytes. Every change can be undone until the window
// closes; a save puts the whole file in place at once, and never over a
// change another program made meanwhile.
class TForm9 : public ToolWindow
{
    Q_OBJECT

public:
    // Over the main window, reading the file through `document` as it changes.
    TForm9(const TableDocument &document, QWidget *mainWindow);

    QPushButton *OtworzPlik = nullptr;
    QPushButton *Ostatnie = nullptr;     // the files opened last, in any run
    QLabel *NazwaPliku = nullptr;
    QPushButton *Zapisz = nullptr;
    QPushButton *ZapiszJako = nullptr;
    QPushButton *ZapiszLatke = nullptr;
    QPushButton *Wczytaj = nullptr;
    QLineEdit *Adres = nullptr;
    QPushButton *Idz = nullptr;
    QLineEdit *Szukane = nullptr;
    QPushButton *SzukajTekstu = nullptr;
    QPushButton *SzukajBajtow = nullptr;
    QCheckBox *BezWielkosci = nullptr;   // a text found in either case
    QListWidget *Trafienia = nullptr;
    GameFileView *Widok = nullptr;
    QLabel *Stan = nullptr;              // the cursor, the selection, the room
    QPlainTextEdit *Tekst = nullptr;
    QPushButton *Wpisz = nullptr;
    QLabel *Licznik = nullptr;           // the text typed: bytes used and left
    QLabel *Odczyt = nullptr;            // the text typed as it will read back
    QLabel *Uwagi = nullptr;
    GamePointers *Wskazniki = nullptr;
    QAction *Cofnij = nullptr;
    QAction *Ponow = nullptr;
    QAction *Znajdz = nullptr;           // Ctrl+F
    QAction *Dalej = nullptr;            // F3
    QAction *Wstecz = nullptr;           // Shift+F3
    QAction *IdzDo = nullptr;            // Ctrl+G

    // Where the window asks the user. Tests answer through them.
    std::function<QString()> askFileName;   // empty: cancelled
    // The name to save the file under, for "Zapisz jako…" (empty: cancelled).
    std::function<QString()> askSaveName;
    // Unsaved changes, before they would go: Save, Discard or Cancel.
    std::function<QMessageBox::StandardButton(const QString &text)> askSaveChanges;
    // Read the file again (another program changed it, or the user asks)?
    std::function<bool(const QString &text)> askReload;
    // The name of a patch to write, ending in .ips or .bps (empty: cancelled).
    std::function<QString()> askPatchName;

    // Commands.
    void OtworzPlikClick();
    void ZapiszClick();
    void ZapiszJakoClick();
    void WczytajClick();
    void IdzClick();
    void SzukajTekstuClick();
    void SzukajBajtowClick();
    void WpiszClick();
    // The next or the previous hit of the last search.
    void nextHit(int step);
    // "Zapisz łatkę…": the file as opened to the file as changed.
    void ZapiszLatkeClick();

    // Shows the named file (after asking about unsaved changes). False,
    // with the reason in Uwagi, when it is not shown.
    bool openFile(const QString &name);
    // Shows the named file with `size` bytes from `offset` selected.
    bool showAt(const QString &name, std::size_t offset, std::size_t size);
    // Whether another program changed the file; if so, says so once and
    // offers to read it again.
    void checkFile();

    const table::GameFile *file() const { return m_file.get(); }
    // Where a text typed goes: the selection, else the string at the cursor
    // in the room it had when the file was opened.
    table::FileString room() const;
    QUndoStack *undoStack() { return &m_undo; }
    const TableDocument &document() const { return m_document; }
    // Writes each, as one step to undo.
    void writeEach(const std::vector<table::ScriptWrite> &writes, const QString &what);
    // Every place the last search found.
    const std::vector<std::size_t> &hits() const { return m_hits; }

    static constexpr std::size_t MaxHits = 10000;
    static constexpr qsizetype MaxRecent = 8;

    // The files opened last, the latest first; and the game file last
    // opened over the table's file, if any. Kept from run to run.
    QStringList recentFiles() const;
    QString gameFileOfTable() const;

protected:
    void aboutToShow() override;
    void reject() override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    static QString nameOf(const table::GameFile &file);
    // This window's words for why a file cannot be read or written.
    static QString reasonOf(const table::TableError &error);
    void makeControls();
    void makeActions();
    void layOutControls();
    void makeQuestions();
    void connectControls();
    // The pointers and the patch, put in the rows laid out.
    void makeSharing();
    // A file shown, or read again.
    void fileShown();
    class WriteBytes;

    void tableChanged();
    void cursorMoved();
    // The text typed: its count and how it reads back, as it changes.
    void textEdited();
    void showState();
    // What Enter puts in the text: the table's line break.
    QString lineBreakText() const;
    // The text typed as the table's text.
    std::string typedText() const;
    // A note for the user, in place of any earlier one.
    void note(const QString &text);
    // What is there now.
    std::string roomBytes() const;
    // The text typed, as it would be written where it goes.
    struct PlannedText
    {
        std::size_t start = 0;
        table::Placement placement;
        std::string bytes;      // the placement's, and the fill
        std::size_t fill = 0;   // bytes of spaces after the text, to a selection's end
        QString refusal;        // why it cannot be written, if it cannot
    };
    PlannedText planText() const;
    // Remembers the room of a string written through it.
    void keepRoom(std::size_t start, std::size_t size);
    // m_file in the view, from its start.
    void showFileInView();
    // The name and size over the view.
    void showFileName();
    // Every place of the bytes, or of any of the byte strings each of the
    // pattern's places may take (a text in either case).
    void findBytes(const std::string &bytes);
    void findPattern(const std::vector<std::vector<std::string>> &pattern);
    void showHits(std::vector<std::pair<std::size_t, std::size_t>> hits);
    // Text typed in the view's text column, written through the table.
    std::size_t writeTyped(std::size_t offset, const QString &text);
    void writeBytes(std::size_t offset, const std::string &bytes, const QString &what);
    void bytesWritten();
    void showTitle();
    // Asks about unsaved changes and saves or drops them: false to stop.
    bool settleChanges();
    // Reads the file again, dropping the changes, without asking.
    void reload();
    // After a save: the file as written is the one shown, with no change.
    void saved(const QString &name);
    // Watches the file shown for other programs' changes; `afresh` where a
    // new file may have taken its name.
    void watch(bool afresh = false);
    // Run to run: a file opened, the menu of the last ones, the window's
    // place (once a run, when first shown), the table's game file.
    void remember(const QString &name);
    void showRecent();
    void restorePlace();
    void openTablesGameFile();

    const TableDocument &m_document;
    // Shared with the view, which holds it as long as it shows it.
    std::shared_ptr<table::GameFile> m_file;
    QString m_fileName;   // m_file's, without its folder
    // After the file: the stack goes first, and its last notice, that it is
    // clean, finds the file and the title still here.
    QUndoStack m_undo;
    QFileSystemWatcher *m_watcher = nullptr;
    QAction *m_save = nullptr;   // Ctrl+S in the window
    // The rooms strings had in the file as opened, start -> size, for each
    // string written, that a shorter text does not shrink them.
    std::map<std::size_t, std::size_t> m_rooms;
    std::vector<std::size_t> m_hits;
    std::vector<std::size_t> m_hitSizes;
    bool m_toldOfChange = false;
    bool m_placeRestored = false;
};
