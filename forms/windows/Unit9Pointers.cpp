/*
 * Finds the pointers that lead to one string, and moves that string with them. A search reads the
 * formats from the controls, then fills m_target, m_stringBytes and m_pointers and sets m_found; a
 * move needs m_found, a selection in the view as the destination, and text the table can write.
 * The move goes through the window's writeEach(), so it lands on the window's undo stack. Another
 * change of that stack's index drops the search result, because the bytes it described may have
 * changed. The control values are kept in an INI file, one group for each game file.
 */
#include "windows/Unit9Pointers.h"

#include "TableDocument.h"
#include "model/TableError.h"
#include "text/DocumentCodec.h"
#include "text/FileNames.h"
#include "text/TextCodec.h"
#include "tools/GameFile.h"
#include "tools/GamePointers.h"
#include "widgets/GameFileView.h"
#include "widgets/ToolControls.h"
#include "windows/Unit9.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QUndoStack>
#include <QVBoxLayout>

#include <optional>

using TextCodec::byteCount;
using TextCodec::offsetText;

namespace {

// "16", "$10", "0x10", "-0x8000": a number that may be below zero.
std::optional<std::int64_t> numberOf(QString text)
{
    // Unlike the addresses typed for the view, bare digits are decimal here: “16”, “$10” and
    // “0x10” all give 16. The minus is taken off before the prefix, so “-0x8000” gives -32768.
    text = text.trimmed();
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        text.remove(0, 1);
    int base = 10;
    if (text.startsWith(QLatin1Char('$'))) {
        text.remove(0, 1);
        base = 16;
    } else if (text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        text.remove(0, 2);
        base = 16;
    }
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, base);
    // Up to 32 bits are accepted, so the value fits std::int64_t with either sign; 4294967296 is
    // refused.
    if (!ok || value > 0xFFFFFFFFu)
        return std::nullopt;
    return negative ? -std::int64_t(value) : std::int64_t(value);
}

QString formatText(const table::PointerFormat &format)
{
    return QStringLiteral("%1, %2, %3")
        .arg(QString::fromLatin1(table::AddressMapName(format.map)), byteCount(format.bytes()),
             format.bigEndian ? QStringLiteral("big-endian") : QStringLiteral("little-endian"));
}

} // namespace

GamePointers::GamePointers(TForm9 &window) : QGroupBox(QStringLiteral("Wskaźniki"), &window), m_window(window)
{
    setObjectName(QStringLiteral("Wskazniki"));
    // Path and controls come before fileShown() below, which may load the file's settings from the
    // one into the other.
    settingsFile = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/wskazniki.ini");
    makeControls();
    layOutControls();
    connect(SzukajWskaznikow, &QPushButton::clicked, this, &GamePointers::SzukajWskaznikowClick);
    connect(Przenies, &QPushButton::clicked, this, &GamePointers::PrzeniesClick);
    connect(NowyTekst, &QLineEdit::returnPressed, this, &GamePointers::PrzeniesClick);
    // A pointer chosen is shown where it lies.
    connect(ListaWskaznikow, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && std::size_t(row) < m_pointers.size())
            m_window.Widok->select(std::size_t(m_pointers[std::size_t(row)].at), m_pointers[std::size_t(row)].format.bytes());
    });
    connect(m_window.undoStack(), &QUndoStack::indexChanged, this, [this] {
        // A push, an undo or a redo arrives here. The panel's own move is let through by m_moving;
        // undoing that move later is not, and drops the result. Without m_found there is nothing
        // to drop, and forget() would wipe text typed in NowyTekst.
        if (!m_moving && m_found)
            forget();
    });
    fileShown();
}

