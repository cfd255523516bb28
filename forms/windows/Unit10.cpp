/*
 * Shows the bytes of a game file as glyphs, gives each glyph a key of the table and writes texts
 * for them into the table, typed by hand or proposed by recognition. Opening a file maps it, hands
 * it to the view, loads the layout saved for that file and applies it. Changes to the layout
 * controls go through applyLayout, which checks the address, sets up the view, saves the layout
 * and emits glyphsChanged. A glyph's number in the view plus the first key gives its key, and
 * clicks, typing and proposals all work it out in keyOf. Writes to the document run inside m_run.
 */
#include "windows/Unit10.h"

#include "TableDocument.h"
#include "io/FileAccess.h"
#include "model/Grid.h"
#include "model/MultiByte.h"
#include "model/TableError.h"
#include "text/HexDigits.h"
#include "text/TextCodec.h"
#include "widgets/FileRow.h"
#include "widgets/TileView.h"
#include "widgets/ToolControls.h"

#ifdef MORVANE_GLYPHS
#include "glyphs/CandidateSets.h"
#include "glyphs/GlyphRecognizer.h"
#endif

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTreeWidget>

#include <algorithm>

namespace {

// applyLayout takes width and height from these texts by splitting at the "x", and the settings
// store the text itself, so a new size must keep this form.
const QStringList Sizes = {QStringLiteral("8x8"), QStringLiteral("8x16"), QStringLiteral("16x16"),
                           QStringLiteral("16x8")};

// The proposals list's columns; the key's item holds the glyph's number.
enum Column { KeyColumn, GlyphColumn, TextColumn, ScoreColumn, OthersColumn };
// Holds the glyph's number in the view, so an item still finds its glyph after the list is sorted.
constexpr int GlyphRole = Qt::UserRole;

QPushButton *stepButton(QWidget *parent, const char *name, const QString &caption, const QString &tip)
{
    QPushButton *button = MakeButton(parent, name, caption);
    button->setToolTip(tip);
    button->setAutoDefault(false);
    return button;
}

// Black ink on white paper, whatever the view's colours.
QImage glyphPicture(const table::GlyphBitmap &glyph, int colours)
{
    // Rows of a QImage are padded to four bytes, so each row is reached through scanLine and not
    // by counting on from the first pixel.
    QImage image(glyph.width, glyph.height, QImage::Format_Grayscale8);
    // The highest colour becomes black and colour 0 white: with 4 colours, colour 1 gives 255 - 85
    // = 170 and colour 3 gives 0. The inner max avoids a division by zero when there is one
    // colour, and the min keeps the result from going below 0.
    for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x < glyph.width; ++x)
            image.scanLine(y)[x] = uchar(255 - std::min(255, glyph.at(x, y) * 255 / std::max(1, colours - 1)));
    return image;
}

} // namespace

// The order matters: makeRecognitionControls also treats the buttons makeControls has made, the
// layout needs the controls to exist, and the signals are connected last so that setting the
// initial values does not run applyLayout.
TForm10::TForm10(TableDocument &document, QWidget *mainWindow, CommandRunner run)
    : ToolWindow(mainWindow, QStringLiteral("Form10"), QStringLiteral("Kafelki"), QSize(640, 560), Kind::Beside),
      m_document(document), m_run(std::move(run))
{
    makeControls();
    makeRecognitionControls();
    layOutControls();
    connectControls();
    askFileName = [this] { return ChooseAnyFile(this); };
    // The layouts of all files share this one file, a group for each; while the name is empty,
    // saveSettings writes nothing.
    settingsFile = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/kafelki.ini");
}

TForm10::~TForm10() = default;

