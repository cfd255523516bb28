// A seeded soak of the windows. From one seed it runs a long random sequence
// of what a user does: typing Windows-1250 text into cells, every navigation
// and editing key, every menu command by its action and by its shortcut, the
// delete-cells dialog, the bookmark editor, zoom and font, opening and saving
// (through the dialogs' seams) the project's corpus, generated tables and
// random bytes, and dropping files on the window. The game file window is
// driven too: files opened, hex and text typed, undo, redo, saves, searches,
// and the file rewritten or cut by another program meanwhile.
//
// Before each step the soak reads what the windows hold; it predicts the
// step's outcome from that with the table library, and afterwards compares
// everything: cells, undo snapshot, other lines, bookmarks, file name, title,
// read-out, menu states, zoom, font, the windows shown and the boxes shown.
// After every step the labels must be untouched, every model must agree
// with what it shows (QAbstractItemModelTester on each), the editor must be
// open on the current cell, and every file saved must load back to the
// same table.
//
// A run is repeated from its seed and lengthened by its step count or time:
//   MORVANE_SOAK_SEED    or -seed N      (default: from the clock)
//   MORVANE_SOAK_STEPS   or -steps N     (default 1000)
//   MORVANE_SOAK_SECONDS or -seconds N   stop after N seconds (default: none)
//   MORVANE_SOAK_TRACE=1 or -trace       print every step as it runs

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