void GamePointers::makeControls()
{
    const auto combo = [this](const char *name, const QStringList &items) {
        auto *box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->addItems(items);
        // Narrow: the panel shares its column with the list of places.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(6);
        return box;
    };
    // The order of items is part of the logic, since formats() works from the index: 0 lets
    // everything pass, and the rest of Mapa has to follow table::AllAddressMaps. The indexes are
    // also what saveSettings() stores, so a reordering would change the meaning of settings
    // already kept.
    Mapa = combo("Mapa", {QStringLiteral("Wszystkie"), QStringLiteral("LINEAR"), QStringLiteral("LOROM00"),
                          QStringLiteral("LOROM80"), QStringLiteral("HIROM"), QStringLiteral("GB")});
    Rozmiar = combo("Rozmiar", {QStringLiteral("Wszystkie"), QStringLiteral("2 bajty"), QStringLiteral("3 bajty"),
                                QStringLiteral("4 bajty")});
    Kolejnosc = combo("Kolejnosc", {QStringLiteral("Obie"), QStringLiteral("little-endian"), QStringLiteral("big-endian")});
    Przesuniecie = new QLineEdit(QStringLiteral("0"), this);
    Przesuniecie->setObjectName(QStringLiteral("Przesuniecie"));
    Naglowek = new QLineEdit(QStringLiteral("0"), this);
    Naglowek->setObjectName(QStringLiteral("Naglowek"));
    SzukajWskaznikow = MakeButton(this, "SzukajWskaznikow", QStringLiteral("Znajdź wskaź&niki"));
    ListaWskaznikow = new QListWidget(this);
    ListaWskaznikow->setObjectName(QStringLiteral("ListaWskaznikow"));
    ListaWskaznikow->setUniformItemSizes(true);
    NowyTekst = new QLineEdit(this);
    NowyTekst->setObjectName(QStringLiteral("NowyTekst"));
    NowyTekst->setPlaceholderText(QStringLiteral("Tekst po przeniesieniu"));
    Przenies = MakeButton(this, "Przenies", QStringLiteral("P&rzenieś tekst"));
    Przenies->setToolTip(QStringLiteral("Przenosi tekst do wolnego miejsca zaznaczonego w widoku i przepisuje wskaźniki do niego."));
}

void GamePointers::layOutControls()
{
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Mapa:"), Mapa);
    form->addRow(QStringLiteral("Rozmiar:"), Rozmiar);
    form->addRow(QStringLiteral("Kolejność:"), Kolejnosc);
    form->addRow(QStringLiteral("Przesunięcie:"), Przesuniecie);
    form->addRow(QStringLiteral("Nagłówek:"), Naglowek);
    layout->addLayout(form);
    layout->addWidget(SzukajWskaznikow);
    layout->addWidget(ListaWskaznikow, 1);
    layout->addWidget(NowyTekst);
    layout->addWidget(Przenies);
}

std::vector<table::PointerFormat> GamePointers::formats(QString &problem) const
{
    const auto offsetting = numberOf(Przesuniecie->text());
    const auto header = numberOf(Naglowek->text());
    // An empty result is the sign of failure, with `problem` set for the caller to show. A
    // negative header is refused because it is cast to an unsigned number below.
    if (!offsetting || !header || *header < 0) {
        problem = !offsetting ? QStringLiteral("Przesunięcie „%1” nie jest liczbą (na przykład -0x8000).").arg(Przesuniecie->text())
                              : QStringLiteral("Nagłówek „%1” nie jest liczbą bajtów (na przykład 512 albo $200).").arg(Naglowek->text());
        return {};
    }
    std::vector<table::PointerFormat> formats;
    for (const table::AddressMap map : table::AllAddressMaps) {
        if (Mapa->currentIndex() > 0 && table::AllAddressMaps[Mapa->currentIndex() - 1] != map)
            continue;
        for (unsigned bytes = 2; bytes <= 4; ++bytes) {
            // Index 1 means 2 bytes: with “3 bajty”, index 2, the test keeps bytes == 3 and passes
            // over 2 and 4.
            if (Rozmiar->currentIndex() > 0 && unsigned(Rozmiar->currentIndex()) + 1 != bytes)
                continue;
            for (const bool big : {false, true}) {
                // Index 1 keeps little-endian and index 2 big-endian. With all three boxes at 0,
                // each map yields six formats, three sizes in two orders.
                if (Kolejnosc->currentIndex() > 0 && (Kolejnosc->currentIndex() == 2) != big)
                    continue;
                table::PointerFormat format;
                format.map = map;
                format.bits = bytes * 8;
                format.bigEndian = big;
                format.offsetting = *offsetting;
                format.header = std::uint64_t(*header);
                formats.push_back(format);
            }
        }
    }
    return formats;
}

