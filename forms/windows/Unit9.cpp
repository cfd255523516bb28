/*
 * Builds a window that shows a file's bytes next to their text as the current table reads them,
 * and carries edits back into the file. Typed hex and typed text meet in writeBytes, which pushes
 * a WriteBytes command on m_undo; the push itself runs the command, and bytesWritten then
 * refreshes view, labels and title. m_file is shared with the view and null until openFile
 * succeeds, so code that touches it needs a file open. Commands hold offsets into that one file,
 * hence the stack is cleared before m_file is replaced. checkFile runs on watcher signals, on
 * window activation and before each write, to notice changes other programs made.
 */
#include "windows/Unit9.h"

#include "tools/GameFile.h"
#include "widgets/GameFileView.h"
#include "text/HexInput.h"
#include "TableDocument.h"
#include "text/FileNames.h"
#include "model/TableError.h"
#include "text/DocumentCodec.h"
#include "text/TextCodec.h"
#include "widgets/ToolControls.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QKeyEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QUndoStack>
#include <QVBoxLayout>

#include <utility>

using TextCodec::byteCount;

QString TForm9::nameOf(const table::GameFile &file)
{
    return decodeName(file.name());
}

// Gives a bare phrase with no full stop, because callers build it into a sentence: with NotFound,
// openFile shows "Nie można otworzyć pliku gra.bin: nie ma takiego pliku." while WriteBytes adds
// only the stop.
QString TForm9::reasonOf(const table::TableError &error)
{
    const std::optional<table::FileProblem> problem = error.problem();
    // An error that carries no file problem has just its own message to offer.
    if (!problem)
        return QString::fromUtf8(error.what());
    switch (*problem) {
    case table::FileProblem::NotFound:
        return QStringLiteral("nie ma takiego pliku");
    case table::FileProblem::AccessDenied:
        return QStringLiteral("brak dostępu do pliku");
    case table::FileProblem::DiskFull:
        return QStringLiteral("dysk jest pełny");
    case table::FileProblem::InUse:
        return QStringLiteral("plik jest używany przez inny program");
    case table::FileProblem::NotRegularFile:
        return QStringLiteral("to nie jest zwykły plik, tylko folder, potok albo urządzenie");
    // Leaves the switch for the numeric code below. With no default label, compilers that check
    // switches over enums can point out an enumerator added later.
    case table::FileProblem::Other:
        break;
    }
    return QStringLiteral("błąd wejścia-wyjścia %1").arg(error.systemCode());
}

// One change of the file's bytes, as the undo stack keeps it.
class TForm9::WriteBytes : public QUndoCommand
{
public:
    // `before` and `after` have the same length, which writeBytes checks, so undo puts back
    // exactly the span that redo covered and neither changes the file's size.
    WriteBytes(TForm9 &window, std::size_t offset, std::string before, std::string after, const QString &what)
        : QUndoCommand(what), m_window(window), m_offset(offset), m_before(std::move(before)),
          m_after(std::move(after))
    {
    }

    // QUndoStack calls this once from push, so the first write happens here and not in writeBytes.
    void redo() override { put(m_after); }
    void undo() override { put(m_before); }

private:
    // Shared by both directions. A failed write must not throw through QUndoStack, so the error
    // ends here as a note.
    void put(const std::string &bytes)
    {
        // Cleared first, so that a note left from an earlier failure does not stand beside a write
        // that worked.
        m_window.note({});
        try {
            m_window.m_file->write(m_offset, bytes);
        } catch (const table::TableError &error) {
            m_window.note(reasonOf(error) + QLatin1Char('.'));
        }
        // Runs after a failure too, so the view shows whatever the file now holds.
        m_window.bytesWritten();
    }

    // The stack that owns this command is a member of the window, so the reference outlives the
    // command.
    TForm9 &m_window;
    std::size_t m_offset;
    std::string m_before, m_after;
};

