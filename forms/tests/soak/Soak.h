#pragma once

// What the soak's parts share: what the windows hold, the commands, and
// the soak itself, whose steps, predictions and checks are defined in the
// files beside this one, by subject.

#include "FormsFixture.h"

#include "models/BookmarkModel.h"
#include "models/CellRoles.h"
#include "codec/Codec.h"
#include "models/MultiByteModel.h"
#include "model/Editing.h"
#include "text/FileNames.h"
#include "text/HexDigits.h"
#include "model/TableError.h"
#include "io/TableFile.h"
#include "windows/Unit2.h"
#include "windows/Unit3.h"
#include "tools/Script.h"
#include "model/TableLines.h"
#include "text/TextCodec.h"
#include "windows/Unit4.h"
#include "windows/Unit5.h"
#include "windows/Unit6.h"
#include "windows/Unit7.h"
#include "windows/Unit8.h"
#include "windows/Unit9.h"
#include "windows/Unit10.h"
#include "widgets/TileView.h"

#include <QComboBox>
#include "tools/GameFile.h"
#include "widgets/GameFileView.h"
#include "tools/Script.h"
#include <QUndoStack>
#include "widgets/ValueListEditor.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <random>

namespace soak {

struct Options
{
    quint64 seed = 0;
    qint64 steps = 1000;
    qint64 seconds = 0;   // 0: no time limit
    bool trace = false;
};
// The run's seed, length and tracing, read from the arguments.
extern Options options;

// ---- What the windows hold

struct Table
{
    table::Snapshot cells;
    std::string otherLines;
    table::BookmarkList bookmarks;
};

struct State
{
    Table table;
    table::Snapshot undo;
    QString fileName;
    QString title;
    QString position;
    QModelIndex current;
    bool undoEnabled = false;
    bool clearEnabled = false;
    int zoom = 0;
    QString fontFamily;
    int fontPoints = 0;
    table::Encoding encoding = table::Encoding::Windows1250;
    bool byteOrderMark = false;
    bool bookmarksShown = false;
    bool deleteShown = false;
    bool entriesShown = false;
    bool hiddenLinesShown = false;
};

inline void fill(table::Grid &grid, const table::Snapshot &cells)
{
    table::FillHeaders(grid);
    table::RestoreSnapshot(grid, cells);
}

inline table::Snapshot cellsOf(const table::Grid &grid)
{
    table::Snapshot cells;
    table::TakeSnapshot(grid, cells);
    return cells;
}

inline int byteOf(const QModelIndex &index)
{
    return (index.row() - 1) * 16 + index.column() - 1;
}

inline QString shown(const std::string &bytes)
{
    constexpr std::size_t Most = 60;
    return TextCodec::toDisplay(std::string_view(bytes).substr(0, Most), table::Encoding::Windows1250)
           + (bytes.size() > Most ? QStringLiteral("…(%1 bytes)").arg(bytes.size()) : QString());
}

// What a table file can carry: bookmarks without content are not written.
inline Table asSaved(const Table &t)
{
    Table saved = t;
    std::erase_if(saved.bookmarks, [](const table::Bookmark &b) { return b.content.empty(); });
    return saved;
}

// Whether a table file can hold the table exactly: no text holds a line end,
// and no bookmark's address holds the ")" that ends it in the file.
inline bool representable(const Table &t)
{
    const auto endsLine = [](const std::string &text) { return text.find_first_of("\r\n") != std::string::npos; };
    return std::none_of(t.cells.begin(), t.cells.end(), endsLine) && !endsLine(t.otherLines)
           && std::none_of(t.bookmarks.begin(), t.bookmarks.end(), [&](const table::Bookmark &b) {
                  return endsLine(b.address) || endsLine(b.content) || b.address.find(')') != std::string::npos;
              });
}

struct ExpectedMessage
{
    QMessageBox::Icon icon;
    QString caption;
    QString text;     // empty: any
    QString detail;   // empty: any
};

constexpr int Zoomed[][2] = {{20, 15}, {25, 15}, {25, 18}};   // column width, row height

// Navigation and editing keys, in the grid and in the bookmark list.
const std::pair<int, Qt::KeyboardModifiers> MovingKeys[] = {
    {Qt::Key_Up, Qt::NoModifier},         {Qt::Key_Down, Qt::NoModifier},
    {Qt::Key_Left, Qt::NoModifier},       {Qt::Key_Right, Qt::NoModifier},
    {Qt::Key_Home, Qt::NoModifier},       {Qt::Key_End, Qt::NoModifier},
    {Qt::Key_PageUp, Qt::NoModifier},     {Qt::Key_PageDown, Qt::NoModifier},
    {Qt::Key_Tab, Qt::NoModifier},        {Qt::Key_Backtab, Qt::ShiftModifier},
    {Qt::Key_Home, Qt::ControlModifier},  {Qt::Key_End, Qt::ControlModifier},
    {Qt::Key_Left, Qt::ShiftModifier},    {Qt::Key_Right, Qt::ShiftModifier},
    {Qt::Key_Home, Qt::ShiftModifier},    {Qt::Key_End, Qt::ShiftModifier},
};

struct Command
{
    const char *name;
    Qt::Key key;   // Qt::Key_unknown: no shortcut
    Qt::KeyboardModifiers modifiers;
    int weight;
};

inline const Command Commands[] = {
    {"Nowy1", Qt::Key_N, Qt::ControlModifier, 2},
    {"Otw1", Qt::Key_O, Qt::ControlModifier, 6},
    {"Zapisz1", Qt::Key_S, Qt::ControlModifier, 4},
    {"Zapiszjako1", Qt::Key_unknown, Qt::NoModifier, 4},
    {"Cofnij1", Qt::Key_Z, Qt::ControlModifier, 3},
    {"Wstawcyfry1", Qt::Key_L, Qt::ControlModifier, 2},
    {"WstawALFABET1", Qt::Key_D, Qt::ControlModifier, 2},
    {"WstawalfabetM1", Qt::Key_M, Qt::ControlModifier, 2},
    {"WstawASCI02551", Qt::Key_A, Qt::ControlModifier, 2},
    {"Zamieliczbnaznak1", Qt::Key_Q, Qt::AltModifier, 3},
    {"LiczznakiDTE1", Qt::Key_X, Qt::ControlModifier, 2},
    {"Zak1", Qt::Key_B, Qt::ControlModifier, 3},
    {"Wyczysc1", Qt::Key_Q, Qt::ControlModifier, 3},
    {"Usu1", Qt::Key_U, Qt::ControlModifier, 3},
    {"Czcionka1", Qt::Key_F, Qt::ControlModifier, 1},
    {"O1", Qt::Key_unknown, Qt::NoModifier, 1},
    {"plus1", Qt::Key_unknown, Qt::NoModifier, 2},
    {"minus1", Qt::Key_unknown, Qt::NoModifier, 2},
    {"Windows12501", Qt::Key_unknown, Qt::NoModifier, 2},
    {"UTF81", Qt::Key_unknown, Qt::NoModifier, 2},
    {"Wpisywielobajtowe1", Qt::Key_unknown, Qt::NoModifier, 2},
    {"Wierszeniepokazane1", Qt::Key_unknown, Qt::NoModifier, 1},
    {"Podglad1", Qt::Key_unknown, Qt::NoModifier, 1},
    {"Szukaniewzgledne1", Qt::Key_unknown, Qt::NoModifier, 1},
    {"Sprawdztablice1", Qt::Key_unknown, Qt::NoModifier, 1},
    {"Plikgry1", Qt::Key_unknown, Qt::NoModifier, 1},
    {"Kafelki1", Qt::Key_unknown, Qt::NoModifier, 1},
};

// The character a byte shows as in Windows-1250.
inline QChar windows1250(char byte)
{
    return TextCodec::toDisplay(std::string_view(&byte, 1), table::Encoding::Windows1250).at(0);
}

// The main window's title once a table took the file name: the name, "[*]"
// doubled to show as itself.
inline QString titleOf(const QString &fileName)
{
    QString title = QStringLiteral("Morvane -") + fileName;
    return title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

// The read-out as the window shows the bytes it took at the selection: the
// address and the degree signs in Windows-1250, the text in the table's
// encoding.
inline QString readOut(std::string_view bytes, table::Encoding encoding)
{
    if (bytes.empty())
        return {};
    constexpr std::size_t Head = 13 + 5;
    const auto w1250 = table::Encoding::Windows1250;
    return TextCodec::toDisplay(bytes.substr(0, Head), w1250)
           + TextCodec::toDisplay(bytes.substr(Head, bytes.size() - Head - 1), encoding)
           + TextCodec::toDisplay(bytes.substr(bytes.size() - 1), w1250);
}

inline const Command &commandNamed(std::string_view name)
{
    for (const Command &c : Commands)
        if (name == c.name)
            return c;
    qFatal("no command %s", name.data());
}

class Soak
{
public:
    explicit Soak(quint64 seed);

    // Runs until the step count or the deadline; false on the first fault.
    bool run(qint64 steps, const QDeadlineTimer &deadline);
    qint64 stepsRun() const { return m_step; }

private:
    using Action = void (Soak::*)();

    // ---- Randomness
    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(m_random); }
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool chance(double p) { return std::bernoulli_distribution(p)(m_random); }
    QChar randomChar(bool address);
    QString randomText(int most, bool address = false);
    std::string randomLineText();
    std::string randomTable();
    QString randomOpenName();
    QString randomSaveName();

    // ---- Windows
    TForm1 &form() { return m_f.form(); }
    TForm2 &deleteDialog() { return *m_f.forms->Form2; }
    TForm3 &bookmarkEditor() { return *m_f.forms->Form3; }
    // Made when first used.
    TForm4 *entriesEditor() { return form().findChild<TForm4 *>(); }
    TForm5 *hiddenLines() { return form().findChild<TForm5 *>(); }
    TForm6 *preview() { return form().findChild<TForm6 *>(); }
    TForm7 *relativeSearch() { return form().findChild<TForm7 *>(); }
    TForm8 *tableCheck() { return form().findChild<TForm8 *>(); }
    TForm9 *gameWindow() { return form().findChild<TForm9 *>(); }
    TForm10 *tilesWindow() { return form().findChild<TForm10 *>(); }
    bool activate(QWidget *window);
    void settle();
    State capture();
    void sendKey(QWidget *to, int key, Qt::KeyboardModifiers modifiers);
    // Types text a character at a time, each to the widget that has the
    // keyboard at that moment.
    void typeText(const QString &text);
    void click(QWidget *widget, QPoint at = {});
    bool inMainWindow(const QWidget *widget) { return widget && widget->window() == &form(); }
    // Where a key goes: the widget with the keyboard, else the active window.
    static QWidget *keyTarget()
    {
        return QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    }

    // ---- Steps
    void typeInGrid();
    void keyInGrid();
    void clickCell();
    void resizeColumn();
    void menuCommand();
    void dropFiles();
    void deleteDialogStep();
    void bookmarkStep();
    void bookmarkType();
    void bookmarkKey();
    void entriesStep();
    void toolsStep();
    void gameStep();
    void tilesStep();
    QString randomGameName();
    // The game file's bytes as the window must hold them, from what the
    // steps did; checked after every step of the window.
    void checkGame();
    void watchNewModels();

    // ---- Predictions, made from the state before the step
    void command(const Command &command, bool byKey);
    void predict(const char *name);
    void changeCells(const std::function<void(table::Grid &)> &change);
    void clearTable();
    void expectOpen(const QString &name, bool fromMenu);
    // A save of `name`; `asked`: its name was just chosen (save as), which
    // the title shows.
    void expectSaveTo(const QString &name, bool asked);
    void expectEditor(const QLineEdit *editor, const QString &typed, int key);
    void expectMessage(QMessageBox::Icon icon, const QString &caption, const QString &text = {},
                       const QString &detail = {});

    // ---- Checks
    bool fault(const QString &what);
    void compare(const State &actual);
    void checkInvariants();
    void checkSaved(const QString &written);
    void checkWindows();
    void checkMarks(const std::vector<table::MultiByteEntry> &entries);
    void checkEntries(TForm4 &window, const table::Document &doc);
    void checkHiddenLines(TForm5 &window, const table::Document &doc);
    void checkPreview(TForm6 &window, const table::Document &doc);
    // The table's codec, its keys read afresh from the cells and the other
    // lines, with texts in UTF-8 as the windows show them.
    static table::Codec tableCodec(const table::Document &doc);

    FormsFixture m_f;
    std::mt19937_64 m_random;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;
    QStringList m_tables;   // files to open: corpus copies, generated, saved
    int m_generated = 0;

    qint64 m_step = 0;
    QString m_doing;
    std::deque<QString> m_recent;
    bool m_failed = false;

    State m_before;
    State m_expected;
    bool m_positionFree = false;    // the step may move the current cell
    bool m_bookmarksFree = false;   // a key the soak does not model reached the list
    bool m_otherLinesFree = false;  // the multi-byte entries were accepted
    bool m_undoMayHoldEntries = false;  // the tiles wrote entries with a snapshot
    bool m_cellsFree = false;       // a relative search's alphabet was written
    std::string m_selectedBytes;    // the read-out's bytes, taken at the last selection
    bool m_readOutUnknown = false;  // since a glyph clicked in the tiles, until another selection
    bool m_tilesGlyphStep = false;  // this step clicked a glyph in the tiles
    bool m_overwriteAnswer = false;
    bool m_saveTargetExisted = false;   // before the step
    QObject *m_watchedEntries = nullptr;
    QObject *m_watchedHiddenLines = nullptr;
    QObject *m_watchedPreview = nullptr;
    QObject *m_watchedSearch = nullptr;
    QObject *m_watchedGame = nullptr;
    QObject *m_watchedTiles = nullptr;
    // The game file's bytes after each change the window's undo stack
    // holds, and the one shown now. Not known while another program's
    // change is in play, until the window reads the file again.
    std::vector<std::string> m_gameHistory;
    std::size_t m_gameAt = 0;
    bool m_gameKnown = false;
    QStringList m_games;
    table::BookmarkList m_backup;   // the list when the editor was last shown
    std::vector<ExpectedMessage> m_messages;
    QString m_openAnswer;                // empty: cancelled
    QString m_saveAnswer;
    std::optional<QFont> m_fontAnswer;   // none: cancelled
    QStringList m_written;          // files the step's saves must have written
};

} // namespace soak
