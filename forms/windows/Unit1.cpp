#include "windows/Unit1.h"

#include "models/BookmarkModel.h"
#include "model/Editing.h"
#include "text/FileNames.h"
#include "widgets/StringGrid.h"
#include "model/TableError.h"
#include "models/TableModel.h"
#include "widgets/ViewSizes.h"
#include "windows/ToolWindow.h"
#include "text/TextCodec.h"
#include "windows/Unit2.h"
#include "windows/Unit3.h"

#include <QActionGroup>
#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMenuBar>
#include <QSpacerItem>
#include <QStyle>

#include <algorithm>
#include <utility>

namespace {

// The grid's font as the font dialog can show it: the face actually drawn
// (where the one asked for is missing), its own name for the style, and the
// size in points.
QFont shownFont(const QFont &font)
{
    const QFontInfo drawn(font);
    QFont shown(drawn.family());
    shown.setStyleName(drawn.styleName());
    shown.setPointSize(drawn.pointSize());
    shown.setUnderline(font.underline());
    shown.setStrikeOut(font.strikeOut());
    return shown;
}

} // namespace

TForm1::TForm1(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Morvane"));
    setFont(WindowFont());
    setAcceptDrops(true);

    createGrid();
    createDialogs();
    createMenu();
    connectDocument();

    // FormCreate: the first data cell as the current one (the document's
    // grid has its labels from the start).
    Tablica->setCurrentIndex(m_model->index(CurRow, CurCol));
    connect(Tablica, &StringGrid::cellSelected, this, &TForm1::TablicaSelectCell);
    connect(Tablica, &StringGrid::keyDown, this, &TForm1::TablicaKeyDown);

    move(299, 187);
    const PixelSize start = ViewSizes[0].window;
    setOuterSize(start.width, start.height);
}

void TForm1::createGrid()
{
    m_model = new TableModel(document(), this);
    Tablica = new StringGrid(this);
    Tablica->setObjectName(QStringLiteral("Tablica"));
    Tablica->setModel(m_model);
    QFont gridFont(QStringLiteral("Tahoma"));
    gridFont.setPixelSize(9);
    Tablica->setFont(gridFont);
    setCentralWidget(Tablica);
    // The grid before its model, which it would otherwise see go.
    m_grid.add(Tablica);
    m_grid.add(m_model);
}