// The order of the steps matters: the layout and the connections use controls and actions that
// makeControls creates, and makeSharing adds to rows already laid out. The closing two calls set
// the state for no file.
TForm9::TForm9(const TableDocument &document, QWidget *mainWindow)
    : ToolWindow(mainWindow, QStringLiteral("Form9"), QStringLiteral("Plik gry"), QSize(780, 540), Kind::Beside),
      m_document(document)
{
    // Has to exist before connectControls, which connects its signal.
    m_watcher = new QFileSystemWatcher(this);

    makeControls();
    layOutControls();
    makeQuestions();
    connectControls();
    makeSharing();
    showTitle();
    cursorMoved();
}

void TForm9::makeControls()
{
    OtworzPlik = MakeButton(this, "OtworzPlik", QStringLiteral("Otwórz &plik..."));
    Ostatnie = MakeButton(this, "Ostatnie", QStringLiteral("Ostatni&e"));
    // The menu starts empty; showRecent is called each time the window is about to be shown.
    Ostatnie->setMenu(new QMenu(Ostatnie));
    NazwaPliku = new QLabel(this);
    NazwaPliku->setObjectName(QStringLiteral("NazwaPliku"));
    // A file name may contain characters such as < or &, which automatic detection could take for
    // rich text.
    NazwaPliku->setTextFormat(Qt::PlainText);
    Wczytaj = MakeButton(this, "Wczytaj", QStringLiteral("Wczytaj p&onownie"));
    Zapisz = MakeButton(this, "Zapisz", QStringLiteral("&Zapisz"));
    ZapiszJako = MakeButton(this, "ZapiszJako", QStringLiteral("Zapisz &jako..."));
    Adres = new QLineEdit(this);
    Adres->setObjectName(QStringLiteral("Adres"));
    Idz = MakeButton(this, "Idz", QStringLiteral("&Idź"));
    Szukane = new QLineEdit(this);
    Szukane->setObjectName(QStringLiteral("Szukane"));
    SzukajTekstu = MakeButton(this, "SzukajTekstu", QStringLiteral("Szukaj &tekstu"));
    SzukajBajtow = MakeButton(this, "SzukajBajtow", QStringLiteral("Szukaj &bajtów"));
    Trafienia = new QListWidget(this);
    Trafienia->setObjectName(QStringLiteral("Trafienia"));
    // The list can hold thousands of hits; with equal row heights Qt need not measure each row.
    Trafienia->setUniformItemSizes(true);
    BezWielkosci = new QCheckBox(QStringLiteral("Wielkość &liter bez znaczenia"), this);
    BezWielkosci->setObjectName(QStringLiteral("BezWielkosci"));
    Widok = new GameFileView(this);
    Stan = new QLabel(this);
    Stan->setObjectName(QStringLiteral("Stan"));
    Stan->setTextFormat(Qt::PlainText);
    Tekst = new QPlainTextEdit(this);
    Tekst->setObjectName(QStringLiteral("Tekst"));
    // Tab moves on to the next control instead of putting a tab character in the text.
    Tekst->setTabChangesFocus(true);
    Tekst->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A few lines: a message box's text rarely has more.
    Tekst->setFixedHeight(Tekst->fontMetrics().lineSpacing() * 4 + 2 * Tekst->frameWidth() + 8);
    Wpisz = MakeButton(this, "Wpisz", QStringLiteral("&Wpisz tekst"));
    Licznik = MakeNote(this);
    Licznik->setObjectName(QStringLiteral("Licznik"));
    Odczyt = MakeNote(this);
    Odczyt->setObjectName(QStringLiteral("Odczyt"));
    Uwagi = MakeNote(this);
    makeActions();
}