void TForm10::makeControls()
{
    OtworzPlik = MakeButton(this, "OtworzPlik", QStringLiteral("Otwórz &plik..."));
    NazwaPliku = new QLabel(this);
    NazwaPliku->setObjectName(QStringLiteral("NazwaPliku"));
    Format = new QComboBox(this);
    Format->setObjectName(QStringLiteral("Format"));
    // The entries follow the order of TileFormats, because applyLayout uses the chosen index to
    // look the format up in that same list.
    for (const table::TileFormatInfo &info : table::TileFormats())
        Format->addItem(QString::fromUtf8(info.name.data(), qsizetype(info.name.size())));
    Rozmiar = new QComboBox(this);
    Rozmiar->setObjectName(QStringLiteral("Rozmiar"));
    Rozmiar->addItems(Sizes);
    Kolejnosc = new QComboBox(this);
    Kolejnosc->setObjectName(QStringLiteral("Kolejnosc"));
    // The position counts: applyLayout takes index 1 for columns and anything else for rows.
    Kolejnosc->addItems({QStringLiteral("wierszami"), QStringLiteral("kolumnami")});
    Adres = new QLineEdit(QStringLiteral("0"), this);
    Adres->setObjectName(QStringLiteral("Adres"));
    BajtWstecz = stepButton(this, "BajtWstecz", QStringLiteral("-1"), QStringLiteral("O bajt wstecz"));
    BajtDalej = stepButton(this, "BajtDalej", QStringLiteral("+1"), QStringLiteral("O bajt dalej"));
    KafelekWstecz = stepButton(this, "KafelekWstecz", QStringLiteral("-K"), QStringLiteral("O kafelek wstecz"));
    KafelekDalej = stepButton(this, "KafelekDalej", QStringLiteral("+K"), QStringLiteral("O kafelek dalej"));
    NaWiersz = new QSpinBox(this);
    NaWiersz->setObjectName(QStringLiteral("NaWiersz"));
    NaWiersz->setRange(1, 64);
    NaWiersz->setValue(16);
    Powiekszenie = new QSpinBox(this);
    Powiekszenie->setObjectName(QStringLiteral("Powiekszenie"));
    Powiekszenie->setRange(1, 8);
    Powiekszenie->setValue(2);
    Odwroc = new QCheckBox(QStringLiteral("&Odwrócone kolory"), this);
    Odwroc->setObjectName(QStringLiteral("Odwroc"));
    WTablicy = new QCheckBox(QStringLiteral("Glify w &tablicy"), this);
    WTablicy->setObjectName(QStringLiteral("WTablicy"));
    WTablicy->setChecked(true);
    // The number of digits sets the length of the keys: "00" starts one-byte keys, "0000" two-byte
    // ones. See firstKey.
    PierwszyKlucz = new QLineEdit(QStringLiteral("00"), this);
    PierwszyKlucz->setObjectName(QStringLiteral("PierwszyKlucz"));
    PierwszyKlucz->setMaxLength(4);
    Widok = new TileView(this);
    Widok->setObjectName(QStringLiteral("Widok"));
    Uwagi = MakeNote(this);
}

