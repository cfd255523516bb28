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
#include <QPushButton>
#include <QTimer>
#include <QUndoStack>
#include <QVBoxLayout>

#include <utility>

namespace {

} // namespace

QString TForm9::nameOf(const table::GameFile &file)
{
    return decodeName(file.name());
}

QString TForm9::reasonOf(const table::TableError &error)
{
    const std::optional<table::FileProblem> problem = error.problem();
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
    case table::FileProblem::Other:
        break;
    }
    return QStringLiteral("błąd wejścia-wyjścia %1").arg(error.systemCode());
}

namespace {

QString address(std::size_t offset)
{
    return QLatin1Char('$') + TextCodec::hexOffset(offset);
}

QString bytesText(std::size_t n)
{
    return QString::fromStdString(table::ByteCount(n));
}

// A line edit holds no line break: the text shows one as "↵" (OneLine), and
// "↵" typed is one.
std::string textOf(const QLineEdit *edit)
{
    return edit->text().replace(QChar(0x21B5), QLatin1Char('\n')).toStdString();
}

} // namespace

// One change of the file's bytes, as the undo stack keeps it.
class TForm9::WriteBytes : public QUndoCommand
{
public:
    WriteBytes(TForm9 &window, std::size_t offset, std::string before, std::string after, const QString &what)
        : QUndoCommand(what), m_window(window), m_offset(offset), m_before(std::move(before)),
          m_after(std::move(after))
    {
    }

    void redo() override { put(m_after); }
    void undo() override { put(m_before); }

private:
    void put(const std::string &bytes)
    {
        try {
            m_window.m_file->write(m_offset, bytes);
        } catch (const table::TableError &error) {
            m_window.Uwagi->setText(reasonOf(error) + QLatin1Char('.'));
        }
        m_window.bytesWritten();
    }

    TForm9 &m_window;
    std::size_t m_offset;
    std::string m_before, m_after;
};

TForm9::TForm9(const TableDocument &document, QWidget *mainWindow)
    : ToolWindow(mainWindow, QStringLiteral("Form9"), QStringLiteral("Plik gry"), QSize(780, 540), Kind::Beside),
      m_document(document)
{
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
    NazwaPliku = new QLabel(this);
    NazwaPliku->setObjectName(QStringLiteral("NazwaPliku"));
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
    Trafienia->setUniformItemSizes(true);
    Widok = new GameFileView(this);
    Tekst = new QLineEdit(this);
    Tekst->setObjectName(QStringLiteral("Tekst"));
    Wpisz = MakeButton(this, "Wpisz", QStringLiteral("&Wpisz tekst"));
    Uwagi = MakeNote(this);

    Cofnij = m_undo.createUndoAction(this, QStringLiteral("&Cofnij"));
    Cofnij->setObjectName(QStringLiteral("Cofnij"));
    Cofnij->setShortcut(QKeySequence::Undo);
    Ponow = m_undo.createRedoAction(this, QStringLiteral("&Ponów"));
    Ponow->setObjectName(QStringLiteral("Ponow"));
    Ponow->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    m_save = new QAction(this);
    m_save->setObjectName(QStringLiteral("ZapiszPlik"));
    m_save->setShortcut(QKeySequence::Save);
    for (QAction *action : {Cofnij, Ponow, m_save}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    // A line edit takes Ctrl+Z for its own few letters; in this window the
    // keys undo and redo the file's changes wherever the focus is.
    for (QLineEdit *edit : {Adres, Szukane, Tekst})
        edit->installEventFilter(this);
}

void TForm9::layOutControls()
{
    auto *layout = new QVBoxLayout(this);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(OtworzPlik);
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
    layout->addLayout(findRow);
    auto *views = new QHBoxLayout;
    views->addWidget(Widok, 3);
    views->addWidget(Trafienia, 1);
    layout->addLayout(views, 1);
    auto *textRow = new QHBoxLayout;
    textRow->addWidget(MakeLabel(this, QStringLiteral("Te&kst:"), Tekst));
    textRow->addWidget(Tekst, 1);
    textRow->addWidget(Wpisz);
    layout->addLayout(textRow);
    layout->addWidget(Uwagi);
}

// The questions the window asks, as the tests can answer them.
void TForm9::makeQuestions()
{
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
    connect(Tekst, &QLineEdit::returnPressed, this, &TForm9::WpiszClick);
    connect(Trafienia, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && std::size_t(row) < m_hits.size())
            Widok->select(m_hits[std::size_t(row)], m_hitSize);
    });
    connect(Widok, &GameFileView::cursorMoved, this, &TForm9::cursorMoved);
    connect(Widok, &GameFileView::bytesTyped, this, [this](std::size_t offset, const std::string &bytes) {
        writeBytes(offset, bytes, QStringLiteral("Wpisanie bajtów"));
    });
    connect(&m_undo, &QUndoStack::cleanChanged, this, &TForm9::showTitle);
    // Told as soon as the system tells; the file is looked at again when
    // the window comes back to the front too.
    // A file put in place of the one watched, as a save puts it, drops the
    // watch: it is set again on the new one.
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this] {
        QTimer::singleShot(0, this, [this] {
            checkFile();
            watch();
        });
    });
    // Every change of the table shows at once.
    FollowKeys(m_document, this, [this] { tableChanged(); });
}