// Called at the end of makeControls, since the event filter goes on edits that must already exist,
// and the filter in turn reads Cofnij and Ponow.
void TForm9::makeActions()
{

    // Actions made by the stack enable and disable themselves as it changes, and add the name of
    // the step, such as "Wpisanie bajtów", after the given prefix.
    Cofnij = m_undo.createUndoAction(this, QStringLiteral("&Cofnij"));
    Cofnij->setObjectName(QStringLiteral("Cofnij"));
    Cofnij->setShortcut(QKeySequence::Undo);
    Ponow = m_undo.createRedoAction(this, QStringLiteral("&Ponów"));
    Ponow->setObjectName(QStringLiteral("Ponow"));
    Ponow->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    m_save = new QAction(this);
    m_save->setObjectName(QStringLiteral("ZapiszPlik"));
    m_save->setShortcut(QKeySequence::Save);
    const auto action = [this](const char *name, const QKeySequence &keys) {
        auto *made = new QAction(this);
        made->setObjectName(QString::fromLatin1(name));
        made->setShortcut(keys);
        return made;
    };
    Znajdz = action("Znajdz", QKeySequence(Qt::CTRL | Qt::Key_F));
    Dalej = action("Dalej", QKeySequence(Qt::Key_F3));
    Wstecz = action("Wstecz", QKeySequence(Qt::SHIFT | Qt::Key_F3));
    IdzDo = action("IdzDo", QKeySequence(Qt::CTRL | Qt::Key_G));
    for (QAction *action : {Cofnij, Ponow, m_save, Znajdz, Dalej, Wstecz, IdzDo}) {
        // The actions sit in no menu, so addAction below is what makes their keys work; the window
        // context lets them fire whichever child has the focus.
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    // A line edit takes Ctrl+Z for its own few letters; in this window the
    // keys undo and redo the file's changes wherever the focus is.
    for (QWidget *edit : std::initializer_list<QWidget *>{Adres, Szukane, Tekst})
        edit->installEventFilter(this);
}

void TForm9::layOutControls()
{
    auto *layout = new QVBoxLayout(this);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(OtworzPlik);
    fileRow->addWidget(Ostatnie);
    fileRow->addWidget(NazwaPliku, 1);
    fileRow->addWidget(Wczytaj);
    fileRow->addWidget(Zapisz);
    fileRow->addWidget(ZapiszJako);
    layout->addLayout(fileRow);
    auto *findRow = new QHBoxLayout;
    findRow->addWidget(MakeLabel(this, QStringLiteral("&Adres:"), Adres));
    findRow->addWidget(Adres);
    findRow->addWidget(Idz);
    findRow->addSpacing(12);
    findRow->addWidget(MakeLabel(this, QStringLiteral("Sz&ukane:"), Szukane));
    findRow->addWidget(Szukane, 1);
    findRow->addWidget(SzukajTekstu);
    findRow->addWidget(SzukajBajtow);
    findRow->addWidget(BezWielkosci);
    layout->addLayout(findRow);
    auto *views = new QHBoxLayout;
    views->addWidget(Widok, 3);
    views->addWidget(Trafienia, 1);
    // The one row with vertical stretch: when the window grows taller, the views take the extra
    // height and the other rows keep theirs.
    layout->addLayout(views, 1);
    layout->addWidget(Stan);
    auto *textRow = new QHBoxLayout;
    textRow->addWidget(MakeLabel(this, QStringLiteral("Te&kst:"), Tekst), 0, Qt::AlignTop);
    textRow->addWidget(Tekst, 1);
    textRow->addWidget(Wpisz, 0, Qt::AlignTop);
    layout->addLayout(textRow);
    layout->addWidget(Licznik);
    layout->addWidget(Odczyt);
    layout->addWidget(Uwagi);
}

// The questions the window asks, as the tests can answer them.
void TForm9::makeQuestions()
{
    // Each question is a replaceable std::function, so code that needs an answer calls the member
    // and never opens a dialog directly.
    askFileName = [this] { return ChooseAnyFile(this); };
    askSaveName = [this] {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Zapisz plik gry jako"),
                                            m_file ? QString::fromStdString(m_file->name()) : QString());
    };
    askSaveChanges = [this](const QString &text) {
        return AskQuestion(this, windowTitle(), text, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    };
    askReload = [this](const QString &text) {
        return AskQuestion(this, windowTitle(), text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
}

void TForm9::connectControls()
{
    connect(OtworzPlik, &QPushButton::clicked, this, &TForm9::OtworzPlikClick);
    connect(Zapisz, &QPushButton::clicked, this, &TForm9::ZapiszClick);
    connect(m_save, &QAction::triggered, this, &TForm9::ZapiszClick);
    connect(ZapiszJako, &QPushButton::clicked, this, &TForm9::ZapiszJakoClick);
    connect(Wczytaj, &QPushButton::clicked, this, &TForm9::WczytajClick);
    connect(Idz, &QPushButton::clicked, this, &TForm9::IdzClick);
    connect(Adres, &QLineEdit::returnPressed, this, &TForm9::IdzClick);
    connect(SzukajTekstu, &QPushButton::clicked, this, &TForm9::SzukajTekstuClick);
    connect(Szukane, &QLineEdit::returnPressed, this, &TForm9::SzukajTekstuClick);
    connect(SzukajBajtow, &QPushButton::clicked, this, &TForm9::SzukajBajtowClick);
    connect(Wpisz, &QPushButton::clicked, this, &TForm9::WpiszClick);
    connect(Tekst, &QPlainTextEdit::textChanged, this, &TForm9::textEdited);
    // Row numbers index m_hits and m_hitSizes alike, so the two must stay the same length. The row
    // is -1 when the list has no current item, and a row beyond the hits selects nothing.
    connect(Trafienia, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && std::size_t(row) < m_hits.size())
            Widok->select(m_hits[std::size_t(row)], m_hitSizes[std::size_t(row)]);
    });
    connect(Znajdz, &QAction::triggered, this, [this] {
        Szukane->setFocus();
        Szukane->selectAll();
    });
    connect(IdzDo, &QAction::triggered, this, [this] {
        Adres->setFocus();
        Adres->selectAll();
    });
    connect(Dalej, &QAction::triggered, this, [this] { nextHit(1); });
    connect(Wstecz, &QAction::triggered, this, [this] { nextHit(-1); });
    connect(Widok, &GameFileView::cursorMoved, this, &TForm9::cursorMoved);
    connect(Widok, &GameFileView::bytesTyped, this, [this](std::size_t offset, const std::string &bytes) {
        // Cleared here as well as in the command, because writeBytes returns without pushing one
        // when the bytes are unchanged.
        note({});
        writeBytes(offset, bytes, QStringLiteral("Wpisanie bajtów"));
    });
    // A writer, not a signal, because the view needs the number of bytes written back from
    // writeTyped.
    Widok->setTextWriter([this](std::size_t offset, const QString &text) { return writeTyped(offset, text); });
    // The stack reports a change of its clean state after a command has run, which is when the
    // title's modified mark can be set correctly.
    connect(&m_undo, &QUndoStack::cleanChanged, this, &TForm9::showTitle);
    // Told as soon as the system tells; the file is looked at again when
    // the window comes back to the front too.
    // A file put in place of the one watched, as a save puts it, drops the
    // watch: it is set again on the new one.
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this] {
        // Put off until the event loop runs again, as checkFile may ask a question and should not
        // do so inside the watcher's signal.
        QTimer::singleShot(0, this, [this] {
            checkFile();
            watch();
        });
    });
    // Every change of the table shows at once.
    FollowKeys(m_document, this, [this] { tableChanged(); });
}