void TForm10::makeRecognitionControls()
{
    Zbior = new QComboBox(this);
    Zbior->setObjectName(QStringLiteral("Zbior"));
    // Editable, because besides the listed sets RozpoznajClick accepts "@" followed by the name of
    // a file that holds the candidate characters.
    Zbior->setEditable(true);
    Zbior->addItems({QStringLiteral("ascii"), QStringLiteral("latin"), QStringLiteral("kana"), QStringLiteral("kanji"),
                     QStringLiteral("ascii,kana"), QStringLiteral("kana,kanji")});
    Czcionka = new QLineEdit(this);
    Czcionka->setObjectName(QStringLiteral("Czcionka"));
    Czcionka->setPlaceholderText(QStringLiteral("domyślna"));
    Rozpoznaj = MakeButton(this, "Rozpoznaj", QStringLiteral("&Rozpoznaj"));
    Propozycje = new QTreeWidget(this);
    Propozycje->setObjectName(QStringLiteral("Propozycje"));
    Propozycje->setHeaderLabels({QStringLiteral("Klucz"), QStringLiteral("Glif"), QStringLiteral("Tekst"),
                                 QStringLiteral("Podobieństwo"), QStringLiteral("Inne")});
    Propozycje->setRootIsDecorated(false);
    Propozycje->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Zastap = new QCheckBox(QStringLiteral("Zastępuj &teksty komórek"), this);
    Zastap->setObjectName(QStringLiteral("Zastap"));
    Zastosuj = MakeButton(this, "Zastosuj", QStringLiteral("&Zastosuj"));
    // Stays off until a recognition has listed at least one proposal; openFile turns it off again.
    Zastosuj->setEnabled(false);
    // Enter belongs to the field it is typed in (the address, the key): no
    // button of the window takes it.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
#ifndef MORVANE_GLYPHS
    // Built without the recogniser, RozpoznajClick has an empty body, so the button is off and its
    // tip says why.
    Rozpoznaj->setEnabled(false);
    Rozpoznaj->setToolTip(QStringLiteral("Ta wersja nie rozpoznaje glifów"));
#endif
}

void TForm10::layOutControls()
{
    auto *grid = new QGridLayout(this);
    auto *file = new QHBoxLayout;
    file->addWidget(OtworzPlik);
    file->addWidget(NazwaPliku, 1);
    grid->addLayout(file, 0, 0, 1, 2);
    auto *tiles = new QHBoxLayout;
    tiles->addWidget(MakeLabel(this, QStringLiteral("&Format:"), Format));
    tiles->addWidget(Format);
    tiles->addWidget(MakeLabel(this, QStringLiteral("Roz&miar:"), Rozmiar));
    tiles->addWidget(Rozmiar);
    tiles->addWidget(Kolejnosc);
    tiles->addWidget(MakeLabel(this, QStringLiteral("&Adres:"), Adres));
    tiles->addWidget(Adres);
    for (QPushButton *button : {BajtWstecz, BajtDalej, KafelekWstecz, KafelekDalej})
        tiles->addWidget(button);
    grid->addLayout(tiles, 1, 0, 1, 2);
    auto *view = new QHBoxLayout;
    view->addWidget(MakeLabel(this, QStringLiteral("W &wierszu:"), NaWiersz));
    view->addWidget(NaWiersz);
    view->addWidget(MakeLabel(this, QStringLiteral("Pow&iększenie:"), Powiekszenie));
    view->addWidget(Powiekszenie);
    view->addWidget(Odwroc);
    view->addWidget(WTablicy);
    view->addWidget(MakeLabel(this, QStringLiteral("Pierwszy &klucz:"), PierwszyKlucz));
    view->addWidget(PierwszyKlucz);
    view->addStretch();
    grid->addLayout(view, 2, 0, 1, 2);
    grid->addWidget(Widok, 3, 0);
    auto *recognition = new QGridLayout;
    recognition->addWidget(MakeLabel(this, QStringLiteral("Z&biór:"), Zbior), 0, 0);
    recognition->addWidget(Zbior, 0, 1);
    recognition->addWidget(MakeLabel(this, QStringLiteral("&Czcionka:"), Czcionka), 1, 0);
    recognition->addWidget(Czcionka, 1, 1);
    recognition->addWidget(Rozpoznaj, 2, 0, 1, 2);
    recognition->addWidget(Propozycje, 3, 0, 1, 2);
    recognition->addWidget(Zastap, 4, 0, 1, 2);
    recognition->addWidget(Zastosuj, 5, 0, 1, 2);
    grid->addLayout(recognition, 3, 1);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    // The row of the view and the proposals takes the spare height; the rows of controls keep
    // theirs.
    grid->setRowStretch(3, 1);
    grid->addWidget(Uwagi, 4, 0, 1, 2);
}