void TForm9::aboutToShow()
{
    tableChanged();
}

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

void TForm9::showTitle()
{
    // Set only when they change: each setting is told to the window system.
    const QString title = m_file ? QStringLiteral("Plik gry - %1[*]").arg(m_fileName) : QStringLiteral("Plik gry");
    if (title != windowTitle())
        setWindowTitle(title);
    if (isWindowModified() != (m_file && !m_undo.isClean()))
        setWindowModified(!isWindowModified());
    for (QWidget *needsFile : std::initializer_list<QWidget *>{Zapisz, ZapiszJako, Wczytaj, Idz, SzukajTekstu, SzukajBajtow, Wpisz})
        needsFile->setEnabled(m_file != nullptr);
}

void TForm9::showFileName()
{
    m_fileName = QFileInfo(nameOf(*m_file)).fileName();
    NazwaPliku->setText(QStringLiteral("%1 (%2)").arg(m_fileName, bytesText(m_file->size())));
}

void TForm9::changeEvent(QEvent *event)
{
    ToolWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        QTimer::singleShot(0, this, &TForm9::checkFile);
}

bool TForm9::eventFilter(QObject *watched, QEvent *event)
{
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

bool TForm9::openFile(const QString &name)
{
    if (!settleChanges())
        return false;
    std::shared_ptr<table::GameFile> file;
    try {
        file = std::make_shared<table::GameFile>(encodeName(name));
    } catch (const table::TableError &error) {
        Uwagi->setText(QStringLiteral("Nie można otworzyć pliku %1: %2.").arg(name, reasonOf(error)));
        return false;
    }
    m_undo.clear();
    m_rooms.clear();
    m_file = std::move(file);
    showFileInView();
    m_toldOfChange = false;
    m_hits.clear();
    if (Trafienia->count() > 0)
        Trafienia->clear();
    showFileName();
    // A label cleared lays its window out again, even when it was empty.
    if (!Uwagi->text().isEmpty())
        Uwagi->clear();
    watch();
    fileShown();
    showTitle();
    // What comes next is looking at the file.
    Widok->setFocus();
    return true;
}

bool TForm9::showAt(const QString &name, std::size_t offset, std::size_t size)
{
    const bool same = m_file && QFileInfo(nameOf(*m_file)) == QFileInfo(name);
    if (!same && !openFile(name))
        return false;
    if (offset >= m_file->size())
        return false;
    Widok->select(offset, std::min(size, m_file->size() - offset));
    return true;
}

void TForm9::IdzClick()
{
    if (!m_file)
        return;
    QString text = Adres->text().trimmed();
    if (text.startsWith(QLatin1Char('$')))
        text.remove(0, 1);
    else if (text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        text.remove(0, 2);
    bool ok = false;
    const qulonglong offset = text.toULongLong(&ok, 16);
    if (!ok) {
        Uwagi->setText(QStringLiteral("„%1” nie jest adresem szesnastkowym (na przykład $1F00).").arg(Adres->text()));
        return;
    }
    if (offset >= m_file->size()) {
        Uwagi->setText(QStringLiteral("Adres %1 leży poza plikiem (plik ma %2).")
                           .arg(address(std::size_t(offset)), bytesText(m_file->size())));
        return;
    }
    Uwagi->clear();
    Widok->setCursor(std::size_t(offset));
    Widok->setFocus();
}

void TForm9::SzukajTekstuClick()
{
    if (!m_file)
        return;
    const std::string text = textOf(Szukane);
    if (text.empty()) {
        Uwagi->setText(QStringLiteral("Wpisz tekst do znalezienia."));
        return;
    }
    const table::Encoded encoded = m_document.codec().encode(text, table::Encoding::Utf8);
    if (!encoded.unmapped.empty()) {
        const table::UnmappedCharacter &c = encoded.unmapped.front();
        Uwagi->setText(QStringLiteral("Znak %1 („%2”) nie ma wpisu w tablicy: takiego tekstu w pliku nie ma jak zapisać.")
                           .arg(c.character + 1)
                           .arg(TextCodec::oneLine(c.text)));
        return;
    }
    findBytes(encoded.bytes);
}

void TForm9::SzukajBajtowClick()
{
    if (!m_file)
        return;
    QString problem;
    const auto bytes = BytesOfHex(Szukane->text(), problem);
    if (!bytes || bytes->empty()) {
        Uwagi->setText(bytes ? QStringLiteral("Wpisz bajty do znalezienia, np. 41 42 FF.") : problem);
        return;
    }
    findBytes(*bytes);
}

void TForm9::findBytes(const std::string &bytes)
{
    m_hits = m_file->find(bytes, MaxHits);
    m_hitSize = bytes.size();
    QStringList rows;
    rows.reserve(int(m_hits.size()));
    for (const std::size_t hit : m_hits)
        rows.append(address(hit) + QStringLiteral("  ")
                    + TextCodec::oneLine(m_document.codec().decode(m_file->read(hit, bytes.size() + 24), table::Continuing).text));
    const QSignalBlocker quiet(Trafienia);
    Trafienia->clear();
    Trafienia->addItems(rows);
    Uwagi->setText(m_hits.empty()                ? QStringLiteral("Nie znaleziono.")
                   : m_hits.size() == MaxHits ? QStringLiteral("Trafienia: pierwsze %1.").arg(MaxHits)
                                                : QStringLiteral("Trafienia: %1.").arg(m_hits.size()));
    if (!m_hits.empty()) {
        Trafienia->setCurrentRow(0);
        Widok->select(m_hits.front(), m_hitSize);
    }
}

void TForm9::cursorMoved()
{
    if (!m_file) {
        Tekst->clear();
        return;
    }
    // The same text set again would drop the line's own undo and cursor.
    const QString text = TextCodec::oneLine(m_document.codec().decode(roomBytes(), table::Continuing).text);
    if (text != Tekst->text())
        Tekst->setText(text);
}

table::FileString TForm9::room() const
{
    if (Widok->hasSelection())
        return {Widok->selectionStart(), Widok->selectionSize()};
    const std::size_t cursor = Widok->cursor();
    // A string written keeps the room it had, though its text now ends
    // sooner.
    if (auto kept = m_rooms.upper_bound(cursor); kept != m_rooms.begin()) {
        --kept;
        if (cursor < kept->first + kept->second)
            return {cursor, kept->first + kept->second - cursor};
    }
    return m_file->stringAt(m_document.codec(), cursor);
}

std::string TForm9::roomBytes() const
{
    if (Widok->hasSelection())
        return m_file->read(Widok->selectionStart(), Widok->selectionSize());
    std::string bytes = m_file->stringBytesAt(m_document.codec(), Widok->cursor());
    bytes.resize(std::min(bytes.size(), room().size));
    return bytes;
}

TForm9::PlannedText TForm9::planText() const
{
    PlannedText plan;
    const auto [start, size] = room();
    plan.start = start;
    plan.placement = m_file->place(m_document.codec(), textOf(Tekst), table::Encoding::Utf8, start, size);
    const table::Placement &placement = plan.placement;
    if (!placement.unmapped.empty()) {
        QStringList problems;
        for (const table::UnmappedCharacter &c : placement.unmapped)
            problems.append(TextCodec::unmappedNote(c));
        plan.refusal = problems.join(QLatin1Char(' '));
    } else if (!placement.fits()) {
        plan.refusal = QStringLiteral("Tekst potrzebuje %1, a miejsce od %2 ma %3.")
                           .arg(QString::fromStdString(table::NeededBytes(placement)), address(start),
                                bytesText(placement.room));
    } else if (placement.decodedBack) {
        // Written, it would read as another text: what the user sees after
        // is what the game shows.
        plan.refusal = QStringLiteral("Te bajty czytane z powrotem dałyby inny tekst: „%1”.")
                           .arg(TextCodec::oneLine(*placement.decodedBack));
    }
    plan.bytes = placement.bytes;
    if (!plan.refusal.isEmpty() || !Widok->hasSelection() || plan.bytes.size() == size)
        return plan;
    // A selection is filled to its end with the table's space: old letters
    // left behind would show in the game.
    const table::Encoded space = m_document.codec().encode(" ", table::Encoding::Utf8);
    plan.fill = size - plan.bytes.size();
    if (!space.ok() || space.bytes.size() != 1) {
        plan.refusal = QStringLiteral("Tekst nie wypełnia zaznaczenia, a tablica nie ma jednobajtowej spacji, "
                                      "którą można by dopełnić resztę (%1).")
                           .arg(bytesText(plan.fill));
        return plan;
    }
    plan.bytes.append(plan.fill, space.bytes.front());
    return plan;
}

void TForm9::WpiszClick()
{
    if (!m_file)
        return;
    const PlannedText plan = planText();
    if (!plan.refusal.isEmpty()) {
        Uwagi->setText(plan.refusal + QStringLiteral(" Nic nie zapisano."));
        return;
    }
    if (!Widok->hasSelection())
        keepRoom(plan.start, plan.placement.room);
    writeBytes(plan.start, plan.bytes, QStringLiteral("Wpisanie tekstu"));
    QString note = QStringLiteral("Tekst zajmuje %1, miejsce ma %2.")
                       .arg(bytesText(plan.placement.needed), bytesText(plan.placement.room));
    if (plan.fill > 0)
        note += QStringLiteral(" Resztę zaznaczenia (%1) wypełniono spacjami.").arg(bytesText(plan.fill));
    Uwagi->setText(note);
}

void TForm9::keepRoom(std::size_t start, std::size_t size)
{
    // Rooms never overlap: a string written inside another's room is part
    // of that room already.
    auto next = m_rooms.lower_bound(start);
    if (next != m_rooms.begin() && std::prev(next)->first + std::prev(next)->second > start)
        return;
    while (next != m_rooms.end() && next->first < start + size)
        next = m_rooms.erase(next);
    m_rooms.emplace(start, size);
}

void TForm9::writeBytes(std::size_t offset, const std::string &bytes, const QString &what)
{
    checkFile();
    if (!m_file)
        return;
    const std::string before = m_file->read(offset, bytes.size());
    if (before.size() != bytes.size()) {
        Uwagi->setText(QStringLiteral("Tych bajtów już w pliku nie ma: inny program go skrócił. Nic nie zapisano."));
        return;
    }
    if (before == bytes)
        return;
    m_undo.push(new WriteBytes(*this, offset, before, bytes, what));
}

void TForm9::bytesWritten()
{
    Widok->refresh();
    cursorMoved();
    showTitle();
}
