#include "windows/Unit9.h"

#include "tools/GameFile.h"
#include "widgets/GameFileView.h"
#include "text/HexInput.h"
#include "TableDocument.h"
#include "model/TableError.h"
#include "text/DocumentCodec.h"
#include "text/TextCodec.h"
#include "widgets/ToolControls.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>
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
            m_window.Uwagi->setText(QString::fromUtf8(error.what()) + QLatin1Char('.'));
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
}

void TForm9::layOutControls()
{
    auto *layout = new QVBoxLayout(this);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(OtworzPlik);
    fileRow->addWidget(NazwaPliku, 1);
    fileRow->addWidget(Wczytaj);
    fileRow->addWidget(Zapisz);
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
    for (QWidget *needsFile : std::initializer_list<QWidget *>{Zapisz, Wczytaj, Idz, SzukajTekstu, SzukajBajtow, Wpisz})
        needsFile->setEnabled(m_file != nullptr);
}

void TForm9::showFileName()
{
    m_fileName = QFileInfo(QString::fromStdString(m_file->name())).fileName();
    NazwaPliku->setText(QStringLiteral("%1 (%2)").arg(m_fileName, bytesText(m_file->size())));
}

void TForm9::changeEvent(QEvent *event)
{
    ToolWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        QTimer::singleShot(0, this, &TForm9::checkFile);
}

void TForm9::watch(bool afresh)
{
    const QString name = m_file ? QString::fromStdString(m_file->name()) : QString();
    const QStringList watched = m_watcher->files();
    if (!afresh && watched == QStringList(name))
        return;
    if (!watched.isEmpty())
        m_watcher->removePaths(watched);
    if (m_file)
        m_watcher->addPath(name);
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
        file = std::make_shared<table::GameFile>(name.toStdString());
    } catch (const table::TableError &error) {
        Uwagi->setText(QStringLiteral("Nie można otworzyć pliku %1: %2.").arg(name, QString::fromUtf8(error.what())));
        return false;
    }
    m_undo.clear();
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
    showTitle();
    // What comes next is looking at the file.
    Widok->setFocus();
    return true;
}

bool TForm9::showAt(const QString &name, std::size_t offset, std::size_t size)
{
    const bool same = m_file && QFileInfo(QString::fromStdString(m_file->name())) == QFileInfo(name);
    if (!same && !openFile(name))
        return false;
    if (offset >= m_file->size())
        return false;
    Widok->select(offset, std::min(size, m_file->size() - offset));
    return true;
}

bool TForm9::settleChanges()
{
    if (!m_file || m_undo.isClean())
        return true;
    switch (askSaveChanges(QStringLiteral("Plik %1 ma niezapisane zmiany. Zapisać je?").arg(m_fileName))) {
    case QMessageBox::Save:
        ZapiszClick();
        return m_undo.isClean();
    case QMessageBox::Discard:
        WczytajClick();
        return true;
    default:
        return false;
    }
}

void TForm9::reject()
{
    if (settleChanges())
        ToolWindow::reject();
}

void TForm9::ZapiszClick()
{
    if (!m_file)
        return;
    const QString name = QString::fromStdString(m_file->name());
    try {
        m_file->save();
    } catch (const table::TableError &error) {
        Uwagi->setText(QStringLiteral("Nie zapisano pliku %1: %2.").arg(name, QString::fromUtf8(error.what())));
        return;
    }
    m_undo.setClean();
    m_toldOfChange = false;
    // The file saved is a new one in the old one's place.
    watch(true);
    Widok->refresh();
    Uwagi->setText(QStringLiteral("Zapisano plik %1.").arg(name));
}

void TForm9::WczytajClick()
{
    if (!m_file)
        return;
    const std::size_t cursor = Widok->cursor();
    try {
        m_file->reload();
    } catch (const table::TableError &error) {
        Uwagi->setText(QStringLiteral("Nie można wczytać pliku %1: %2.")
                           .arg(QString::fromStdString(m_file->name()), QString::fromUtf8(error.what())));
        return;
    }
    m_undo.clear();
    m_toldOfChange = false;
    showFileInView();
    Widok->setCursor(std::min(cursor, m_file->size() - 1));
    showFileName();
    // Read again, it may be another file by the same name.
    watch(true);
    showTitle();
}

void TForm9::checkFile()
{
    if (!m_file || m_toldOfChange)
        return;
    const QString name = m_fileName;
    const table::GameFile::OnDisk onDisk = m_file->onDisk();
    QString text;
    switch (onDisk) {
    case table::GameFile::OnDisk::Same:
        return;
    case table::GameFile::OnDisk::Changed:
        text = QStringLiteral("Inny program zmienił plik %1.").arg(name);
        break;
    case table::GameFile::OnDisk::Shortened:
        text = QStringLiteral("Inny program skrócił plik %1: części pokazanych bajtów już w nim nie ma.").arg(name);
        break;
    case table::GameFile::OnDisk::Gone:
        text = QStringLiteral("Pliku %1 już nie ma na dysku.").arg(name);
        break;
    }
    m_toldOfChange = true;
    Uwagi->setText(text);
    Widok->refresh();
    if (onDisk == table::GameFile::OnDisk::Gone)
        return;
    const QString question = text + QStringLiteral(" Wczytać go ponownie?")
                             + (m_undo.isClean() ? QString() : QStringLiteral(" Zmiany nie zapisane tutaj przepadną."));
    if (askReload(question))
        WczytajClick();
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
    return m_file->stringAt(m_document.codec(), Widok->cursor());
}

std::string TForm9::roomBytes() const
{
    if (Widok->hasSelection())
        return m_file->read(Widok->selectionStart(), Widok->selectionSize());
    return m_file->stringBytesAt(m_document.codec(), Widok->cursor());
}

void TForm9::WpiszClick()
{
    if (!m_file)
        return;
    const auto [start, size] = room();
    const table::Placement placement = m_file->place(m_document.codec(), textOf(Tekst), table::Encoding::Utf8, start, size);
    if (!placement.unmapped.empty()) {
        QStringList problems;
        for (const table::UnmappedCharacter &c : placement.unmapped)
            problems.append(TextCodec::unmappedNote(c));
        Uwagi->setText(problems.join(QLatin1Char(' ')) + QStringLiteral(" Nic nie zapisano."));
        return;
    }
    if (!placement.fits()) {
        Uwagi->setText(QStringLiteral("Tekst potrzebuje %1, a miejsce od %2 ma %3. Nic nie zapisano.")
                           .arg(bytesText(placement.needed), address(start), bytesText(placement.room)));
        return;
    }
    writeBytes(start, placement.bytes, QStringLiteral("Wpisanie tekstu"));
    QString note = QStringLiteral("Tekst zajmuje %1, miejsce ma %2.").arg(bytesText(placement.needed), bytesText(placement.room));
    if (placement.decodedBack)
        note += QLatin1Char(' ') + TextCodec::decodedBackNote(*placement.decodedBack);
    Uwagi->setText(note);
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