void TForm10::connectControls()
{
    connect(OtworzPlik, &QPushButton::clicked, this, &TForm10::OtworzPlikClick);
    connect(Rozpoznaj, &QPushButton::clicked, this, &TForm10::RozpoznajClick);
    connect(Zastosuj, &QPushButton::clicked, this, &TForm10::ZastosujClick);
    for (QComboBox *box : {Format, Rozmiar, Kolejnosc})
        connect(box, &QComboBox::currentIndexChanged, this, &TForm10::applyLayout);
    for (QSpinBox *box : {NaWiersz, Powiekszenie})
        connect(box, &QSpinBox::valueChanged, this, &TForm10::applyLayout);
    connect(Odwroc, &QCheckBox::toggled, this, &TForm10::applyLayout);
    // This changes nothing in the view, only whether glyphImage gives pictures out, so it skips
    // applyLayout and just sends the signal.
    connect(WTablicy, &QCheckBox::toggled, this, &TForm10::glyphsChanged);
    // Waits for Enter or the loss of focus, so a half-typed address is not judged at each key.
    connect(Adres, &QLineEdit::editingFinished, this, &TForm10::applyLayout);
    // The first key is no part of the view's layout, but applyLayout also saves it and tells the
    // listeners that the glyphs now belong to other keys.
    connect(PierwszyKlucz, &QLineEdit::editingFinished, this, &TForm10::applyLayout);
    connect(BajtWstecz, &QPushButton::clicked, this, [this] { step(-1); });
    connect(BajtDalej, &QPushButton::clicked, this, [this] { step(1); });
    // The size is read at the click, so the step follows the format then in use; it is one tile of
    // the format, whatever glyph size is chosen. The cast comes before the minus so that the
    // negation is signed.
    connect(KafelekWstecz, &QPushButton::clicked, this,
            [this] { step(-std::ptrdiff_t(table::TileBytes(Widok->glyphLayout().format))); });
    connect(KafelekDalej, &QPushButton::clicked, this,
            [this] { step(std::ptrdiff_t(table::TileBytes(Widok->glyphLayout().format))); });
    connect(Widok, &TileView::glyphClicked, this, &TForm10::glyphClicked);
    connect(Widok, &TileView::textTyped, this, &TForm10::glyphTyped);
}

void TForm10::aboutToShow()
{
    // Offers the game file only while no file is open, so a file the user chose stays. An attempt
    // that failed leaves m_file empty and is made again at the next showing.
    if (!m_file && gameFileName && !gameFileName().isEmpty())
        openFile(gameFileName());
}

void TForm10::hideEvent(QHideEvent *event)
{
    ToolWindow::hideEvent(event);
    // glyphImage gives nothing while the window is hidden, so whoever shows its pictures has to
    // ask again.
    emit glyphsChanged();
}

QImage TForm10::glyphImage(std::uint8_t byte) const
{
    const auto first = firstKey();
    // A picture needs an open file, a visible window, the box ticked and one-byte keys. The byte
    // is compared with the first key before the subtraction, so the glyph number cannot be
    // negative: with first key 20, byte 41 is glyph 33, and byte 1F has none.
    if (!m_file || !isVisible() || !WTablicy->isChecked() || !first || first->second != 1 || byte < first->first
        || byte - first->first >= Widok->glyphCount())
        return {};
    const std::vector<table::GlyphBitmap> glyph = Widok->glyphs(byte - first->first, 1);
    if (glyph.empty())
        return {};
    return glyphPicture(glyph.front(), table::ColourCount(Widok->glyphLayout().format));
}

void TForm10::OtworzPlikClick()
{
    const QString name = askFileName();
    if (!name.isEmpty())
        openFile(name);
}