// tableChanged comes last, so that view and labels are brought up to date with any file
// openTablesGameFile has just opened.
void TForm9::aboutToShow()
{
    restorePlace();
    showRecent();
    openTablesGameFile();
    tableChanged();
}

// The cursor has not moved, but the text under it may read differently through the changed table,
// so cursorMoved is called by hand.
void TForm9::tableChanged()
{
    Widok->refresh();
    cursorMoved();
}

void TForm9::showFileInView()
{
    // The view reads the table through the document, which outlives it, and
    // never through this window.
    Widok->setFile(m_file, [document = &m_document]() -> const table::Codec & { return document->codec(); });
}

// Safe to call at any time, with or without a file; "[*]" in the title is where Qt shows the
// modified mark.
void TForm9::showTitle()
{
    // Set only when they change: each setting is told to the window system.
    const QString title = m_file ? QStringLiteral("Plik gry - %1[*]").arg(m_fileName) : QStringLiteral("Plik gry");
    if (title != windowTitle())
        setWindowTitle(title);
    // Flipping the flag when it differs from the wanted value gives the wanted value: a clean file
    // marked modified becomes unmarked.
    if (isWindowModified() != (m_file && !m_undo.isClean()))
        setWindowModified(!isWindowModified());
    // Covers the buttons only. Ctrl+S, Ctrl+Enter in Tekst and Enter in Adres or Szukane reach the
    // same handlers without them, so those can run while m_file is null.
    for (QWidget *needsFile : std::initializer_list<QWidget *>{Zapisz, ZapiszJako, Wczytaj, Idz, SzukajTekstu, SzukajBajtow, Wpisz})
        needsFile->setEnabled(m_file != nullptr);
}

