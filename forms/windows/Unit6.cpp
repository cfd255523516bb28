/*
 * Converts between hexadecimal bytes and text through the document's codec, in whichever direction
 * the user types, and shows a window of a chosen file's bytes in hex and decoded. The two fields
 * write into each other under the shared m_updating flag, which keeps one edit from starting the
 * opposite conversion. The file views are redrawn by showFile() alone, reached from the offset
 * field, from opening a file and from tableChanged(). Conversions and file opening share one note
 * label, so the latest message replaces the one before. The controls must be made before they are
 * laid out and connected.
 */
#include "windows/Unit6.h"

#include "widgets/FileRow.h"
#include "text/HexInput.h"
#include "tools/Script.h"
#include "TableDocument.h"
#include "text/DocumentCodec.h"
#include "text/TextCodec.h"
#include "widgets/ToolControls.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>

namespace {

// Decoded text wraps at the view's width, however long its strings run.
QPlainTextEdit *makeView(QWidget *parent, const char *name, bool readOnly)
{
    auto *view = new QPlainTextEdit(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setReadOnly(readOnly);
    view->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return view;
}

// Sets a view's text only when it changed: setting it again lays the view
// out anew and scrolls it back to its start, at each key typed in the grid.
void setShown(QPlainTextEdit *view, const QString &text)
{
    if (view->toPlainText() != text)
        view->setPlainText(text);
}

// A row of the file's bytes: its place, then 16 bytes in hex.
constexpr int HexRowCharacters = 8 + 2 + 16 * 3 - 1;

} // namespace

TForm6::TForm6(const TableDocument &document, QWidget *mainWindow)
    : ToolWindow(mainWindow, QStringLiteral("Form6"), QStringLiteral("Podgląd"), QSize(640, 460), Kind::Beside),
      m_document(document)
{
    makeControls();
    layOutControls();
    connectControls();
    // Set as a replaceable function, so a caller can supply a file name without a dialog.
    askFileName = [this] { return ChooseAnyFile(this); };
}

void TForm6::makeControls()
{
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    Bajty = new QLineEdit(this);
    Bajty->setObjectName(QStringLiteral("Bajty"));
    Bajty->setFont(fixed);
    Tekst = makeView(this, "Tekst", false);
    Uwagi = MakeNote(this);
    Uwagi->setMinimumHeight(30);
    Uwagi->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The button and the caption belong to the file row; the window's public pointers only refer
    // to them.
    m_fileRow = new FileRow(this);
    OtworzPlik = m_fileRow->button();
    NazwaPliku = m_fileRow->caption();
    Przesuniecie = new QSpinBox(this);
    Przesuniecie->setObjectName(QStringLiteral("Przesuniecie"));
    // Only the display is hexadecimal: an offset of 16 reads $10, while value() still gives the
    // plain int that showFile() uses.
    Przesuniecie->setDisplayIntegerBase(16);
    Przesuniecie->setPrefix(QStringLiteral("$"));
    Przesuniecie->setEnabled(false);
    Wstecz = MakeButton(this, "Wstecz", QStringLiteral("−1"));
    Naprzod = MakeButton(this, "Naprzod", QStringLiteral("+1"));
    Wstecz->setEnabled(false);
    Naprzod->setEnabled(false);
    PlikHex = makeView(this, "PlikHex", true);
    PlikHex->setFont(fixed);
    // A row of 16 bytes fits whole, never scrolled sideways: the view is no
    // narrower than a row, with room for its frame and scroll bar.
    PlikHex->setLineWrapMode(QPlainTextEdit::NoWrap);
    PlikHex->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A full row is 8 + 2 + 47 = 57 characters, and one more is added to spare, so 58 zeros are
    // measured. The measure comes from the view's own font, so the fixed font has to be set before
    // this.
    PlikHex->setMinimumWidth(PlikHex->fontMetrics().horizontalAdvance(QString(HexRowCharacters + 1, QLatin1Char('0')))
                             + 2 * int(PlikHex->document()->documentMargin()) + 2 * PlikHex->frameWidth()
                             + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    PlikTekst = makeView(this, "PlikTekst", true);
}

void TForm6::layOutControls()
{
    auto *layout = new QGridLayout(this);
    layout->addWidget(MakeLabel(this, QStringLiteral("&Bajty:"), Bajty), 0, 0);
    layout->addWidget(Bajty, 0, 1, 1, 5);
    layout->addWidget(MakeLabel(this, QStringLiteral("&Tekst:"), Tekst), 1, 0, Qt::AlignTop);
    layout->addWidget(Tekst, 1, 1, 1, 5);
    layout->addWidget(Uwagi, 2, 1, 1, 5);
    layout->addWidget(m_fileRow, 3, 0, 1, 6);
    layout->addWidget(MakeLabel(this, QStringLiteral("&Miejsce:"), Przesuniecie), 4, 0);
    layout->addWidget(Przesuniecie, 4, 1);
    layout->addWidget(Wstecz, 4, 2);
    layout->addWidget(Naprzod, 4, 3);
    auto *views = new QHBoxLayout;
    views->addWidget(PlikHex, 0);
    views->addWidget(PlikTekst, 1);
    layout->addLayout(views, 5, 0, 1, 6);
    layout->setRowStretch(1, 1);
    layout->setRowStretch(5, 3);
    layout->setColumnStretch(5, 1);
}

void TForm6::connectControls()
{
    connect(Bajty, &QLineEdit::textEdited, this, &TForm6::bytesEdited);
    // Unlike textEdited of a line edit, textChanged is also emitted when the program sets the
    // text. Decoding typed bytes therefore calls textEdited() as well, and m_updating makes that
    // call return at once.
    connect(Tekst, &QPlainTextEdit::textChanged, this, &TForm6::textEdited);
    connect(OtworzPlik, &QPushButton::clicked, this, &TForm6::OtworzPlikClick);
    connect(Wstecz, &QPushButton::clicked, this, &TForm6::WsteczClick);
    connect(Naprzod, &QPushButton::clicked, this, &TForm6::NaprzodClick);
    connect(Przesuniecie, &QSpinBox::valueChanged, this, &TForm6::showFile);
    FollowKeys(m_document, this, [this] { tableChanged(); });
}

void TForm6::aboutToShow()
{
    tableChanged();
}

// Starts from the bytes even when the text was typed last: the bytes field then holds that text's
// encoding, and the text is decoded again from it.
void TForm6::tableChanged()
{
    // The bytes stay what the user typed; the text follows the table.
    bytesEdited();
    showFile();
}

void TForm6::bytesEdited()
{
    if (m_updating)
        return;
    // The flag goes back to its former value on every way out, the early return for unreadable hex
    // included; left set, it would stop both conversions.
    const QScopedValueRollback updating(m_updating, true);
    QString problem;
    const auto bytes = BytesOfHex(Bajty->text(), problem);
    if (!bytes) {
        // While the hex is incomplete or wrong, the text keeps the last good decoding and only the
        // note changes.
        Uwagi->setText(problem);
        return;
    }
    const table::Decoded decoded = m_document.codec().decode(*bytes, table::Continuing);
    setShown(Tekst, QString::fromUtf8(decoded.text));
    QStringList unmapped;
    // Each entry is a position in the typed bytes, not a byte value, so a byte without an entry
    // that was typed twice is listed twice.
    for (const std::size_t at : decoded.unmapped)
        unmapped.append(TextCodec::hexBytes(bytes->substr(at, 1)));
    Uwagi->setText(unmapped.isEmpty()
                       ? QString()
                       : QStringLiteral("Bajty bez wpisu w tablicy: %1.").arg(unmapped.join(QStringLiteral(", "))));
}

void TForm6::textEdited()
{
    if (m_updating)
        return;
    const QScopedValueRollback updating(m_updating, true);
    // toStdString() gives UTF-8, which is why the codec is told Utf8 here whatever encoding the
    // table itself has.
    const std::string text = Tekst->toPlainText().toStdString();
    const table::Encoded encoded = m_document.codec().encode(text, table::Encoding::Utf8);
    Bajty->setText(TextCodec::hexBytes(encoded.bytes));
    QStringList problems;
    for (const table::UnmappedCharacter &c : encoded.unmapped)
        problems.append(TextCodec::unmappedNote(c));
    if (encoded.decodedBack)
        problems.append(TextCodec::decodedBackNote(*encoded.decodedBack));
    // With no problems this sets an empty text, which also clears the note of an earlier edit.
    Uwagi->setText(problems.join(QLatin1Char(' ')));
}

void TForm6::OtworzPlikClick()
{
    const QString name = askFileName();
    if (!name.isEmpty())
        openFile(name);
}

bool TForm6::openFile(const QString &name)
{
    Uwagi->setText(m_fileRow->open(name));
    const bool open = m_fileRow->isOpen();
    // Changing the range or the value would call showFile() through valueChanged, possibly with
    // the old file's offset. Signals stay blocked until the return, and showFile() is called once
    // below, which is needed anyway when the value was 0 already.
    const QSignalBlocker quiet(Przesuniecie);
    // A spin field counts in int: a file past 2 GiB is seen up to there.
    const std::size_t last = m_fileRow->bytes().empty() ? 0 : m_fileRow->bytes().size() - 1;
    // The highest offset is that of the last byte: a file of 300 bytes gives 0 to 299, and an
    // empty one gives 0 to 0.
    Przesuniecie->setRange(0, int(std::min<std::size_t>(last, std::size_t(INT_MAX))));
    Przesuniecie->setValue(0);
    Przesuniecie->setEnabled(open);
    Wstecz->setEnabled(open);
    Naprzod->setEnabled(open);
    showFile();
    return open;
}

void TForm6::WsteczClick()
{
    // The spin box stops at the ends of its range, so a step back from 0 changes nothing. A step
    // that does change the value redraws the views through valueChanged.
    Przesuniecie->stepBy(-1);
}

void TForm6::NaprzodClick()
{
    Przesuniecie->stepBy(1);
}

void TForm6::showFile()
{
    if (!m_fileRow->isOpen()) {
        PlikHex->clear();
        PlikTekst->clear();
        return;
    }
    const std::size_t offset = std::size_t(Przesuniecie->value());
    const std::string_view all = m_fileRow->bytes();
    // The start is held to the size because substr() throws beyond it. Near the end fewer bytes
    // are left than the window takes: offset 290 in a file of 300 bytes shows 10.
    const std::string_view shown = all.substr(std::min(offset, all.size()), FileWindow);

    QString hex;
    // Rows count from the chosen offset, not from multiples of 16: offset 5 gives rows at 5, 21,
    // 37 and so on. The last row may be shorter.
    for (std::size_t row = 0; row < shown.size(); row += 16)
        hex += QStringLiteral("%1  %2\n").arg(TextCodec::hexOffset(offset + row),
                                              TextCodec::hexBytes(shown.substr(row, 16)));
    // When only the table changed, the hex is the same as before, and setShown() leaves this view
    // and its scroll position alone.
    setShown(PlikHex, hex);

    // String after string, each on its own line as morvane-tbl decode
    // writes them.
    ++m_fileDecodes;
    setShown(PlikTekst, QString::fromUtf8(table::StringsText(m_document.codec(), shown)));
}