bool TForm10::openFile(const QString &name)
{
    // The proposals hold glyph numbers of the file being left, so they must not be applied to the
    // next one.
    Propozycje->clear();
    Zastosuj->setEnabled(false);
    // The view was given a bare pointer to the mapped file, so it has to let go before the file is
    // destroyed.
    Widok->setFile(nullptr);
    m_file.reset();
    m_fileName.clear();
    try {
        // When this throws, m_file and m_fileName are still empty: the window then has no file,
        // and saveSettings writes nothing.
        m_file = std::make_unique<table::MappedFile>(QDir::toNativeSeparators(name).toStdString());
    } catch (const table::TableError &error) {
        NazwaPliku->clear();
        Uwagi->setText(QStringLiteral("%1: %2").arg(name, QString::fromUtf8(error.what())));
        return false;
    }
    // The absolute path names the settings group, so the same file opened by a relative name finds
    // the same layout.
    m_fileName = QFileInfo(name).absoluteFilePath();
    NazwaPliku->setText(
        QStringLiteral("%1 (%2)").arg(QFileInfo(name).fileName(), TextCodec::byteCount(m_file->bytes().size())));
    // Cleared before the layout is applied, so that a complaint by applyLayout about the saved
    // address stays readable.
    Uwagi->clear();
    Widok->setFile(m_file.get());
    // Needs m_fileName, set above. It only fills the controls; applyLayout then carries them over
    // to the view.
    loadSettings();
    applyLayout();
    return true;
}

std::optional<std::pair<unsigned, int>> TForm10::firstKey() const
{
    const QString text = PierwszyKlucz->text().trimmed();
    bool ok = false;
    const unsigned first = text.toUInt(&ok, 16);
    // An empty field or one with other than hexadecimal digits fails the conversion, and the
    // callers then treat the glyphs as having no keys.
    if (!ok || text.size() > 4)
        return std::nullopt;
    // The length typed decides, not the value: "20" and "0020" are both 32, but the first gives
    // one-byte keys and the second two-byte ones.
    return std::pair(first, text.size() <= 2 ? 1 : 2);
}

std::optional<std::string> TForm10::keyOf(std::size_t index) const
{
    const auto first = firstKey();
    // The index is bounded first, so the sum cannot wrap round. With first key 20 the last glyph
    // with a key is DF, which gives FF; glyph E0 would need 100 and gets none.
    if (!first || index > 0xFFFF || first->first + index > (first->second == 1 ? 0xFFu : 0xFFFFu))
        return std::nullopt;
    const unsigned key = first->first + unsigned(index);
    // Two-byte keys have the high byte first: first key 8140 and glyph 5 give 8145, stored as 81
    // 45.
    return first->second == 1 ? std::string(1, char(key)) : std::string{char(key >> 8), char(key & 0xFF)};
}

void TForm10::applyLayout()
{
    // While loadSettings fills the controls one by one, their signals arrive here with a mix of
    // old and new values, which must be neither shown nor saved.
    if (m_loading)
        return;
    table::GlyphLayout layout;
    // A combo box with nothing chosen has index -1, which the max turns into the first format.
    layout.format = table::TileFormats()[std::size_t(std::max(0, Format->currentIndex()))].format;
    const QStringList size = Rozmiar->currentText().split(QLatin1Char('x'));
    layout.width = size.value(0).toInt();
    layout.height = size.value(1).toInt();
    layout.order = Kolejnosc->currentIndex() == 1 ? table::TileOrder::Columns : table::TileOrder::Rows;
    bool ok = false;
    // The address is hexadecimal with or without "0x": "0x1F" and "1F" both give 31.
    const qulonglong offset = Adres->text().trimmed().remove(QStringLiteral("0x")).toULongLong(&ok, 16);
    // An address equal to the file's size is still accepted. A bad one returns before anything is
    // set, so the view keeps its former layout and the settings the last accepted one.
    if (!ok || (m_file && offset > m_file->bytes().size())) {
        Uwagi->setText(QStringLiteral("Zły adres „%1” (szesnastkowo, w pliku).").arg(Adres->text()));
        return;
    }
    Widok->setGlyphLayout(layout, std::size_t(offset));
    Widok->setGlyphsPerRow(NaWiersz->value());
    Widok->setZoom(Powiekszenie->value());
    Widok->setInverted(Odwroc->isChecked());
    saveSettings();
    emit glyphsChanged();
}