namespace {

struct Options
{
    quint64 seed = 0;
    qint64 steps = 1000;
    qint64 seconds = 0;   // 0: no time limit
    bool trace = false;
};
Options options;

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

void fill(table::Grid &grid, const table::Snapshot &cells)
{
    table::FillHeaders(grid);
    table::RestoreSnapshot(grid, cells);
}

table::Snapshot cellsOf(const table::Grid &grid)
{
    table::Snapshot cells;
    table::TakeSnapshot(grid, cells);
    return cells;
}

int byteOf(const QModelIndex &index)
{
    return (index.row() - 1) * 16 + index.column() - 1;
}

QString shown(const std::string &bytes)
{
    constexpr std::size_t Most = 60;
    return TextCodec::toDisplay(std::string_view(bytes).substr(0, Most), table::Encoding::Windows1250)
           + (bytes.size() > Most ? QStringLiteral("…(%1 bytes)").arg(bytes.size()) : QString());
}

// What a table file can carry: bookmarks without content are not written.
Table asSaved(const Table &t)
{
    Table saved = t;
    std::erase_if(saved.bookmarks, [](const table::Bookmark &b) { return b.content.empty(); });
    return saved;
}

// Whether a table file can hold the table exactly: no text holds a line end,
// and no bookmark's address holds the ")" that ends it in the file.
bool representable(const Table &t)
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

const Command Commands[] = {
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
QChar windows1250(char byte)
{
    return TextCodec::toDisplay(std::string_view(&byte, 1), table::Encoding::Windows1250).at(0);
}

// The read-out as the window shows the bytes it took at the selection: the
// address and the degree signs in Windows-1250, the text in the table's
// encoding.
QString readOut(std::string_view bytes, table::Encoding encoding)
{
    if (bytes.empty())
        return {};
    constexpr std::size_t Head = 13 + 5;
    const auto w1250 = table::Encoding::Windows1250;
    return TextCodec::toDisplay(bytes.substr(0, Head), w1250)
           + TextCodec::toDisplay(bytes.substr(Head, bytes.size() - Head - 1), encoding)
           + TextCodec::toDisplay(bytes.substr(bytes.size() - 1), w1250);
}

const Command &commandNamed(std::string_view name)
{
    for (const Command &c : Commands)
        if (name == c.name)
            return c;
    qFatal("no command %s", name.data());
}

} // namespace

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
    bool m_cellsFree = false;       // a relative search's alphabet was written
    std::string m_selectedBytes;    // the read-out's bytes, taken at the last selection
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

Soak::Soak(quint64 seed)
    : m_random(seed)
{
    const QDir corpus(QStringLiteral(MORVANE_CORPUS_DIR));
    QDir(m_f.dir.path()).mkpath(QStringLiteral("corpus"));
    QDir(m_f.dir.path()).mkpath(QStringLiteral("sub"));
    // Copies: a plain save writes next to the file opened.
    for (const QString &name : corpus.entryList({QStringLiteral("*.tbl")}, QDir::Files, QDir::Name)) {
        const QString copy = m_f.path(QStringLiteral("corpus/") + name);
        QFile::copy(corpus.filePath(name), copy);
        m_tables.append(copy);
    }
    using Mode = QAbstractItemModelTester::FailureReportingMode;
    m_testers.push_back(std::make_unique<QAbstractItemModelTester>(m_f.grid().model(), Mode::QtTest));
    m_testers.push_back(std::make_unique<QAbstractItemModelTester>(bookmarkEditor().bookmarks(), Mode::QtTest));
    m_testers.push_back(std::make_unique<QAbstractItemModelTester>(bookmarkEditor().Tablica->model(), Mode::QtTest));
}

// ---- Randomness

QChar Soak::randomChar(bool address)
{
    static const QString polish = QStringLiteral("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
    for (;;) {
        QChar c;
        const int kind = between(0, 9);
        if (kind < 5)
            c = QChar(between(0x20, 0x7E));
        else if (kind < 8)
            c = polish[qsizetype(pick(std::size_t(polish.size())))];
        else
            c = windows1250(static_cast<char>(between(0, 255)));
        // CR and LF typed are Enter to a line edit, not text; ")" in an
        // address is refused as it is typed (the file format's limit).
        if (c == windows1250('\r') || c == windows1250('\n') || (address && c == u')'))
            continue;
        return c;
    }
}

QString Soak::randomText(int most, bool address)
{
    QString text;
    for (int n = between(1, most); n > 0; --n)
        text += randomChar(address);
    return text;
}

std::string Soak::randomLineText()
{
    std::string text;
    for (int n = between(0, chance(0.05) ? 300 : 12); n > 0; --n) {
        char c = static_cast<char>(between(0, 255));
        if (c == '\n')
            c = 'n';
        text += c;
    }
    return text;
}

std::string Soak::randomTable()
{
    if (chance(0.2)) {
        std::string bytes;
        for (int n = between(0, 3000); n > 0; --n)
            bytes += static_cast<char>(between(0, 255));
        return bytes;
    }
    static const char digits[] = "0123456789ABCDEFabcdef";
    const auto digit = [&] { return digits[pick(sizeof digits - 1)]; };
    std::string text;
    for (int n = between(0, 150); n > 0; --n) {
        std::string line;
        switch (between(0, 19)) {
        case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7:
            line = std::string{digit(), digit(), '='} + randomLineText();
            break;
        case 8: case 9:
            line = std::string{chance(0.5) ? '/' : '*'} + (chance(0.5) ? "=" : "")
                   + std::string{digit(), digit()} + (chance(0.2) ? randomLineText() : "");
            break;
        case 10: case 11: case 12:
            line = "(" + randomLineText() + (chance(0.9) ? ")" : "") + randomLineText();
            break;
        case 13:
            line = chance(0.5) ? "" : " ";
            break;
        case 14:
            line = std::string{digit(), digit(), digit(), digit(), '='} + randomLineText();
            break;
        default:
            line = randomLineText();
            break;
        }
        if (chance(0.03))
            line.insert(pick(line.size() + 1), 1, '\r');
        text += line + (n == 1 && chance(0.3) ? "" : chance(0.5) ? "\r\n" : "\n");
    }
    return text;
}

QString Soak::randomOpenName()
{
    const int kind = between(0, 19);
    if (kind == 0)
        return m_f.path(QStringLiteral("missing/nothing.tbl"));
    if (kind == 1)
        return m_f.path(QStringLiteral("sub"));   // a folder
    if (kind < 8 || m_tables.isEmpty()) {
        const QString name = m_f.path(QStringLiteral("generated%1.tab").arg(m_generated++));
        FormsFixture::writeFile(name, randomTable());
        m_tables.append(name);
        return name;
    }
    return m_tables[qsizetype(pick(std::size_t(m_tables.size())))];
}

QString Soak::randomSaveName()
{
    static const char *const names[] = {
        "a", "b.tbl", "c.tab", "Zażółć gęślą", "sub/d", "sub/e.tbl", "[*] f.TBL", "g.", "missing/h.tbl",
    };
    return m_f.path(QString::fromUtf8(names[pick(std::size(names))]));
}

// ---- Windows

bool Soak::activate(QWidget *window)
{
    // A user clicks on the window they mean.
    if (QApplication::activeWindow() == window)
        return true;
    window->activateWindow();
    settle();
    if (QApplication::activeWindow() != window && QGuiApplication::focusWindow() == window->windowHandle()) {
        // The offscreen platform, having no window manager, leaves the focus
        // on a tool window that was hidden and shown again while no window
        // is active: a click on another window first moves it.
        QWidget *other = window == &form() ? static_cast<QWidget *>(&bookmarkEditor()) : &form();
        if (!other->isVisible())
            other = &deleteDialog();
        other->activateWindow();
        settle();
        window->activateWindow();
        settle();
    }
    return QApplication::activeWindow() == window
           || fault(QStringLiteral("%1 did not become active").arg(window->objectName()));
}

void Soak::settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void Soak::sendKey(QWidget *to, int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(to, Qt::Key(key), modifiers);
}

void Soak::typeText(const QString &text)
{
    for (const QChar c : text)
        FormsFixture::type(keyTarget(), QString(c));
}

void Soak::click(QWidget *widget, QPoint at)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
}

State Soak::capture()
{
    TForm1 &f = form();
    State s;
    s.table.cells = cellsOf(f.grid());
    s.table.otherLines = f.OtherLines();
    s.table.bookmarks = bookmarkEditor().bookmarkList();
    s.undo = f.Snapshot();
    s.fileName = f.FileName();
    s.title = f.windowTitle();
    s.position = f.positionText();
    s.current = m_f.grid().currentIndex();
    s.undoEnabled = m_f.action("Cofnij1")->isEnabled();
    s.clearEnabled = m_f.action("Wyczysc1")->isEnabled();
    s.zoom = f.ZoomLevel;
    s.fontFamily = f.Tablica->font().family();
    s.fontPoints = f.Tablica->font().pointSize();
    s.encoding = f.encoding();
    s.byteOrderMark = f.byteOrderMark();
    s.bookmarksShown = bookmarkEditor().isVisible();
    s.deleteShown = deleteDialog().isVisible();
    s.entriesShown = entriesEditor() && entriesEditor()->isVisible();
    s.hiddenLinesShown = hiddenLines() && hiddenLines()->isVisible();
    return s;
}

// ---- The run

bool Soak::run(qint64 steps, const QDeadlineTimer &deadline)
{
    struct Weighted
    {
        int weight;
        const char *name;
        Action action;
    };
    const Weighted actions[] = {
        {20, "type", &Soak::typeInGrid},      {18, "key", &Soak::keyInGrid},
        {10, "click", &Soak::clickCell},      {1, "resize", &Soak::resizeColumn},
        {30, "menu", &Soak::menuCommand},     {4, "drop", &Soak::dropFiles},
        {8, "delete", &Soak::deleteDialogStep}, {12, "bookmarks", &Soak::bookmarkStep},
        {6, "entries", &Soak::entriesStep},    {5, "tools", &Soak::toolsStep},
        {6, "game", &Soak::gameStep},         {4, "tiles", &Soak::tilesStep},
    };
    std::vector<int> weights;
    for (const Weighted &a : actions)
        weights.push_back(a.weight);
    std::discrete_distribution<std::size_t> choose(weights.begin(), weights.end());

    m_before = capture();
    for (m_step = 0; m_step < steps && !deadline.hasExpired(); ++m_step) {
        m_expected = m_before;
        m_positionFree = false;
        m_bookmarksFree = false;
        m_otherLinesFree = false;
        m_cellsFree = false;
        m_messages.clear();
        m_written.clear();
        m_f.messages.clear();

        const Weighted &a = actions[choose(m_random)];
        m_doing = QString::fromLatin1(a.name);
        (this->*a.action)();
        settle();
        m_f.openAnswers.clear();
        m_f.saveAnswers.clear();
        m_f.fontAnswers.clear();
        m_f.overwriteAnswers.clear();
        watchNewModels();

        if (options.trace)
            std::printf("soak: step %lld: %s\n", m_step, qPrintable(m_doing));
        m_recent.push_back(m_doing);
        if (m_recent.size() > 40)
            m_recent.pop_front();

        const State actual = capture();
        if (!m_failed)
            compare(actual);
        if (!m_failed)
            checkInvariants();
        if (!m_failed)
            checkWindows();
        for (const QString &written : std::as_const(m_written))
            if (!m_failed)
                checkSaved(written);
        if (m_failed || QTest::currentTestFailed()) {
            std::printf("soak: seed %llu failed at step %lld (%s); the steps before it:\n",
                        static_cast<unsigned long long>(options.seed), m_step, qPrintable(m_doing));
            for (const QString &recent : m_recent)
                std::printf("  %s\n", qPrintable(recent));
            std::printf("soak: repeat with MORVANE_SOAK_SEED=%llu MORVANE_SOAK_STEPS=%lld\n",
                        static_cast<unsigned long long>(options.seed), m_step + 1);
            std::fflush(stdout);
            return false;
        }
        m_before = actual;
        if (m_step % 1000 == 999) {
            std::printf("soak: %lld steps clean\n", m_step + 1);
            std::fflush(stdout);
        }
    }

    // Last, the window closes from its menu; the game file's changes, if
    // any, are let go.
    if (TForm9 *g = gameWindow())
        g->askSaveChanges = [](const QString &) { return QMessageBox::Discard; };
    m_f.trigger("Koniec1");
    settle();
    return !form().isVisible() || fault(QStringLiteral("Zam&knij left the window open"));
}

// ---- Steps in the main window

void Soak::typeInGrid()
{
    if (!activate(&form()))
        return;
    QWidget *to = QApplication::focusWidget();
    QLineEdit *editor = m_f.editor();
    if (!editor || to != editor) {
        fault(QStringLiteral("the main window is active but the cell editor has no focus"));
        return;
    }
    const QString typed = randomText(6);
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
    if (chance(0.3)) {
        const int key = chance(0.5) ? Qt::Key_Backspace : Qt::Key_Delete;
        m_doing += key == Qt::Key_Backspace ? QStringLiteral(" Backspace") : QStringLiteral(" Delete");
        expectEditor(editor, {}, key);
        sendKey(keyTarget(), key, Qt::NoModifier);
        return;
    }
    const auto &[key, modifiers] = MovingKeys[pick(std::size(MovingKeys))];
    m_doing += QLatin1Char(' ') + QKeySequence(key | modifiers).toString();
    m_positionFree = true;
    sendKey(keyTarget(), key, modifiers);
}

void Soak::clickCell()
{
    if (!activate(&form()))
        return;
    StringGrid &grid = m_f.grid();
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
    if (row > 0 && col > 0 && grid.currentIndex() != grid.model()->index(row, col))
        fault(QStringLiteral("a click did not select its cell"));
}

void Soak::resizeColumn()
{
    if (!activate(&form()))
        return;
    StringGrid &grid = m_f.grid();
    const int col = between(0, 16);
    const int right = grid.columnViewportPosition(col) + grid.columnWidth(col);
    const int y = grid.rowHeight(0) / 2;
    const int to = std::max(grid.columnViewportPosition(col) + 4, right + between(-15, 30));
    m_doing += QStringLiteral(" column %1 to %2").arg(col).arg(to);
    if (right >= grid.viewport()->width())
        return;
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, QPoint(right, y));
    QTest::mouseMove(grid.viewport(), QPoint(to, y));
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, QPoint(to, y));
}