void GamePointers::note(const QString &text) const
{
    m_window.Uwagi->setText(text);
}

void GamePointers::SzukajWskaznikowClick()
{
    const table::GameFile *file = m_window.file();
    if (!file)
        return;
    QString problem;
    const std::vector<table::PointerFormat> asked = formats(problem);
    if (asked.empty()) {
        note(problem);
        return;
    }
    // Saved once the numbers have been read without error, so a value that is no number is not
    // kept.
    saveSettings();
    const GameFileView *view = m_window.Widok;
    m_target = view->hasSelection() ? view->selectionStart() : view->cursor();
    m_stringBytes = file->stringBytesAt(m_window.document().codec(), m_target);
    m_pointers = table::FindPointers(*file, m_target, asked, MaxPointers);
    // Set even when no pointer was found: it says that m_target and m_stringBytes describe the
    // bytes as they are now.
    m_found = true;
    NowyTekst->setText(TextCodec::oneLine(m_window.document().codec().decode(m_stringBytes, table::Continuing).text));
    showPointers();
    note(m_pointers.empty() ? QStringLiteral("Nie znaleziono wskaźników do %1.").arg(offsetText(m_target))
         : m_pointers.size() == MaxPointers
             ? QStringLiteral("Wskaźniki do %1: pierwsze %2.").arg(offsetText(m_target)).arg(MaxPointers)
             : QStringLiteral("Wskaźniki do %1: %2.").arg(offsetText(m_target)).arg(m_pointers.size()));
}

void GamePointers::showPointers()
{
    QStringList rows;
    for (const table::PointerHit &hit : m_pointers)
        rows.append(QStringLiteral("%1  → %2  (%3)").arg(offsetText(hit.at), offsetText(hit.to), formatText(hit.format)));
    // Refilling the list must not run the row handler, which would move the selection in the view.
    const QSignalBlocker quiet(ListaWskaznikow);
    ListaWskaznikow->clear();
    ListaWskaznikow->addItems(rows);
}

void GamePointers::PrzeniesClick()
{
    const table::GameFile *file = m_window.file();
    if (!file)
        return;
    if (!m_found) {
        note(QStringLiteral("Najpierw znajdź wskaźniki do tekstu, który ma być przeniesiony."));
        return;
    }
    const GameFileView *view = m_window.Widok;
    if (!view->hasSelection()) {
        note(QStringLiteral("Zaznacz w widoku wolne miejsce, do którego przenieść tekst."));
        return;
    }
    const table::Codec &codec = m_window.document().codec();
    // A line edit holds no line break: "↵" stands for one.
    const std::string text = NowyTekst->text().replace(QChar(0x21B5), QLatin1Char('\n')).toStdString();
    // Nothing is written before writeEach(): the text is encoded, checked and planned first, and
    // each refusal returns with the file as it was.
    const table::Placement placement = table::PlaceText(codec, text, table::Encoding::Utf8, m_stringBytes);
    if (!placement.unmapped.empty()) {
        QStringList problems;
        for (const table::UnmappedCharacter &c : placement.unmapped)
            problems.append(TextCodec::unmappedNote(c));
        note(problems.join(QLatin1Char(' ')) + QStringLiteral(" Nic nie zapisano."));
        return;
    }
    if (placement.decodedBack) {
        note(QStringLiteral("Te bajty czytane z powrotem dałyby inny tekst: „%1”. Nic nie zapisano.")
                 .arg(TextCodec::oneLine(*placement.decodedBack)));
        return;
    }
    const std::size_t to = view->selectionStart();
    // The selection is the room offered: its start is the new address and its size the limit given
    // to PlanMove().
    const table::TextMove move = table::PlanMove(*file, m_pointers, placement.bytes, to, view->selectionSize());
    if (!move) {
        note(QStringLiteral("Nie przeniesiono tekstu: %1.").arg(QString::fromStdString(move.problem)));
        return;
    }
    // The writes change the undo index, and the handler would then call forget() and empty
    // m_pointers, which is still needed below.
    m_moving = true;
    m_window.writeEach(move.writes, QStringLiteral("Przeniesienie tekstu"));
    m_moving = false;
    // The pointers stay where they lie and now lead to the new place. With target and bytes
    // updated too, the text can be moved once more without a new search.
    for (table::PointerHit &hit : m_pointers)
        hit.to = to;
    m_target = to;
    m_stringBytes = placement.bytes;
    showPointers();
    note(QStringLiteral("Tekst (%1) przeniesiono do %2; przepisane wskaźniki: %3.")
             .arg(byteCount(placement.bytes.size()), offsetText(to))
             .arg(m_pointers.size()));
}