void TForm10::step(std::ptrdiff_t bytes)
{
    // Counts from the offset the view shows, not from the text in the field, so a step also
    // replaces an address that was refused. It is signed so that a step back from 0 shows as
    // negative and is dropped.
    const std::ptrdiff_t offset = std::ptrdiff_t(Widok->offset()) + bytes;
    if (offset < 0 || !m_file || std::size_t(offset) > m_file->bytes().size())
        return;
    Adres->setText(QString::number(qulonglong(offset), 16).toUpper());
    // Setting the text from code does not emit editingFinished, so the new address has to be
    // applied here.
    applyLayout();
}

void TForm10::showKey(std::uint8_t byte)
{
    // The counterpart of glyphClicked for a cell chosen in the table: the byte's distance from the
    // first key is the glyph's number. Bytes before the first key and two-byte keys leave the view
    // as it is.
    if (const auto first = firstKey(); first && first->second == 1 && byte >= first->first)
        Widok->setCurrent(byte - first->first);
}

void TForm10::glyphClicked(std::size_t index)
{
    const auto key = keyOf(index);
    // One-byte keys lead to a cell and two-byte keys to an entry. A glyph past the last key, or a
    // callback that is not set, makes the click do nothing here.
    if (key && key->size() == 1 && selectCell) {
        selectCell(std::uint8_t((*key)[0]));
    } else if (key && key->size() == 2 && selectEntry) {
        selectEntry(*key);
        // The entries' window, shown for the first time, took the keys:
        // what is typed next is for the glyphs.
        if (!isActiveWindow())
            activateWindow();
        Widok->setFocus(Qt::OtherFocusReason);
    }
}

// Typing over a glyph writes its cell or entry, as typing into it would, and
// moves on to the next glyph.
void TForm10::glyphTyped(std::size_t index, const QString &text)
{
    const auto key = keyOf(index);
    if (!key) {
        Uwagi->setText(QStringLiteral("Ten glif nie ma klucza."));
        return;
    }
    // Converted before the command starts, so text the encoding cannot write ends in a note and
    // leaves the document untouched.
    const auto bytes = TextCodec::toBytes(text, m_document->encoding());
    if (!bytes) {
        Uwagi->setText(QStringLiteral("„%1” nie ma zapisu w kodowaniu tablicy.").arg(text));
        return;
    }
    const std::uint8_t byte = std::uint8_t((*key)[0]);
    m_run([&] {
        if (key->size() == 1)
            m_document->setCell(table::Grid::colOf(byte), table::Grid::rowOf(byte), *bytes);
        else
            m_document->setEntry(*key, *bytes);
    });
    Widok->setCurrent(index + 1);
    // Asks the view where it now stands instead of using index + 1, so the cell or entry selected
    // matches the glyph that is current.
    glyphClicked(Widok->current());
}

// ---- The layout of each file

void TForm10::loadSettings()
{
    QSettings settings(settingsFile, QSettings::IniFormat);
    // QSettings takes "/" in a group name as a separator, so the path is encoded; the URL form of
    // Base64 has no "/" among its characters. saveSettings must build the name in the same way.
    settings.beginGroup(QString::fromLatin1(m_fileName.toUtf8().toBase64(QByteArray::Base64UrlEncoding)));
    m_loading = true;
    // A value that was not saved leaves the control as the previous file had it, except the
    // address, which goes back to 0. Format and size are saved by their text, so a change in the
    // order of the lists does not alter their meaning.
    Format->setCurrentText(settings.value(QStringLiteral("format"), Format->currentText()).toString());
    Rozmiar->setCurrentText(settings.value(QStringLiteral("size"), Rozmiar->currentText()).toString());
    Kolejnosc->setCurrentIndex(settings.value(QStringLiteral("order"), Kolejnosc->currentIndex()).toInt());
    Adres->setText(settings.value(QStringLiteral("offset"), QStringLiteral("0")).toString());
    PierwszyKlucz->setText(settings.value(QStringLiteral("first"), PierwszyKlucz->text()).toString());
    // Must be reset before openFile calls applyLayout, which would otherwise return at once.
    m_loading = false;
}