void Soak::menuCommand()
{
    std::vector<int> weights;
    for (const Command &c : Commands)
        weights.push_back(c.weight);
    const Command &command = Commands[std::discrete_distribution<std::size_t>(weights.begin(), weights.end())(m_random)];
    this->command(command, command.key != Qt::Key_unknown && chance(0.5));
}

void Soak::command(const Command &command, bool byKey)
{
    QAction *action = m_f.action(command.name);
    m_doing = QString::fromLatin1(command.name) + (byKey ? QStringLiteral(" by key") : QString());

    // The answers its dialogs will get, if it asks.
    const std::string_view name(command.name);
    m_openAnswer = name == "Otw1" && chance(0.9) ? randomOpenName() : QString();
    m_saveAnswer = chance(0.9) ? randomSaveName() : QString();
    m_fontAnswer.reset();
    if (chance(0.8)) {
        static const char *const families[] = {"Tahoma", "DejaVu Sans", "FreeSerif", "DejaVu Sans Mono"};
        m_fontAnswer = QFont(QString::fromLatin1(families[pick(std::size(families))]), between(5, 20));
    }
    m_f.openAnswers = {m_openAnswer};
    m_f.saveAnswers = {m_saveAnswer};
    m_overwriteAnswer = chance(0.7);
    m_saveTargetExisted = !m_saveAnswer.isEmpty()
                          && QFileInfo::exists(QString::fromStdString(table::TblFileName(m_saveAnswer.toStdString())));
    m_f.overwriteAnswers = {m_overwriteAnswer};
    if (m_fontAnswer)
        m_f.fontAnswers = {*m_fontAnswer};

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
    if (fires)
        predict(command.name);
}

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
        m_expected.table.cells = m_before.undo;
        m_expected.undoEnabled = false;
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
        const QModelIndex at = m_before.current;
        std::string &cell = m_expected.table.cells[std::size_t(byteOf(at))];
        try {
            if (const auto text = table::NumberToChar(cell))
                cell = *text;
        } catch (const table::TableError &error) {
            expectMessage(QMessageBox::Critical, QStringLiteral("Morvane"),
                          TForm1::errorText(error));
        }
    } else if (n == "LiczznakiDTE1") {
        const int count = int(std::count_if(m_before.table.cells.begin(), m_before.table.cells.end(),
                                            [](const std::string &c) { return !c.empty(); }));
        const std::string_view word = table::EntryWord(count);
        expectMessage(QMessageBox::NoIcon, QStringLiteral("liczenie"),
                      QStringLiteral("Znaleziono %1").arg(count) + QString::fromUtf8(word.data(), qsizetype(word.size())));
    } else if (n == "O1") {
        expectMessage(QMessageBox::NoIcon, QStringLiteral("Powstał 28.VI.2004 rok"));
    } else if (n == "plus1" || n == "minus1") {
        const int level = std::clamp(m_before.zoom + (n == "plus1" ? 1 : -1), 0, 2);
        if (level != m_before.zoom && level > 0)
            m_expected.fontPoints = level == 1 ? 7 : 9;
        m_expected.zoom = level;
    } else if (n == "Czcionka1") {
        if (m_fontAnswer) {
            m_expected.fontFamily = m_fontAnswer->family();
            m_expected.fontPoints = m_fontAnswer->pointSize();
        }
    } else if (n == "Zak1") {
        if (!m_before.bookmarksShown)
            m_backup = m_before.table.bookmarks;
        m_expected.bookmarksShown = true;
    } else if (n == "Usu1") {
        m_expected.deleteShown = true;
    } else if (n == "Windows12501") {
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
    if (chance(0.2))
        urls.append(QUrl(QStringLiteral("https://example.invalid/remote.tbl")));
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
    if (enter.isAccepted() == first.isEmpty()) {
        fault(QStringLiteral("the window %1 files to drop").arg(enter.isAccepted() ? "took no" : "refused"));
        return;
    }
    if (!enter.isAccepted())
        return;
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form(), &drop);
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
        static const char *const counts[] = {"1", "2", "3", "5", "8", "15", "16", "0", "17", "99", "-3", "+4", "", "007"};
        const QString text = QString::fromLatin1(counts[pick(std::size(counts))]);
        m_doing += QStringLiteral(" count \"%1\"").arg(text);
        click(d.nr);   // into the field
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
        const bool byEnter = chance(0.5) && QApplication::focusWidget() != d.Button2;
        m_doing += byEnter ? QStringLiteral(" Enter") : QStringLiteral(" Usuń");
        const bool alongRow = d.RCol->isChecked();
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
        const int n = table::ParseInteger(d.nr->cleanText().toStdString()).value_or(1);
        m_doing += QStringLiteral(" %1 %2").arg(n).arg(alongRow ? "along" : "down");
        const QModelIndex at = m_before.current;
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

// ---- The bookmark editor

void Soak::bookmarkStep()
{
    TForm3 &b = bookmarkEditor();
    if (!b.isVisible()) {
        command(commandNamed("Zak1"), chance(0.5));
        return;
    }
    if (!activate(&b))
        return;
    const int kind = between(0, 19);
    if (kind < 7) {
        bookmarkType();
        return;
    }
    if (kind < 13) {
        bookmarkKey();
        return;
    }
    table::BookmarkList &list = m_expected.table.bookmarks;
    switch (kind) {
    case 13: case 14: {
        m_doing += QStringLiteral(" Dodaj");
        const int selected = b.Tablica->currentIndex().row();
        click(b.findChild<QPushButton *>(QStringLiteral("BitBtn1")));
        if (selected < 0 || selected >= int(list.size()) || !(list[std::size_t(selected)] == table::Bookmark{}))
            list.emplace_back();
        return;
    }
    case 15: case 16:
        m_doing += QStringLiteral(" Usuń");
        click(b.findChild<QPushButton *>(QStringLiteral("BitBtn4")));
        if (list.empty())
            expectMessage(QMessageBox::Critical, QStringLiteral("Morvane"), QStringLiteral("List index out of bounds (0)"));
        else
            list.pop_back();
        return;
    case 17:
        m_doing += QStringLiteral(" OK");
        click(b.findChild<QPushButton *>(QStringLiteral("BitBtn2")));
        m_expected.bookmarksShown = false;
        return;
    case 18:
        m_doing += QStringLiteral(" Anuluj");
        click(b.findChild<QPushButton *>(QStringLiteral("BitBtn3")));
        list = m_backup;
        m_expected.bookmarksShown = false;
        return;
    default:
        m_doing += QStringLiteral(" closed");
        b.close();
        m_expected.bookmarksShown = false;
        return;
    }
}

void Soak::bookmarkType()
{
    ValueListEditor &view = *bookmarkEditor().Tablica;
    // Into the list: the user clicks its current cell.
    const QModelIndex current = view.currentIndex();
    view.scrollTo(current);
    click(view.viewport(), view.visualRect(current).center());
    QLineEdit *editor = view.cellEditor();
    if (!editor || QApplication::focusWidget() != editor) {
        fault(QStringLiteral("a click into the bookmark list left its editor without the keyboard"));
        return;
    }
    const QString typed = randomText(5, current.column() == 0);
    m_doing += QStringLiteral(" type \"%1\" at (%2, %3)").arg(typed).arg(current.row()).arg(current.column());
    expectEditor(editor, typed, 0);
    typeText(typed);
}