// Needs m_file set. It also fills m_fileName, which showTitle reads, so it has to run before
// showTitle when the file changes.
void TForm9::showFileName()
{
    m_fileName = QFileInfo(nameOf(*m_file)).fileName();
    NazwaPliku->setText(QStringLiteral("%1 (%2)").arg(m_fileName, byteCount(m_file->size())));
}

void TForm9::changeEvent(QEvent *event)
{
    ToolWindow::changeEvent(event);
    // The event comes both when the window gains and when it loses activation; isActiveWindow
    // keeps just the gain. The check waits for the event loop, so a question does not open in the
    // middle of the switch.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        QTimer::singleShot(0, this, &TForm9::checkFile);
}

// Sees events of Adres, Szukane and Tekst before they do; returning true keeps the event from the
// edit.
bool TForm9::eventFilter(QObject *watched, QEvent *event)
{
    // In the text, Enter makes a line break of the table and Ctrl+Enter
    // writes.
    if (watched == Tekst && event->type() == QEvent::KeyPress && IsEnter(static_cast<QKeyEvent *>(event))) {
        if (static_cast<QKeyEvent *>(event)->modifiers() & Qt::ControlModifier)
            WpiszClick();
        else
            Tekst->insertPlainText(lineBreakText());
        return true;
    }
    // Qt sends this before a key press to ask whether the focused widget wants the key for itself.
    // Stopping it unaccepted means the edit cannot claim, say, Ctrl+Shift+Z, and Ponow gets it.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QKeyCombination pressed = key->keyCombination();
        for (const QAction *action : {Cofnij, Ponow})
            for (const QKeySequence &shortcut : action->shortcuts())
                if (shortcut.count() == 1 && shortcut[0] == pressed)
                    return true;   // not taken here: the window's shortcut fires
    }
    return ToolWindow::eventFilter(watched, event);
}

void TForm9::OtworzPlikClick()
{
    const QString name = askFileName();
    if (!name.isEmpty())
        openFile(name);
}