void TForm10::saveSettings() const
{
    // Without an open file there is no name to save the layout under.
    if (m_fileName.isEmpty() || settingsFile.isEmpty())
        return;
    QSettings settings(settingsFile, QSettings::IniFormat);
    settings.beginGroup(QString::fromLatin1(m_fileName.toUtf8().toBase64(QByteArray::Base64UrlEncoding)));
    settings.setValue(QStringLiteral("format"), Format->currentText());
    settings.setValue(QStringLiteral("size"), Rozmiar->currentText());
    settings.setValue(QStringLiteral("order"), Kolejnosc->currentIndex());
    settings.setValue(QStringLiteral("offset"), Adres->text());
    settings.setValue(QStringLiteral("first"), PierwszyKlucz->text());
}

// ---- Recognition

void TForm10::RozpoznajClick()
{
#ifdef MORVANE_GLYPHS
    if (!m_file)
        return;
    // The glyphs selected, or those shown when only one is.
    const bool selected = Widok->selectionCount() > 1;
    // Kept for later: proposal i belongs to glyph first + i, from which both its key and its
    // stored number come.
    const std::size_t first = selected ? Widok->selectionFirst() : Widok->firstVisible();
    const std::vector<table::GlyphBitmap> glyphs
        = Widok->glyphs(first, selected ? Widok->selectionCount() : Widok->visibleCount());
    std::vector<table::GlyphProposal> proposals;
    // An error from reading the candidates or from recognising ends in a note; the former list is
    // cleared only after this block, so it survives a failed attempt.
    try {
        table::RecognitionOptions options;
        const QString set = Zbior->currentText().trimmed();
        // "@" makes the rest the name of a file to take the characters from; other text goes to
        // CandidateSet as it stands. The temporary mapped file lasts until the whole statement has
        // ended, so its bytes are there throughout the call.
        options.candidates = set.startsWith(QLatin1Char('@'))
                                 ? table::CandidateCharacters(table::MappedFile(set.mid(1).toStdString()).bytes())
                                 : table::CandidateSet(set.toStdString());
        if (!Czcionka->text().trimmed().isEmpty())
            options.families = {Czcionka->text().trimmed().toStdString()};
        table::GlyphRecognizer recognizer(options);
        proposals = recognizer.recognise(glyphs);
    } catch (const table::TableError &error) {
        Uwagi->setText(QString::fromUtf8(error.what()));
        return;
    }
    Propozycje->clear();
    QList<QTreeWidgetItem *> items;
    const int colours = table::ColourCount(Widok->glyphLayout().format);
    for (std::size_t i = 0; i < proposals.size(); ++i) {
        const auto key = keyOf(first + i);
        // Glyphs without a proposed text, and those past the last possible key, get no line.
        if (proposals[i].text.empty() || !key)
            continue;
        QStringList others;
        for (const table::GlyphGuess &guess : proposals[i].alternatives)
            others.append(QStringLiteral("%1 %2").arg(QString::fromStdString(guess.text)).arg(double(guess.score), 0, 'f', 2));
        auto *item = new QTreeWidgetItem({QString::fromStdString(table::HexBytes(*key)), QString(), QString::fromStdString(proposals[i].text),
                                          QString::number(double(proposals[i].score), 'f', 2), others.join(QStringLiteral(", "))});
        // The number is stored, not the key: ZastosujClick works the key out again from it and the
        // first key set at that moment.
        item->setData(KeyColumn, GlyphRole, qulonglong(first + i));
        const QImage picture = glyphPicture(glyphs[i], colours);
        item->setIcon(GlyphColumn, QPixmap::fromImage(picture.scaled(picture.size() * 2)));
        // The text can be corrected before it is applied, since ZastosujClick reads it from the
        // item. An edit in the key column has no effect there.
        item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
        // Doubtful proposals start unticked and are written only if the user ticks them.
        item->setCheckState(KeyColumn, proposals[i].unsure ? Qt::Unchecked : Qt::Checked);
        items.append(item);
    }
    Propozycje->addTopLevelItems(items);
    // The scores are compared as text; the fixed two decimals keep that order equal to the numeric
    // one as long as they have equally many digits before the point.
    Propozycje->sortItems(ScoreColumn, Qt::DescendingOrder);
    Zastosuj->setEnabled(!items.isEmpty());
    Uwagi->setText(QStringLiteral("Propozycje: %1 (niepewne nie są zaznaczone).").arg(items.size()));
#endif
}