void GamePointers::forget()
{
    m_found = false;
    // Goes before the list, so that a row signal sent while the list empties finds no pointer to
    // select.
    m_pointers.clear();
    ListaWskaznikow->clear();
    NowyTekst->clear();
}

void GamePointers::fileShown()
{
    forget();
    const bool shown = m_window.file() != nullptr;
    SzukajWskaznikow->setEnabled(shown);
    Przenies->setEnabled(shown);
    // The settings group is named after the open file, so nothing is loaded without one.
    if (shown)
        loadSettings();
}

QString GamePointers::settingsGroup() const
{
    // A slash in a QSettings group name would split it into nested groups, and file paths hold
    // slashes. The URL form of Base64 uses “-” and “_” where the plain one has “+” and “/”.
    return QString::fromLatin1(QByteArray::fromStdString(m_window.file()->name()).toBase64(QByteArray::Base64UrlEncoding));
}

void GamePointers::loadSettings()
{
    QSettings settings(settingsFile, QSettings::IniFormat);
    settings.beginGroup(settingsGroup());
    // A file with no settings yet gets the defaults, so the values of the file shown before do not
    // linger.
    Mapa->setCurrentIndex(settings.value(QStringLiteral("map"), 0).toInt());
    Rozmiar->setCurrentIndex(settings.value(QStringLiteral("size"), 0).toInt());
    Kolejnosc->setCurrentIndex(settings.value(QStringLiteral("endian"), 0).toInt());
    Przesuniecie->setText(settings.value(QStringLiteral("offsetting"), QStringLiteral("0")).toString());
    Naglowek->setText(settings.value(QStringLiteral("header"), QStringLiteral("0")).toString());
}

void GamePointers::saveSettings() const
{
    if (settingsFile.isEmpty())
        return;
    QSettings settings(settingsFile, QSettings::IniFormat);
    settings.beginGroup(settingsGroup());
    settings.setValue(QStringLiteral("map"), Mapa->currentIndex());
    settings.setValue(QStringLiteral("size"), Rozmiar->currentIndex());
    settings.setValue(QStringLiteral("endian"), Kolejnosc->currentIndex());
    // Kept as typed, so “$200” comes back as “$200” and not as 512.
    settings.setValue(QStringLiteral("offsetting"), Przesuniecie->text());
    settings.setValue(QStringLiteral("header"), Naglowek->text());
}

// ---- The window's side

void TForm9::writeEach(const std::vector<table::ScriptWrite> &writes, const QString &what)
{
    // The macro makes one undo step of all the writes, so text and pointers are taken back
    // together and cannot be left half undone.
    m_undo.beginMacro(what);
    for (const table::ScriptWrite &write : writes)
        writeBytes(write.offset, write.bytes, what);
    m_undo.endMacro();
}