// Opens the new file into a local first, so when that throws, m_file and the view still have the
// earlier file.
bool TForm9::openFile(const QString &name)
{
    if (!settleChanges())
        return false;
    std::shared_ptr<table::GameFile> file;
    try {
        file = std::make_shared<table::GameFile>(encodeName(name));
    } catch (const table::TableError &error) {
        note(QStringLiteral("Nie można otworzyć pliku %1: %2.").arg(name, reasonOf(error)));
        return false;
    }
    // The commands hold offsets and bytes of the old file, and m_rooms is keyed by its offsets;
    // neither means anything in the new one.
    m_undo.clear();
    m_rooms.clear();
    m_file = std::move(file);
    // The view shares ownership, so the old file lives until the view is handed the new one here.
    showFileInView();
    m_toldOfChange = false;
    // Emptied before the list, so that a change of current row while the list is cleared finds no
    // hit and selects nothing in the new file.
    m_hits.clear();
    m_hitSizes.clear();
    if (Trafienia->count() > 0)
        Trafienia->clear();
    showFileName();
    // A label cleared lays its window out again, even when it was empty.
    if (!Uwagi->text().isEmpty())
        Uwagi->clear();
    watch();
    fileShown();
    // Called outright because an already clean stack gives no signal when cleared, and after
    // showFileName for the new name.
    showTitle();
    remember(name);
    // What comes next is looking at the file.
    Widok->setFocus();
    return true;
}

// A file already shown is not opened again, so its unsaved changes and undo steps stay. False can
// also mean that the file was opened but `offset` lies at or past its end.
bool TForm9::showAt(const QString &name, std::size_t offset, std::size_t size)
{
    const bool same = m_file && QFileInfo(nameOf(*m_file)) == QFileInfo(name);
    if (!same && !openFile(name))
        return false;
    if (offset >= m_file->size())
        return false;
    // Cuts the selection at the end of the file: 20 bytes asked from offset 90 of a 100-byte file
    // select 10.
    Widok->select(offset, std::min(size, m_file->size() - offset));
    return true;
}

// Replaces bytes one for one, never growing the file. The old bytes are read only after checkFile,
// which may have led to the file being read again.
void TForm9::writeBytes(std::size_t offset, const std::string &bytes, const QString &what)
{
    checkFile();
    if (!m_file)
        return;
    const std::string before = m_file->read(offset, bytes.size());
    // A short read means the span runs past the end; going on would give undo fewer bytes than
    // redo writes.
    if (before.size() != bytes.size()) {
        note(QStringLiteral("Tych bajtów już w pliku nie ma: inny program go skrócił. Nic nie zapisano."));
        return;
    }
    // Bytes that are already there make no undo step and do not mark the file as changed.
    if (before == bytes)
        return;
    m_undo.push(new WriteBytes(*this, offset, before, bytes, what));
}

// Returns 0 when the text is refused here, otherwise its encoded length, which can differ from its
// number of characters.
std::size_t TForm9::writeTyped(std::size_t offset, const QString &text)
{
    const table::Encoded encoded = m_document.codec().encode(text.toStdString(), table::Encoding::Utf8);
    if (!encoded.unmapped.empty()) {
        note(TextCodec::unmappedNote(encoded.unmapped.front()) + QStringLiteral(" Nic nie zapisano."));
        return 0;
    }
    // `offset` must not lie past the end, as the subtraction is unsigned. At offset 96 of a
    // 100-byte file 4 bytes remain, so a text of 5 is refused whole rather than cut.
    if (encoded.bytes.size() > m_file->size() - offset) {
        note(QStringLiteral("„%1” potrzebuje %2, a do końca pliku zostaje %3. Nic nie zapisano.")
                 .arg(text, byteCount(encoded.bytes.size()), byteCount(m_file->size() - offset)));
        return 0;
    }
    note({});
    writeBytes(offset, encoded.bytes, QStringLiteral("Wpisanie tekstu"));
    return encoded.bytes.size();
}

void TForm9::note(const QString &text)
{
    // Set only when it changes: a label set lays its window out again.
    if (text != Uwagi->text())
        Uwagi->setText(text);
}

// Runs inside push, undo or redo, before the stack has moved its index, so showTitle may still see
// the earlier clean state here; the cleanChanged connection then corrects the mark.
void TForm9::bytesWritten()
{
    Widok->refresh();
    cursorMoved();
    showTitle();
}