void TForm10::ZastosujClick()
{
    // Everything is sorted out first and handed to the document in one call, not cell by cell.
    std::vector<std::pair<std::uint8_t, std::string>> cells;
    std::vector<std::pair<std::string, std::string>> entries;
    int kept = 0, unwritable = 0;
    for (int i = 0; i < Propozycje->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = Propozycje->topLevelItem(i);
        if (item->checkState(KeyColumn) != Qt::Checked)
            continue;
        const auto key = keyOf(std::size_t(item->data(KeyColumn, GlyphRole).toULongLong()));
        const auto bytes = TextCodec::toBytes(item->text(TextColumn), m_document->encoding());
        // Counted as unwritable: a glyph with no key, a text the encoding lacks, an empty text,
        // and a two-byte key that cannot form a table line with its text.
        if (!key || !bytes || bytes->empty() || (key->size() > 1 && !table::MultiByteLine(*key, *bytes))) {
            ++unwritable;
            continue;
        }
        const std::string old = textOf(*key);
        // Only a different, non-empty text is protected while the box is unticked; an empty cell
        // or one that already holds the same text goes through.
        if (!old.empty() && old != *bytes && !Zastap->isChecked()) {
            ++kept;
            continue;
        }
        if (key->size() == 1)
            cells.emplace_back(std::uint8_t((*key)[0]), *bytes);
        else
            entries.emplace_back(*key, *bytes);
    }
    // New entries join the list in their keys' order, as the font keeps
    // them, not in the list's order of likeness.
    std::ranges::sort(entries);
    // One of the two lists is always empty, because firstKey gives all keys of a run the same
    // length, so a single command is enough.
    if (!cells.empty())
        m_run([&] { m_document->writeCells(cells); });
    else if (!entries.empty())
        m_run([&] { m_document->writeEntries(entries); });
    Uwagi->setText(QStringLiteral("Zapisano komórek: %1; zostawiono z tekstem: %2; bez zapisu w kodowaniu: %3.")
                       .arg(cells.size() + entries.size())
                       .arg(kept)
                       .arg(unwritable));
}

std::string TForm10::textOf(const std::string &key) const
{
    // The cast to an unsigned byte matters for keys above 7F, which a signed char would make
    // negative.
    if (key.size() == 1)
        return m_document->grid().Cells(table::Grid::colOf(std::uint8_t(key[0])), table::Grid::rowOf(std::uint8_t(key[0])));
    const table::MultiByteList &list = m_document->multiByteEntries();
    // The entries are looked up together with the other lines of the table. A key with no entry
    // gives an empty text, which ZastosujClick treats as free to fill.
    const auto row = list.rowOfKey(key, m_document->OtherLines());
    return row ? list.entry(*row, m_document->OtherLines()).text : std::string();
}