void Soak::bookmarkKey()
{
    ValueListEditor &view = *bookmarkEditor().Tablica;
    QWidget *to = keyTarget();
    if (!to)
        return;
    const QModelIndex current = view.currentIndex();
    const int row = current.row();
    table::BookmarkList &list = m_expected.table.bookmarks;
    const bool inList = to == view.cellEditor();
    const bool addressed = row >= 0 && row < int(list.size()) && !list[std::size_t(row)].address.empty();

    switch (between(0, 9)) {
    case 0: case 1: case 2: {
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
        if (inList && addressed && row == view.model()->rowCount() - 1)
            list.emplace_back();
        m_bookmarksFree = !inList;
        sendKey(to, Qt::Key_Down, Qt::NoModifier);
        return;
    case 4:
        m_doing += QStringLiteral(" Insert");
        if (inList && addressed)
            list.insert(list.begin() + row, table::Bookmark{});
        m_bookmarksFree = !inList;
        sendKey(to, Qt::Key_Insert, Qt::NoModifier);
        return;
    case 5:
        m_doing += QStringLiteral(" Ctrl+Delete");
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
        settle();
        if (!bookmarkEditor().isVisible()) {
            list = m_backup;
            m_expected.bookmarksShown = false;
        } else if (inList && row < int(list.size())) {
            m_doing += QStringLiteral(" (took back row %1)").arg(row);
            list[std::size_t(row)] = bookmarkEditor().bookmarkList().at(std::size_t(row));
        }
        return;
    }
    }
}

// ---- The multi-byte entries and the hidden lines