void TForm1::createDialogs()
{
    askOpenFileName = [this] {
        return ChooseFile(this, "OpenD", QFileDialog::AcceptOpen,
                          {QStringLiteral("Tablice znaków (*.tbl *.tab)"),
                           QStringLiteral("Wszystkie pliki (*)")});
    };
    askSaveFileName = [this] {
        return ChooseFile(this, "SaveD", QFileDialog::AcceptSave,
                          {QStringLiteral("Tablica znaków (*.tbl)")}, FileName());
    };
    askFont = [this](QFont &font) {
        QFontDialog FontD(this);
        FontD.setObjectName(QStringLiteral("FontD"));
        KeepAboveToolWindows(&FontD);
        FontD.setCurrentFont(shownFont(Tablica->font()));
        const QFont offered = FontD.currentFont();
        if (FontD.exec() != QDialog::Accepted)
            return false;
        // The offer confirmed as it stood is the grid's own font, which the
        // dialog can only approximate (a size in pixels, a face standing in).
        font = FontD.selectedFont() == offered ? Tablica->font() : FontD.selectedFont();
        return true;
    };
    askOverwrite = [this](const QString &name) {
        return AskQuestion(this, QStringLiteral("Zapisz jako"),
                           QStringLiteral("Plik %1 już istnieje.\nCzy zastąpić go?").arg(name),
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               == QMessageBox::Yes;
    };
    showMessageBox = [this](QMessageBox::Icon icon, const QString &caption, const QString &text,
                            const QString &detail) {
        showDefaultMessageBox(icon, caption, text, detail);
    };
}

void TForm1::createMenu()
{
    QMenuBar *MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // The bar holds commands and the position read-out, drawn as captioned
    // (spaces included): it stays on the window, never in a desktop's
    // global menu.
    MainMenu1->setNativeMenuBar(false);
    QMenu *Plik1 = MainMenu1->addMenu(QStringLiteral("&Plik"));
    Plik1->setObjectName(QStringLiteral("Plik1"));
    addCommand(Plik1, "Nowy1", QStringLiteral("&Nowy"), Qt::CTRL | Qt::Key_N, &TForm1::Nowy1Click);
    addCommand(Plik1, "Otw1", QStringLiteral("Otwóż..."), Qt::CTRL | Qt::Key_O, &TForm1::Otw1Click);
    addSeparator(Plik1, "N1");
    addCommand(Plik1, "Zapisz1", QStringLiteral("&Zapisz"), Qt::CTRL | Qt::Key_S, &TForm1::Zapisz1Click);
    addCommand(Plik1, "Zapiszjako1", QStringLiteral("Zapi&sz jako..."), {}, &TForm1::Zapiszjako1Click);
    addSeparator(Plik1, "N2");
    addCommand(Plik1, "Koniec1", QStringLiteral("Zam&knij"), {}, &TForm1::Koniec1Click);

    QMenu *Edycja1 = MainMenu1->addMenu(QStringLiteral("&Edycja"));
    Edycja1->setObjectName(QStringLiteral("Edycja1"));
    Cofnij1 = addCommand(Edycja1, "Cofnij1", QStringLiteral("&Cofnij"), Qt::CTRL | Qt::Key_Z, &TForm1::Cofnij1Click);
    Cofnij1->setEnabled(false);
    addSeparator(Edycja1, "N4");
    addCommand(Edycja1, "Wstawcyfry1", QStringLiteral("Wstaw cy&fry (0-9)"), Qt::CTRL | Qt::Key_L, &TForm1::Wstawcyfry1Click);
    addCommand(Edycja1, "WstawALFABET1", QStringLiteral("Wstaw ALFABET (&D)"), Qt::CTRL | Qt::Key_D, &TForm1::WstawALFABET1Click);
    addCommand(Edycja1, "WstawalfabetM1", QStringLiteral("Wstaw alfabet (&M)"), Qt::CTRL | Qt::Key_M, &TForm1::WstawalfabetM1Click);
    addCommand(Edycja1, "WstawASCI02551", QStringLiteral("Wstaw ASCI (&0-255)"), Qt::CTRL | Qt::Key_A, &TForm1::WstawASCI02551Click);
    addCommand(Edycja1, "Zamieliczbnaznak1", QStringLiteral("Zamień liczbę na znak"), Qt::ALT | Qt::Key_Q, &TForm1::Zamieliczbnaznak1Click);
    addSeparator(Edycja1, "N3");
    addCommand(Edycja1, "LiczznakiDTE1", QStringLiteral("&Licz znaki (DTE)"), Qt::CTRL | Qt::Key_X, &TForm1::LiczznakiDTE1Click);
    addCommand(Edycja1, "Zak1", QStringLiteral("Zakladki..."), Qt::CTRL | Qt::Key_B, &TForm1::Zak1Click);
    addSeparator(Edycja1, "N6");
    Wyczysc1 = addCommand(Edycja1, "Wyczysc1", QStringLiteral("Wyczyść Całe"), Qt::CTRL | Qt::Key_Q, &TForm1::Wyczysc1Click);
    addCommand(Edycja1, "Usu1", QStringLiteral("&Usuń..."), Qt::CTRL | Qt::Key_U, &TForm1::Usu1Click);
    addSeparator(Edycja1, "N5");
    addCommand(Edycja1, "Czcionka1", QStringLiteral("Czcio&nka"), Qt::CTRL | Qt::Key_F, &TForm1::Czcionka1Click);

    createToolsMenu();

    addCommand(nullptr, "O1", QStringLiteral("&O..."), {}, &TForm1::O1Click);
    addCommand(nullptr, "plus1", QStringLiteral("    +    "), {}, &TForm1::plus1Click);
    addCommand(nullptr, "minus1", QStringLiteral("    --    "), {}, &TForm1::minus1Click);
    Poz1 = MainMenu1->addAction(QString());
    Poz1->setObjectName(QStringLiteral("Poz1"));
    MainMenu1->installEventFilter(this);   // the read-out fits the bar's width

    // The cell editor must leave every menu shortcut to the menu.
    QList<QKeySequence> shortcuts;
    for (const QAction *action : findChildren<QAction *>())
        if (!action->shortcut().isEmpty())
            shortcuts.append(action->shortcut());
    Tablica->setReservedShortcuts(shortcuts);
}

void TForm1::createToolsMenu()
{
    QMenu *Narzedzia1 = menuBar()->addMenu(QStringLiteral("&Narzędzia"));
    Narzedzia1->setObjectName(QStringLiteral("Narzedzia1"));
    auto *encodings = new QActionGroup(this);
    Windows12501 = addCommand(Narzedzia1, "Windows12501", QStringLiteral("&Windows-1250"), {},
                              &TForm1::Windows12501Click);
    UTF81 = addCommand(Narzedzia1, "UTF81", QStringLiteral("&UTF-8"), {}, &TForm1::UTF81Click);
    for (QAction *encoding : {Windows12501, UTF81}) {
        encoding->setCheckable(true);
        encodings->addAction(encoding);
    }
    Windows12501->setChecked(true);
    addSeparator(Narzedzia1, "N7");
    addCommand(Narzedzia1, "Wpisywielobajtowe1", QStringLiteral("Wpisy wielo&bajtowe..."), {},
               &TForm1::Wpisywielobajtowe1Click);
    Wierszeniepokazane1 = addCommand(Narzedzia1, "Wierszeniepokazane1", QString(), {},
                                     &TForm1::Wierszeniepokazane1Click);
    addSeparator(Narzedzia1, "N8");
    addCommand(Narzedzia1, "Podglad1", QStringLiteral("&Podgląd..."), {}, &TForm1::Podglad1Click);
    addCommand(Narzedzia1, "Szukaniewzgledne1", QStringLiteral("S&zukanie względne..."), {},
               &TForm1::Szukaniewzgledne1Click);
    addCommand(Narzedzia1, "Sprawdztablice1", QStringLiteral("&Sprawdź tablicę..."), {},
               &TForm1::Sprawdztablice1Click);
    addCommand(Narzedzia1, "Plikgry1", QStringLiteral("Plik &gry..."), {}, &TForm1::Plikgry1Click);
    addCommand(Narzedzia1, "Kafelki1", QStringLiteral("&Kafelki..."), {}, &TForm1::Kafelki1Click);
    addCommand(Narzedzia1, "Slownik1", QStringLiteral("S&łownik..."), {}, &TForm1::Slownik1Click);
    otherLinesChanged();
}

void TForm1::setToolWindows(TForm3 *bookmarks, TForm2 *deleteCells)
{
    m_bookmarks = bookmarks;
    m_deleteCells = deleteCells;
    m_windows.add(bookmarks);
    m_windows.add(deleteCells);
}

QAction *TForm1::addCommand(QMenu *menu, const char *name, const QString &caption,
                            const QKeySequence &shortcut, void (TForm1::*handler)())
{
    QAction *action = menu ? menu->addAction(caption) : menuBar()->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    return action;
}

void TForm1::addSeparator(QMenu *menu, const char *name)
{
    menu->addSeparator()->setObjectName(QString::fromLatin1(name));
}

// The table code's own text, or a file's problem as the window has always
// told it.
QString TForm1::errorText(const table::TableError &error)
{
    const std::optional<table::FileProblem> problem = error.problem();
    if (!problem)
        return TextCodec::toDisplay(error.what(), table::Encoding::Windows1250);
    switch (*problem) {
    case table::FileProblem::NotFound:
        return QStringLiteral("File not found");
    case table::FileProblem::AccessDenied:
        return QStringLiteral("File access denied");
    case table::FileProblem::DiskFull:
        return QStringLiteral("Disk full");
    case table::FileProblem::InUse:
        return QStringLiteral("File in use by another program");
    case table::FileProblem::NotRegularFile:
        return QStringLiteral("Not a regular file");
    case table::FileProblem::Other:
        break;
    }
    return QStringLiteral("I/O error %1").arg(error.systemCode());
}

void TForm1::guarded(const std::function<void()> &command)
{
    ++m_commandDepth;
    try {
        // The windows hear of the command's changes once, as a whole, and
        // before an error box or a notice shows.
        const table::Document::Command whole(doc());
        command();
    } catch (const table::TableError &error) {
        showMessageBox(QMessageBox::Critical, QStringLiteral("Morvane"), errorText(error),
                       decodeName(error.fileName()));
    } catch (const std::exception &error) {
        showMessageBox(QMessageBox::Critical, QStringLiteral("Morvane"),
                       QString::fromLocal8Bit(error.what()), QString());
    }
    if (--m_commandDepth > 0)
        return;
    for (const auto &[text, detail] : std::exchange(m_notices, {}))
        showMessageBox(QMessageBox::Information, QStringLiteral("Morvane"), text, detail);
}

void TForm1::noticeAfterCommand(const QString &text, const QString &detail)
{
    if (m_commandDepth > 0)
        m_notices.emplace_back(text, detail);
    else
        showMessageBox(QMessageBox::Information, QStringLiteral("Morvane"), text, detail);
}

CommandRunner TForm1::commandRunner()
{
    return [this](const std::function<void()> &command) { guarded(command); };
}

void TForm1::showDefaultMessageBox(QMessageBox::Icon icon, const QString &caption,
                                   const QString &text, const QString &detail)
{
    // Over the window the user works in (a tool window's command, or the
    // main window's), which gets the keyboard back when the box closes.
    QWidget *owner = QApplication::activeWindow();
    if (!owner || (owner != this && owner->parentWidget() != this))
        owner = this;
    QMessageBox box(icon, caption, text, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    KeepAboveToolWindows(&box);
    // A message box is only as wide as its text, and the window manager
    // cuts a caption wider than that: make room for the caption (title bars
    // are mostly bold) beside the title bar's icon and buttons.
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int captionRoom = QFontMetrics(titleFont).horizontalAdvance(caption)
                            + 5 * box.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(captionRoom, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    if (!detail.isEmpty())
        box.setInformativeText(detail);
    box.exec();
}

void TForm1::setOuterSize(int width, int height)
{
    m_outerSize = QSize(width, height);
    fitOuterSize();
}

void TForm1::fitOuterSize()
{
    m_frameSize = frameGeometry().size() - geometry().size();
    resize(m_outerSize - m_frameSize);
}

bool TForm1::event(QEvent *event)
{
    const bool handled = QMainWindow::event(event);
    // The frame is known only once the window is shown and the window
    // manager has framed it (a move tells); until then the outer size was
    // fitted to no frame at all.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Move)
        && windowState() == Qt::WindowNoState
        && frameGeometry().size() - geometry().size() != m_frameSize)
        fitOuterSize();
    return handled;
}

void TForm1::setTitleFileName()
{
    // A table that lost its name (a new one, a failed open) keeps the title
    // it had. "[*]" in a title is Qt's placeholder for the modified mark;
    // doubled, it shows as itself.
    if (FileName().isEmpty())
        return;
    QString title = QStringLiteral("Morvane -") + FileName();
    setWindowTitle(title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
}

// ---- The table's routines

QString TForm1::FileName() const
{
    return decodeName(doc().FileName());
}

void TForm1::RestoreSnapshot()
{
    doc().RestoreSnapshot();
}

void TForm1::connectDocument()
{
    connect(&document(), &TableDocument::otherLinesChanged, this, &TForm1::otherLinesChanged);
    connect(&document(), &TableDocument::encodingChanged, this, &TForm1::encodingChanged);
    connect(&document(), &TableDocument::undoChanged, this, [this] { Cofnij1->setEnabled(doc().canUndo()); });
    connect(&document(), &TableDocument::fileNameChanged, this, &TForm1::setTitleFileName);
}

void TForm1::otherLinesChanged()
{
    Wierszeniepokazane1->setText(
        QStringLiteral("Wiersze &niepokazane (%1)...").arg(doc().hiddenLineNumbers().size()));
}

void TForm1::encodingChanged()
{
    const table::Encoding encoding = doc().encoding();
    Windows12501->setChecked(encoding == table::Encoding::Windows1250);
    UTF81->setChecked(encoding == table::Encoding::Utf8);
    if (!m_positionText.isEmpty())
        showPosition();
}

void TForm1::FillSequence(std::uint8_t first, std::uint8_t count)
{
    doc().FillSequence(CurCol, CurRow, first, count);
}

void TForm1::TablicaSelectCell(int ACol, int ARow)
{
    CurCol = static_cast<std::int8_t>(ACol);
    CurRow = static_cast<std::int8_t>(ARow);
    m_positionBytes = table::PositionText(grid(), ACol, ARow);
    showPosition();
}

void TForm1::showPosition()
{
    // The address and the degree signs are Windows-1250 bytes; the cell's
    // text between the signs is shown as the grid shows it.
    const std::string_view bytes = m_positionBytes;
    constexpr std::size_t Head = 13 + 5;   // spaces, "$", two digits, "=", "°"
    m_positionText = TextCodec::toDisplay(bytes.substr(0, Head), table::Encoding::Windows1250)
                     + TextCodec::toDisplay(bytes.substr(Head, bytes.size() - Head - 1), encoding())
                     + TextCodec::toDisplay(bytes.substr(bytes.size() - 1), table::Encoding::Windows1250);
    fitPosition();
}

void TForm1::fitPosition()
{
    // A menu bar hides what does not fit behind its "»" button, the
    // read-out first, as it comes last. The read-out is cut at its end
    // instead, at most down to its address, which always stays in sight: in
    // a window narrower still, the spaces before the address go.
    QMenuBar *bar = menuBar();
    const int panel = bar->style()->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, bar);
    const QRect room = bar->rect().adjusted(panel, 0, -panel, 0);
    const auto show = [this](qsizetype from, qsizetype length) {
        if (length > 0 && length < m_positionText.size() && m_positionText.at(length - 1).isHighSurrogate())
            --length;
        Poz1->setText(m_positionText.mid(from, length - from).replace(QLatin1Char('&'), QStringLiteral("&&")));
    };
    const auto fits = [&](qsizetype from, qsizetype length) {
        show(from, length);
        return room.contains(bar->actionGeometry(Poz1));
    };
    // No window is that wide.
    constexpr qsizetype Longest = 1000;
    constexpr qsizetype Spaces = 13;
    constexpr qsizetype Address = Spaces + 4;   // spaces, "$", two digits, "="
    qsizetype longest = std::min(m_positionText.size(), Longest);
    if (fits(0, longest))
        return;
    qsizetype shortest = std::min(Address, longest);
    while (shortest < longest) {   // the longest text that fits, or the address
        const qsizetype middle = (shortest + longest + 1) / 2;
        if (fits(0, middle))
            shortest = middle;
        else
            longest = middle - 1;
    }
    qsizetype from = 0;
    while (!fits(from, shortest) && from < Spaces && from + 1 < shortest)
        ++from;
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == menuBar() && event->type() == QEvent::Resize)
        fitPosition();
    return QMainWindow::eventFilter(watched, event);
}