void Soak::entriesStep()
{
    if (TForm5 *h = hiddenLines(); h && h->isVisible() && chance(0.2)) {
        m_doing += QStringLiteral(" hidden lines closed");
        h->close();
        m_expected.hiddenLinesShown = false;
        return;
    }
    TForm4 *e = entriesEditor();
    if (!e || !e->isVisible()) {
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

void Soak::watchNewModels()
{
    // The tool windows made on first use get their models watched too.
    using Mode = QAbstractItemModelTester::FailureReportingMode;
    if (TForm4 *e = entriesEditor(); e && m_watchedEntries != e) {
        m_watchedEntries = e;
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
        g->askSaveName = [] { return QString(); };
    }
    if (TForm10 *t = tilesWindow(); t && m_watchedTiles != t) {
        m_watchedTiles = t;
        t->askFileName = [this] { return chance(0.1) ? QString() : chance(0.5) ? randomGameName() : randomOpenName(); };
        t->settingsFile = m_f.path(QStringLiteral("kafelki.ini"));
    }
    if (TForm5 *h = hiddenLines(); h && m_watchedHiddenLines != h) {
        m_watchedHiddenLines = h;
        m_testers.push_back(std::make_unique<QAbstractItemModelTester>(h->Lista->model(), Mode::QtTest));
    }
}

// ---- The tools: preview, relative search, table check

void Soak::toolsStep()
{
    TForm6 *p = preview();
    TForm7 *r = relativeSearch();
    TForm8 *c = tableCheck();
    const int which = between(0, 2);
    QWidget *window = which == 0 ? static_cast<QWidget *>(p) : which == 1 ? static_cast<QWidget *>(r) : c;
    if (!window || !window->isVisible()) {
        command(commandNamed(which == 0 ? "Podglad1" : which == 1 ? "Szukaniewzgledne1" : "Sprawdztablice1"), false);
        return;
    }
    if (chance(0.1)) {
        m_doing += QLatin1Char(' ') + window->objectName() + QStringLiteral(" closed");
        window->close();
        return;
    }
    if (!activate(window))
        return;
    m_doing += QLatin1Char(' ') + window->objectName();
    if (which == 0) {
        switch (between(0, 4)) {
        case 0:
            m_doing += QStringLiteral(" bytes");
            click(p->Bajty);
            p->Bajty->selectAll();
            typeText(QString::number(between(0, 0xFFFFFF), 16) + (chance(0.3) ? QStringLiteral(" zz") : QString()));
            return;
        case 1:
            m_doing += QStringLiteral(" text");
            click(p->Tekst);
            typeText(randomText(6));
            return;
        case 2:
            m_doing += QStringLiteral(" file");
            click(p->OtworzPlik);
            return;
        default:
            m_doing += QStringLiteral(" step");
            click(chance(0.5) ? p->Wstecz : p->Naprzod);
            return;
        }
    }
    if (which == 1) {
        switch (between(0, 4)) {
        case 0:
            m_doing += QStringLiteral(" file");
            click(r->OtworzPlik);
            return;
        case 1: {
            static const char *const words[] = {"abc", "HELLO", "ab", "zzz", "Ala", "the"};
            m_doing += QStringLiteral(" word");
            click(r->Slowo);
            r->Slowo->selectAll();
            typeText(QString::fromLatin1(words[pick(std::size(words))]));
            return;
        }
        case 2:
            m_doing += QStringLiteral(" search");
            click(r->Szukaj);
            return;
        default:
            // A hit chosen and applied writes its alphabet into the cells,
            // with a snapshot for undo: checked by the invariants only.
            if (r->Trafienia->topLevelItemCount() == 0)
                return;
            m_doing += QStringLiteral(" apply");
            r->Trafienia->setCurrentItem(r->Trafienia->topLevelItem(int(pick(std::size_t(r->Trafienia->topLevelItemCount())))));
            click(r->Zastosuj);
            m_cellsFree = true;
            return;
        }
    }
    if (chance(0.5)) {
        m_doing += QStringLiteral(" check");
        click(c->Sprawdz);
    } else if (c->Problemy->count() > 0) {
        // Choosing a problem selects its cell.
        m_doing += QStringLiteral(" choose");
        c->Problemy->setCurrentRow(int(pick(std::size_t(c->Problemy->count()))));
        m_positionFree = true;
    }
}

// ---- The game file window

QString Soak::randomGameName()
{
    const int kind = between(0, 19);
    if (kind == 0)
        return m_f.path(QStringLiteral("missing/game.bin"));
    if (kind == 1)
        return m_f.path(QStringLiteral("sub"));   // a folder
    if (kind == 2) {
        FormsFixture::writeFile(m_f.path(QStringLiteral("empty.bin")), "");
        return m_f.path(QStringLiteral("empty.bin"));
    }
    if (m_games.size() < 3 || kind < 5) {
        const QString name = m_f.path(QStringLiteral("game%1.bin").arg(m_games.size()));
        std::string bytes;
        for (int n = between(1, chance(0.2) ? 70000 : 3000); n > 0; --n)
            bytes += static_cast<char>(chance(0.5) ? between(0x20, 0x7E) : between(0, 255));
        FormsFixture::writeFile(name, bytes);
        if (!m_games.contains(name))
            m_games.append(name);
        return name;
    }
    return m_games[qsizetype(pick(std::size_t(m_games.size())))];
}

// The tiles: a file opened, its layout changed, a glyph clicked or typed
// over, the glyphs recognised and applied. What reaches the cells is checked
// by the invariants only.
void Soak::tilesStep()
{
    TForm10 *t = tilesWindow();
    if (!t || !t->isVisible()) {
        command(commandNamed("Kafelki1"), false);
        return;
    }
    if (chance(0.1)) {
        m_doing += QStringLiteral(" Form10 closed");
        t->close();
        return;
    }
    if (!activate(t))
        return;
    m_doing += QStringLiteral(" Form10");
    m_positionFree = true;
    m_cellsFree = true;
    switch (between(0, 6)) {
    case 0:
        m_doing += QStringLiteral(" file");
        return click(t->OtworzPlik);
    case 1:
        m_doing += QStringLiteral(" layout");
        t->Format->setCurrentIndex(int(pick(std::size_t(t->Format->count()))));
        t->Rozmiar->setCurrentIndex(int(pick(std::size_t(t->Rozmiar->count()))));
        return click(chance(0.5) ? t->BajtDalej : t->KafelekWstecz);
    case 2:
        m_doing += QStringLiteral(" key");
        click(t->PierwszyKlucz);
        t->PierwszyKlucz->selectAll();
        return typeText(QString::number(between(0, 0x1FF), 16));
    case 3:
    case 4: {
        if (t->Widok->visibleCount() == 0)
            return;
        const std::size_t glyph = t->Widok->firstVisible() + pick(t->Widok->visibleCount());
        m_doing += QStringLiteral(" glyph %1").arg(glyph);
        click(t->Widok->viewport(), t->Widok->glyphRect(glyph).center());
        if (chance(0.5))
            typeText(randomText(1));
        return;
    }
    default:
        m_doing += QStringLiteral(" recognise");
        click(t->Rozpoznaj);
        if (t->Zastosuj->isEnabled() && chance(0.7))
            click(t->Zastosuj);
        return;
    }
}

void Soak::gameStep()
{
    TForm9 *g = gameWindow();
    if (!g || !g->isVisible()) {
        command(commandNamed("Plikgry1"), false);
        return;
    }
    if (!activate(g))
        return;
    m_doing += QStringLiteral(" Form9");
    const table::GameFile *file = g->file();
    if (!file || chance(0.08)) {
        m_doing += QStringLiteral(" file");
        click(g->OtworzPlik);
        return checkGame();
    }
    const std::string before = file->read(0, file->size());
    // Cut by another program and not read again: the steps are driven, not
    // foretold.
    if (before.size() != file->size())
        m_gameKnown = false;
    std::string expected = before;
    bool changes = false;   // the step may push one change
    switch (between(0, 11)) {
    case 0:
    case 1: {
        // Hex typed at an address gone to: one byte.
        const std::size_t at = pick(file->size());
        const char byte = static_cast<char>(between(0, 255));
        const QString digits = QString::fromStdString(table::HexBytes(std::string(1, byte)));
        m_doing += QStringLiteral(" hex %1 at %2").arg(digits).arg(at);
        click(g->Adres);
        g->Adres->selectAll();
        typeText(QStringLiteral("$%1").arg(at, 0, 16));
        sendKey(keyTarget(), Qt::Key_Return, {});
        if (keyTarget() != g->Widok)
            return static_cast<void>(fault(QStringLiteral("going to an address left the keyboard off the view")));
        typeText(digits);
        if (m_gameKnown)
            expected[at] = byte;
        changes = true;
        break;
    }
    case 2: {
        // Keys that move and select in the view.
        static const std::pair<int, Qt::KeyboardModifiers> keys[] = {
            {Qt::Key_Left, Qt::NoModifier},      {Qt::Key_Right, Qt::ShiftModifier}, {Qt::Key_Down, Qt::NoModifier},
            {Qt::Key_Up, Qt::ShiftModifier},     {Qt::Key_PageDown, Qt::NoModifier}, {Qt::Key_PageUp, Qt::ShiftModifier},
            {Qt::Key_End, Qt::ShiftModifier},    {Qt::Key_Home, Qt::NoModifier},     {Qt::Key_End, Qt::ControlModifier},
            {Qt::Key_Home, Qt::ControlModifier},
        };
        m_doing += QStringLiteral(" keys");
        click(g->Widok->viewport(), QPoint(between(0, g->Widok->viewport()->width() - 1),
                                           between(0, g->Widok->viewport()->height() - 1)));
        for (int n = between(1, 6); n > 0; --n) {
            const auto &[key, modifiers] = keys[pick(std::size(keys))];
            sendKey(keyTarget(), key, modifiers);
        }
        break;
    }
    case 3:
    case 4: {
        // A text of the table's own characters, or any, over the selection
        // or the string at the cursor, under the room rule.
        const table::Codec codec = tableCodec(form().document().document());
        // A string keeps the room it had, which the window remembers.
        const table::FileString room = g->room();
        std::string bytes;
        for (int n = between(0, 8); n > 0; --n)
            bytes += static_cast<char>(between(0, 255));
        const QString text = chance(0.7) ? TextCodec::oneLine(codec.decode(bytes, {.stopAtEnd = false, .unmapped = {}}).text)
                                         : randomText(6);
        m_doing += QStringLiteral(" text \"%1\" at %2+%3").arg(text).arg(room.start).arg(room.size);
        click(g->Tekst);
        g->Tekst->selectAll();
        typeText(text);
        // What the typing left in the line: control characters are not typed.
        const QString typed = g->Tekst->text();
        sendKey(keyTarget(), Qt::Key_Return, {});
        if (!m_gameKnown)
            break;
        const table::Placement placement =
            table::PlaceText(codec, QString(typed).replace(QChar(0x21B5), QLatin1Char('\n')).toStdString(),
                             table::Encoding::Utf8, std::string_view(before).substr(room.start, room.size));
        // Bytes that would read back as another text are not written; a
        // selection's rest takes the table's one-byte space, or nothing is.
        std::string written = placement.bytes;
        const table::Encoded space = codec.encode(" ", table::Encoding::Utf8);
        const bool filled = !g->Widok->hasSelection() || written.size() >= room.size
                            || (space.ok() && space.bytes.size() == 1);
        if (filled && g->Widok->hasSelection())
            written.resize(room.size, space.bytes.empty() ? '\0' : space.bytes.front());
        if (placement.fits() && !placement.decodedBack && filled)
            expected.replace(room.start, written.size(), written);
        changes = true;
        break;
    }
    case 5:
        m_doing += QStringLiteral(" undo");
        click(g->Widok->viewport());
        sendKey(keyTarget(), Qt::Key_Z, Qt::ControlModifier);
        if (m_gameKnown && m_gameAt > 0)
            expected = m_gameHistory[--m_gameAt];
        break;
    case 6:
        m_doing += QStringLiteral(" redo");
        click(g->Widok->viewport());
        sendKey(keyTarget(), Qt::Key_Y, Qt::ControlModifier);
        if (m_gameKnown && m_gameAt + 1 < m_gameHistory.size())
            expected = m_gameHistory[++m_gameAt];
        break;
    case 7: {
        m_doing += QStringLiteral(" save");
        const bool same = file->onDisk() == table::GameFile::OnDisk::Same;
        const QString name = QString::fromStdString(file->name());
        click(g->Widok->viewport());
        sendKey(keyTarget(), Qt::Key_S, Qt::ControlModifier);
        if (m_gameKnown && same) {
            if (FormsFixture::readFile(name) != before)
                return static_cast<void>(fault(QStringLiteral("the save wrote other bytes than the window holds")));
            if (g->isWindowModified() || !g->undoStack()->isClean())
                return static_cast<void>(fault(QStringLiteral("saved, but still marked unsaved")));
        }
        break;
    }
    case 8:
    case 9: {
        // Found bytes are the bytes looked for: some of the file's own, while
        // another program has not cut it all away.
        if (before.empty())
            break;
        const bool hex = chance(0.5);
        const std::string needle = before.substr(pick(before.size()), std::size_t(between(1, 3)));
        const table::Codec codec = tableCodec(form().document().document());
        const QString typed = hex ? TextCodec::hexBytes(needle) : TextCodec::oneLine(codec.decode(needle, {.stopAtEnd = false, .unmapped = {}}).text);
        m_doing += QStringLiteral(" find %1 \"%2\"").arg(hex ? QStringLiteral("hex") : QStringLiteral("text"), typed);
        click(g->Szukane);
        g->Szukane->selectAll();
        typeText(typed);
        click(hex ? g->SzukajBajtow : g->SzukajTekstu);
        const table::Encoded encoded =
            codec.encode(g->Szukane->text().replace(QChar(0x21B5), QLatin1Char('\n')).toStdString(), table::Encoding::Utf8);
        // A text with no bytes is no search: the hits are the last ones.
        if (!hex && !encoded.unmapped.empty())
            break;
        const std::string sought = hex ? needle : encoded.bytes;
        for (const std::size_t hit : g->hits())
            if (file->read(hit, sought.size()) != sought)
                return static_cast<void>(fault(QStringLiteral("a hit at %1 holds other bytes (typed \"%2\")").arg(hit).arg(g->Szukane->text())));
        if (hex && m_gameKnown && g->hits().empty())
            return static_cast<void>(fault(QStringLiteral("bytes taken from the file were not found")));
        break;
    }
    case 10: {
        // Another program rewrites the file, or cuts it.
        const QString name = QString::fromStdString(file->name());
        std::string bytes;
        for (int n = between(0, int(before.size()) + 100); n > 0; --n)
            bytes += static_cast<char>(between(0, 255));
        m_doing += QStringLiteral(" rewritten by another program to %1 bytes").arg(bytes.size());
        FormsFixture::writeFile(name, bytes);
        m_gameKnown = false;
        QTest::qWait(20);   // the system's notice of the change comes when it comes
        g->Widok->grab();
        return checkGame();
    }
    default:
        m_doing += QStringLiteral(" reload");
        click(g->Wczytaj);
        return checkGame();
    }
    if (changes && m_gameKnown && expected != before) {
        m_gameHistory.resize(m_gameAt + 1);
        m_gameHistory.push_back(expected);
        ++m_gameAt;
    }
    if (m_gameKnown && g->file() == file && file->onDisk() == table::GameFile::OnDisk::Same) {
        const std::string actual = file->read(0, file->size());
        if (actual != expected) {
            const std::size_t at = std::size_t(std::ranges::mismatch(actual, expected).in1 - actual.begin());
            return static_cast<void>(fault(QStringLiteral("the window holds other bytes than the step gives (%4 %5), from %1: %2, not %3")
                                               .arg(at).arg(g->Tekst->text()).arg(g->Uwagi->text())
                                               .arg(TextCodec::hexBytes(std::string_view(actual).substr(at, 8)),
                                                    TextCodec::hexBytes(std::string_view(expected).substr(at, 8)))));
        }
    }
    checkGame();
}

void Soak::checkGame()
{
    TForm9 *g = gameWindow();
    if (!g || m_failed)
        return;
    const table::GameFile *file = g->file();
    if (!file)
        return;
    if (g->isWindowModified() != !g->undoStack()->isClean())
        return static_cast<void>(fault(QStringLiteral("the title's unsaved mark is not the undo stack's")));
    const bool same = file->onDisk() == table::GameFile::OnDisk::Same;
    // Read afresh, the file starts the history again.
    if (g->undoStack()->count() == 0 && same) {
        m_gameHistory = {file->read(0, file->size())};
        m_gameAt = 0;
        m_gameKnown = true;
    }
    if (!m_gameKnown || !same)
        return;
    if (g->undoStack()->index() != int(m_gameAt) || g->undoStack()->count() != int(m_gameHistory.size() - 1))
        return static_cast<void>(fault(QStringLiteral("the undo stack is at %1 of %2, the changes at %3 of %4")
                                           .arg(g->undoStack()->index()).arg(g->undoStack()->count())
                                           .arg(m_gameAt).arg(m_gameHistory.size() - 1)));
    const std::string bytes = file->read(0, file->size());
    const std::string disk = FormsFixture::readFile(QString::fromStdString(file->name()));
    if (bytes != m_gameHistory[m_gameAt])
        return static_cast<void>(fault(QStringLiteral("the window holds other bytes than its changes give")));
    for (std::size_t at = 0; at < bytes.size(); ++at)
        if (file->isChanged(at) != (bytes[at] != disk[at]))
            return static_cast<void>(fault(QStringLiteral("byte %1 is marked otherwise than it differs from the disk").arg(at)));
    // The view shows the bytes of its top row.
    const std::size_t top = g->Widok->topOffset();
    const QString row = g->Widok->rowText(0);
    const QString hex = TextCodec::hexBytes(std::string_view(bytes).substr(std::min(top, bytes.size()), std::size_t(g->Widok->bytesPerRow())));
    if (!row.contains(QStringLiteral("  ") + hex + QStringLiteral("  ")))
        fault(QStringLiteral("the view's top row \"%1\" shows other bytes than %2").arg(row, hex));
}

// ---- Predictions

void Soak::changeCells(const std::function<void(table::Grid &)> &change)
{
    table::Grid grid;
    fill(grid, m_expected.table.cells);
    change(grid);
    m_expected.table.cells = cellsOf(grid);
}

void Soak::clearTable()
{
    m_expected.undo = m_expected.table.cells;
    m_expected.table.cells = {};
}

void Soak::expectOpen(const QString &name, bool fromMenu)
{
    // What is no regular file is refused before anything changes.
    try {
        table::CheckTableFile(encodeName(name));
    } catch (const table::TableError &error) {
        expectMessage(QMessageBox::Critical, QStringLiteral("Morvane"), TForm1::errorText(error), name);
        return;
    }
    clearTable();
    m_expected.table.bookmarks.clear();
    m_expected.table.otherLines.clear();
    m_expected.fileName = name;
    table::Grid grid;
    fill(grid, m_expected.table.cells);
    table::FileLayout layout;
    const auto read = qScopeGuard([&] {
        m_expected.byteOrderMark = layout.byteOrderMark;
        m_expected.encoding = layout.encoding();
    });
    try {
        table::BookmarkRows rows;
        // What was read before a failure is the table's too.
        const auto kept = qScopeGuard([&] { m_expected.table.bookmarks = rows.list(); });
        table::LoadTable(encodeName(name), grid, m_expected.table.otherLines, rows, &layout);
        QString title = QStringLiteral("Morvane -") + name;
        m_expected.title = title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
        if (fromMenu)
            m_expected.clearEnabled = true;
        // No entry at all and a NUL byte: a notice that this is no table.
        const auto nul = [](std::string_view text) { return text.find('\0') != std::string_view::npos; };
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
    m_expected.table.cells = cellsOf(grid);
}

void Soak::expectSaveTo(const QString &name, bool asked)
{
    const QString written = QString::fromStdString(table::TblFileName(name.toStdString()));
    if (asked && m_saveTargetExisted && !m_overwriteAnswer) {
        // The user keeps the file: nothing is saved, nothing changes.
        m_expected.fileName = m_before.fileName;
        return;
    }
    if (QFileInfo(written).dir().exists()) {
        if (asked) {
            QString title = QStringLiteral("Morvane -") + name;
            m_expected.title = title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
        }
        m_written.append(written);
        if (!m_tables.contains(written))
            m_tables.append(written);
    } else {
        expectMessage(QMessageBox::Critical, QStringLiteral("Morvane"), {}, written);
        // A failed Save As keeps the name the table had.
        if (asked)
            m_expected.fileName = m_before.fileName;
    }
}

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
    int from = editor->hasSelectedText() ? editor->selectionStart() : editor->cursorPosition();
    int length = editor->hasSelectedText() ? int(editor->selectedText().size()) : 0;
    if (key == Qt::Key_Backspace && length == 0 && from > 0) {
        --from;
        length = 1;
    } else if (key == Qt::Key_Delete && length == 0 && from < text.size()) {
        length = 1;
    }
    if (key == 0 && insert.isEmpty())
        return;   // nothing typed: a selection stays
    text.replace(from, length, insert);
    if (text.size() > editor->maxLength())
        return;
    const auto bytes = TextCodec::toBytes(text, m_before.encoding);
    if (!bytes) {
        fault(QStringLiteral("typed text with no bytes"));
        return;
    }
    if (editor->window() == &form()) {
        std::string &cell = m_expected.table.cells[std::size_t(byteOf(m_before.current))];
        if (TextCodec::isEditable(cell, m_before.encoding))
            cell = *bytes;
        return;
    }
    // The bookmark list: its blank row joins the list once typed into.
    const QModelIndex at = bookmarkEditor().Tablica->currentIndex();
    table::BookmarkList &list = m_expected.table.bookmarks;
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

void Soak::expectMessage(QMessageBox::Icon icon, const QString &caption, const QString &text, const QString &detail)
{
    m_messages.push_back({icon, caption, text, detail});
}

// ---- Checks

bool Soak::fault(const QString &what)
{
    if (!m_failed)
        std::printf("soak: FAULT at step %lld (%s): %s\n", m_step, qPrintable(m_doing), qPrintable(what));
    m_failed = true;
    return false;
}

void Soak::compare(const State &actual)
{
    const State &e = m_expected;
    for (int byte = 0; byte < 256 && !m_cellsFree; ++byte)
        if (actual.table.cells[std::size_t(byte)] != e.table.cells[std::size_t(byte)]) {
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
    if (m_failed)
        return;

    // The read-out shows the cell as it was when last selected, in the
    // table's encoding of now.
    if (actual.current != m_before.current)
        m_selectedBytes = table::PositionText(form().grid(), actual.current.column(), actual.current.row());
    const QString position = readOut(m_selectedBytes, actual.encoding);
    if (actual.position != position)
        fault(QStringLiteral("read-out \"%1\", expected \"%2\"").arg(actual.position.left(80), position.left(80)));

    // Exactly the boxes expected, in order.
    if (m_f.messages.size() != m_messages.size()) {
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

void Soak::checkInvariants()
{
    TForm1 &f = form();
    StringGrid &grid = m_f.grid();
    const QAbstractItemModel &model = *grid.model();
    const table::Grid &core = f.grid();

    // The labels, in the core and as shown; the model shows the core.
    if (!core.Cells(0, 0).empty())
        fault(QStringLiteral("the corner cell holds text"));
    for (int i = 1; i <= 16; ++i) {
        const std::string digit = table::HexDigitText(std::uint8_t(i - 1));
        if (core.Cells(i, 0) != digit || core.Cells(0, i) != digit)
            fault(QStringLiteral("label %1 changed").arg(i));
    }
    // A marker read with a label shows the label.
    const auto shownText = [&core](int col, int row) {
        const std::string &text = core.Cells(col, row);
        if (table::Grid::isDataCell(col, row) && (text == "{/}" || text == "{*}"))
            if (const auto label = table::MarkerLabel(core.markerLine(table::Grid::byteOf(col, row)));
                label && !label->empty())
                return std::string(*label);
        return text;
    };
    for (int row = 0; row < 17 && !m_failed; ++row)
        for (int col = 0; col < 17 && !m_failed; ++col)
            if (model.index(row, col).data().toString() != TextCodec::toDisplay(shownText(col, row), f.encoding()))
                fault(QStringLiteral("the model shows another text than the core in (%1, %2)").arg(col).arg(row));

    // The remembered cell is the selected one, and the editor is open on it.
    const QModelIndex current = grid.currentIndex();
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
    if (text.size() <= editor->maxLength() && editor->text() != text)
        fault(QStringLiteral("the editor shows \"%1\", the cell holds \"%2\"").arg(editor->text().left(60), text.left(60)));
    if (QApplication::activeWindow() == &f && QApplication::focusWidget() != editor)
        fault(QStringLiteral("the main window is active but its editor has no keyboard"));

    // The bookmark list as its editor shows it.
    const QAbstractItemModel &rows = *bookmarkEditor().Tablica->model();
    const table::BookmarkList &list = bookmarkEditor().bookmarkList();
    if (rows.rowCount() != std::max<int>(1, int(list.size())))
        return static_cast<void>(fault(QStringLiteral("the list shows %1 rows for %2 bookmarks").arg(rows.rowCount()).arg(list.size())));
    for (std::size_t r = 0; r < std::min<std::size_t>(list.size(), 300) && !m_failed; ++r)
        if (rows.index(int(r), 0).data().toString() != TextCodec::toDisplay(list[r].address, f.encoding())
            || rows.index(int(r), 1).data().toString() != TextCodec::toDisplay(list[r].content, f.encoding()))
            fault(QStringLiteral("the list shows row %1 otherwise than it holds it").arg(r));
}

// ---- Every open window against the document
//
// After each step every window that is open shows the document as it is
// now, read afresh here from the table alone: the grid's marks, the
// bookmark list, the entries list (when it holds no changes of its own), the
// hidden lines, Podgląd's decoding and the check's result.

void Soak::checkWindows()
{
    const table::Document &doc = form().document().document();
    const std::vector<table::MultiByteEntry> entries = table::MultiByteEntries(doc.OtherLines());
    checkMarks(entries);
    if (!m_failed && bookmarkEditor().bookmarkList() != doc.bookmarks())
        fault(QStringLiteral("the bookmark editor holds other bookmarks than the table"));
    if (TForm4 *e = entriesEditor(); !m_failed && e && e->isVisible())
        checkEntries(*e, doc);
    if (TForm5 *h = hiddenLines(); !m_failed && h && h->isVisible())
        checkHiddenLines(*h, doc);
    if (TForm6 *p = preview(); !m_failed && p && p->isVisible())
        checkPreview(*p, doc);
    if (TForm8 *c = tableCheck(); !m_failed && c && c->isVisible() && !c->isOutdated()
                                  && c->problems() != table::CheckTable(doc.tableText(), doc.encoding()))
        fault(QStringLiteral("Sprawdź tablicę shows the result of another table"));
}

void Soak::checkMarks(const std::vector<table::MultiByteEntry> &entries)
{
    std::array<qulonglong, 256> counts{};
    for (const table::MultiByteEntry &entry : entries)
        ++counts[std::uint8_t(entry.key[0])];
    const QAbstractItemModel &model = *m_f.grid().model();
    for (int byte = 0; byte < 256 && !m_failed; ++byte) {
        const QModelIndex cell = model.index(table::Grid::rowOf(byte), table::Grid::colOf(byte));
        if (cell.data(CellRole::MultiByteEntries).toULongLong() != counts[std::size_t(byte)])
            fault(QStringLiteral("the grid marks %1 entries at %2, the table has %3")
                      .arg(cell.data(CellRole::MultiByteEntries).toULongLong())
                      .arg(byte, 2, 16, QLatin1Char('0'))
                      .arg(counts[std::size_t(byte)]));
    }
}

void Soak::checkEntries(TForm4 &window, const table::Document &doc)
{
    const MultiByteModel &shown = *window.entries();
    if (shown.list().changed())
        return;   // the window's own changes, until OK
    // The same list read afresh, limited as the window says it is.
    MultiByteModel expected;
    expected.reset(&doc.multiByteEntries(), &doc.OtherLines(), doc.encoding());
    const QString filter = window.Filtr1->text();
    if (window.Filtr1->isChecked())
        expected.setLeadByte(std::uint8_t(*table::HexDigitValue(filter.right(2).left(1).toStdString()) * 16
                                          + *table::HexDigitValue(filter.right(1).toStdString())));
    if (shown.rowCount() != expected.rowCount())
        return static_cast<void>(fault(QStringLiteral("the entries list shows %1 rows, the table has %2")
                                           .arg(shown.rowCount()).arg(expected.rowCount())));
    for (int row = 0; row < std::min(shown.rowCount(), 300) && !m_failed; ++row)
        for (int col = 0; col < 2; ++col)
            if (shown.index(row, col).data() != expected.index(row, col).data())
                fault(QStringLiteral("the entries list shows \"%1\" at (%2, %3), the table \"%4\"")
                          .arg(shown.index(row, col).data().toString()).arg(row).arg(col)
                          .arg(expected.index(row, col).data().toString()));
}

void Soak::checkHiddenLines(TForm5 &window, const table::Document &doc)
{
    const QAbstractItemModel &shown = *window.Lista->model();
    const std::vector<table::LinePlace> places = table::LinesOtherThanEntries(doc.OtherLines());
    const std::vector<std::size_t> &numbers = doc.hiddenLineNumbers();
    if (shown.rowCount() != int(places.size()) || numbers.size() != places.size())
        return static_cast<void>(fault(QStringLiteral("the hidden lines show %1 rows, the table has %2")
                                           .arg(shown.rowCount()).arg(places.size())));
    for (std::size_t row = 0; row < std::min<std::size_t>(places.size(), 300) && !m_failed; ++row) {
        const std::string_view line = std::string_view(doc.OtherLines()).substr(places[row].offset, places[row].length);
        if (shown.index(int(row), 0).data().toULongLong() != numbers[row]
            || !TextCodec::toDisplay(line, doc.encoding()).startsWith(shown.index(int(row), 1).data().toString()))
            fault(QStringLiteral("hidden line %1 is shown otherwise than the table holds it").arg(row));
    }
}

table::Codec Soak::tableCodec(const table::Document &doc)
{
    return table::Codec(table::Utf8Keys(table::TableKeys(doc.grid(), doc.OtherLines()), doc.encoding()));
}

void Soak::checkPreview(TForm6 &window, const table::Document &doc)
{
    const table::Codec codec = tableCodec(doc);
    // As a text view gives back what it was given.
    const auto asShown = [](const std::string &utf8) {
        QPlainTextEdit view;
        view.setPlainText(QString::fromUtf8(utf8));
        return view.toPlainText();
    };
    QString digits = window.Bajty->text();
    digits.removeIf([](QChar c) { return c.isSpace(); });
    const QByteArray latin = digits.toLatin1();
    const table::HexReading bytes = table::ReadHexBytes(std::string_view(latin.constData(), std::size_t(latin.size())));
    if (!bytes.fault) {
        // The bytes decoded, or, when the text was typed last, the text
        // encoded.
        const std::string typed = window.Tekst->toPlainText().toStdString();
        const table::DecodeOptions continuing{.stopAtEnd = false, .unmapped = {}};
        if (window.Tekst->toPlainText() != asShown(codec.decode(bytes.bytes, continuing).text)
            && window.Bajty->text() != TextCodec::hexBytes(codec.encode(typed, table::Encoding::Utf8).bytes))
            return static_cast<void>(fault(QStringLiteral("Podgląd shows \"%1\" for bytes %2 of another table")
                                               .arg(window.Tekst->toPlainText().left(60), window.Bajty->text().left(60))));
    }
    // The file's bytes as the window shows them, string after string.
    std::string file;
    for (const QString &row : window.PlikHex->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QByteArray hex = row.mid(row.indexOf(QStringLiteral("  ")) + 2).remove(QLatin1Char(' ')).toLatin1();
        file += table::ReadHexBytes(std::string_view(hex.constData(), std::size_t(hex.size()))).bytes;
    }
    if (window.PlikTekst->toPlainText() != asShown(table::StringsText(codec, file)))
        fault(QStringLiteral("Podgląd shows its file as another table reads it"));
}

void Soak::checkSaved(const QString &written)
{
    // The file loads back to the table saved: cells, other lines and the
    // bookmarks with content.
    table::Grid grid;
    table::FillHeaders(grid);
    Table loaded;
    table::FileLayout layout;
    try {
        table::BookmarkRows rows;
        table::LoadTable(encodeName(written), grid, loaded.otherLines, rows, &layout);
        loaded.bookmarks = rows.list();
    } catch (const table::TableError &error) {
        fault(QStringLiteral("the file saved does not load: %1").arg(QString::fromLocal8Bit(error.what())));
        return;
    }
    loaded.cells = cellsOf(grid);
    const Table saved = asSaved(capture().table);
    const bool markInLine = !form().byteOrderMark() && FormsFixture::readFile(written).starts_with(table::ByteOrderMark);
    if (!representable(saved) || markInLine) {
        // Some text holds a line end (the all-codes fill writes them), or a
        // first other line begins with the bytes of a byte order mark, which
        // reads back as the mark: the file must hold exactly what the writer
        // makes of the table.
        table::Grid shownGrid;
        fill(shownGrid, saved.cells);
        if (FormsFixture::readFile(written)
            != table::TableText(shownGrid, saved.otherLines, table::BookmarkRows(saved.bookmarks), form().byteOrderMark()))
            fault(QStringLiteral("%1 holds another text than the table's").arg(written));
        return;
    }
    if (layout.byteOrderMark != form().byteOrderMark())
        fault(QStringLiteral("%1 loads back with the byte order mark %2").arg(written).arg(layout.byteOrderMark));
    else if (loaded.cells != saved.cells)
        fault(QStringLiteral("%1 loads back to other cells").arg(written));
    else if (loaded.otherLines != saved.otherLines)
        fault(QStringLiteral("%1 loads back to other lines \"%2\", saved \"%3\"")
                  .arg(written, shown(loaded.otherLines), shown(saved.otherLines)));
    else if (loaded.bookmarks != saved.bookmarks)
        fault(QStringLiteral("%1 loads back to %2 bookmarks, saved %3")
                  .arg(written).arg(loaded.bookmarks.size()).arg(saved.bookmarks.size()));
}

// ---- The test

class TestSoak : public QObject
{
    Q_OBJECT

private slots:
    void soak()
    {
        std::printf("soak: seed %llu, %lld steps%s\n", static_cast<unsigned long long>(options.seed), options.steps,
                    options.seconds > 0 ? qPrintable(QStringLiteral(" or %1 s").arg(options.seconds)) : "");
        std::fflush(stdout);
        QElapsedTimer clock;
        clock.start();
        Soak soak(options.seed);
        const QDeadlineTimer deadline = options.seconds > 0 ? QDeadlineTimer(options.seconds * 1000)
                                                            : QDeadlineTimer(QDeadlineTimer::Forever);
        const bool clean = soak.run(options.steps, deadline);
        std::printf("soak: seed %llu, %lld steps %s in %.1f s\n", static_cast<unsigned long long>(options.seed),
                    soak.stepsRun(), clean ? "clean" : "with a fault", double(clock.elapsed()) / 1000);
        std::fflush(stdout);
        QVERIFY(clean);
    }
};

namespace {

// Takes the soak's own arguments out of argv, leaving Qt Test's.
void readOptions(int &argc, char **argv)
{
    const auto number = [](const char *text) { return std::strtoll(text, nullptr, 10); };
    options.seed = quint64(QDateTime::currentMSecsSinceEpoch());
    if (const char *seed = std::getenv("MORVANE_SOAK_SEED"))
        options.seed = std::strtoull(seed, nullptr, 10);
    if (const char *steps = std::getenv("MORVANE_SOAK_STEPS"))
        options.steps = number(steps);
    if (const char *seconds = std::getenv("MORVANE_SOAK_SECONDS"))
        options.seconds = number(seconds);
    options.trace = qEnvironmentVariable("MORVANE_SOAK_TRACE") == QLatin1String("1");
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        if (arg == "-trace")
            options.trace = true;
        else if (i + 1 < argc && arg == "-seed")
            options.seed = std::strtoull(argv[++i], nullptr, 10);
        else if (i + 1 < argc && arg == "-steps")
            options.steps = number(argv[++i]);
        else if (i + 1 < argc && arg == "-seconds")
            options.seconds = number(argv[++i]);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
}

} // namespace

int main(int argc, char *argv[])
{
    // Line by line, so that the soak's lines and Qt's warnings come in the
    // order they happened.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    readOptions(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt Test ends a test function after five minutes; a long soak is bounded
    // by its own time or step count (and ctest's time limit).
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT",
                QByteArray::number(options.seconds > 0 ? (options.seconds + 300) * 1000 : qint64(24) * 3600 * 1000));
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    TestSoak test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_Soak.moc"
