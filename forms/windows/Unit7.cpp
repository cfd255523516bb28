/*
 * Searches an opened file for a word by relative letter values, lists the places found, and writes
 * the alphabet of a chosen place into the table. Opening a file enables the search; a search fills
 * m_hits and the list in the same order, so a row's number is the index of its hit for both
 * commands that follow. Applying a hit first asks about cells that hold other text, then changes
 * the document through the command runner. Errors of the table library during a search end as text
 * in the note label.
 */
#include "windows/Unit7.h"

#include "widgets/FileRow.h"
#include "TableDocument.h"
#include "text/TextCodec.h"
#include "widgets/ToolControls.h"
#include "model/TableError.h"
#include "text/Unicode.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// A hit may lack one of the two letter cases; its column is then left blank.
QString hexByte(std::optional<std::uint8_t> value)
{
    return value ? TextCodec::hexByte(*value) : QString();
}

} // namespace

TForm7::TForm7(TableDocument &document, QWidget *mainWindow, CommandRunner run)
    : ToolWindow(mainWindow, QStringLiteral("Form7"), QStringLiteral("Szukanie względne"), QSize(560, 400),
                 Kind::Beside),
      m_document(document), m_run(std::move(run))
{
    makeControls();
    layOutControls();
    connectControls();
    askFileName = [this] { return ChooseAnyFile(this); };
    askOverwrite = [this](const QString &text) {
        return AskQuestion(this, windowTitle(), text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                           QMessageBox::No,
                           {{QMessageBox::Yes, QStringLiteral("&Zastąp")}, {QMessageBox::No, QStringLiteral("Z&ostaw")}});
    };
}

void TForm7::makeControls()
{
    m_fileRow = new FileRow(this);
    OtworzPlik = m_fileRow->button();
    NazwaPliku = m_fileRow->caption();
    Slowo = new QLineEdit(this);
    Slowo->setObjectName(QStringLiteral("Slowo"));
    Szukaj = MakeButton(this, "Szukaj", QStringLiteral("&Szukaj"));
    Szukaj->setDefault(true);
    Szukaj->setEnabled(false);
    Trafienia = new QTreeWidget(this);
    Trafienia->setObjectName(QStringLiteral("Trafienia"));
    Trafienia->setHeaderLabels({QStringLiteral("Miejsce"), QStringLiteral("A"), QStringLiteral("a"),
                                QStringLiteral("Tekst")});
    Trafienia->setRootIsDecorated(false);
    Trafienia->setUniformRowHeights(true);
    Trafienia->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Trafienia->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Zastosuj = MakeButton(this, "Zastosuj", QStringLiteral("&Zastosuj"));
    Zastosuj->setEnabled(false);
    PokazWPliku = MakeButton(this, "PokazWPliku", QStringLiteral("Pokaż w p&liku"));
    PokazWPliku->setEnabled(false);
    Uwagi = MakeNote(this);
}

void TForm7::layOutControls()
{
    auto *layout = new QGridLayout(this);
    layout->addWidget(m_fileRow, 0, 0, 1, 3);
    layout->addWidget(MakeLabel(this, QStringLiteral("S&łowo:"), Slowo), 1, 0);
    layout->addWidget(Slowo, 1, 1);
    layout->addWidget(Szukaj, 1, 2);
    layout->addWidget(Trafienia, 2, 0, 1, 3);
    layout->addWidget(Uwagi, 3, 0, 2, 2);
    layout->addWidget(Zastosuj, 3, 2);
    layout->addWidget(PokazWPliku, 4, 2);
    layout->setColumnStretch(1, 1);
}

void TForm7::connectControls()
{
    connect(OtworzPlik, &QPushButton::clicked, this, &TForm7::OtworzPlikClick);
    connect(Szukaj, &QPushButton::clicked, this, &TForm7::SzukajClick);
    connect(Zastosuj, &QPushButton::clicked, this, &TForm7::ZastosujClick);
    connect(Slowo, &QLineEdit::returnPressed, this, &TForm7::SzukajClick);
    // Both commands need a current hit. Whether showInFile is set is looked at only when the
    // current item changes, so a handler supplied later enables the button at the next change.
    connect(Trafienia, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) {
                Zastosuj->setEnabled(current != nullptr);
                PokazWPliku->setEnabled(current != nullptr && showInFile);
            });
    connect(PokazWPliku, &QPushButton::clicked, this, &TForm7::PokazWPlikuClick);
    // Activating a row applies it, by the same path as the button, question about conflicts
    // included.
    connect(Trafienia, &QTreeWidget::itemActivated, this, &TForm7::ZastosujClick);
}

void TForm7::OtworzPlikClick()
{
    const QString name = askFileName();
    if (!name.isEmpty())
        openFile(name);
}

bool TForm7::openFile(const QString &name)
{
    // The old hits are offsets into the previous file's bytes, so they go before another file is
    // opened, and stay gone if opening fails.
    Trafienia->clear();
    m_hits.clear();
    Uwagi->setText(m_fileRow->open(name));
    Szukaj->setEnabled(m_fileRow->isOpen());
    // What comes next is the word.
    if (m_fileRow->isOpen()) {
        Slowo->setFocus();
        Slowo->selectAll();
    }
    return m_fileRow->isOpen();
}

void TForm7::SzukajClick()
{
    // Enter in the word field calls this directly, even while the search button is disabled for
    // want of a file.
    if (!m_fileRow->isOpen())
        return;
    Trafienia->clear();
    // Cleared before anything that can throw, so that after an error the list and the hits are
    // both empty and still agree.
    m_hits.clear();
    const std::string word = Slowo->text().toStdString();
    try {
        const table::RelativeWord relative(word);
        // Kept from the search itself, because the word field may be edited before the hit is
        // shown in the file, and the selection must have the length that was searched for.
        m_wordSize = relative.size();
        // One more than is shown tells that there are more.
        m_hits = table::RelativeSearch(m_fileRow->bytes(), relative, MaxHits + 1);
        // With a limit of 10000 the search is asked for 10001. If that many come back, the last is
        // dropped and the note speaks of the first 10000; exactly 10000 hits are reported as a
        // plain count.
        const bool more = m_hits.size() > MaxHits;
        if (more)
            m_hits.pop_back();

        // Each hit through its own alphabet alone, as applying it would give
        // those letters: the table's own texts are another alphabet's.
        const table::ContextKeys keys;
        QList<QTreeWidgetItem *> items;
        // One item is made for each hit, in the order of m_hits. Sorting the list without sorting
        // the hits would make the commands act on the wrong place.
        for (const table::RelativeHit &hit : m_hits) {
            const std::string context = table::HitContext(m_fileRow->bytes(), hit, relative.size(), keys);
            items.append(new QTreeWidgetItem({TextCodec::offsetText(hit.offset),
                                              hexByte(hit.capitalA), hexByte(hit.smallA), TextCodec::oneLine(context)}));
        }
        Trafienia->addTopLevelItems(items);
        // Making the first hit current enables the commands without a click, through the
        // currentItemChanged handler.
        if (!items.isEmpty())
            Trafienia->setCurrentItem(items.first());
        Uwagi->setText(m_hits.empty() ? QStringLiteral("Nie znaleziono słowa.")
                       : more ? QStringLiteral("Pokazano pierwsze %1 trafień.").arg(MaxHits)
                              : QStringLiteral("Trafienia: %1.").arg(m_hits.size()));
    } catch (const table::TableError &error) {
        Uwagi->setText(QString::fromUtf8(error.what()));
    }
}

void TForm7::PokazWPlikuClick()
{
    // With no current item the index is -1, which the check below turns away before it is
    // converted to an unsigned index.
    const int row = Trafienia->indexOfTopLevelItem(Trafienia->currentItem());
    if (showInFile && row >= 0 && std::size_t(row) < m_hits.size())
        showInFile(m_fileRow->name(), m_hits[std::size_t(row)].offset, m_wordSize);
}

void TForm7::ZastosujClick()
{
    const int row = Trafienia->indexOfTopLevelItem(Trafienia->currentItem());
    if (row < 0 || std::size_t(row) >= m_hits.size())
        return;
    // A copy, so the question below and the command work on the hit chosen at the start, whatever
    // happens to m_hits meanwhile.
    const table::RelativeHit hit = m_hits[std::size_t(row)];
    const table::Grid &grid = m_document->grid();

    // Stays false when no cell is in conflict; the question is then skipped and the alphabet is
    // written straight away.
    bool overwrite = false;
    const std::vector<std::uint8_t> conflicts = table::AlphabetConflicts(grid, hit);
    if (!conflicts.empty()) {
        QStringList cells;
        for (const std::uint8_t byte : conflicts) {
            // Cells are addressed by column and row, both worked out from the byte. Their text is
            // in the table's encoding and has to become UTF-8 before Qt shows it.
            const std::string &text = grid.Cells(table::Grid::colOf(byte), table::Grid::rowOf(byte));
            cells.append(QStringLiteral("%1 „%2”")
                             .arg(hexByte(byte))
                             .arg(QString::fromUtf8(table::ToUtf8(text, m_document->encoding()))));
        }
        const QMessageBox::StandardButton answer = askOverwrite(
            QStringLiteral("Te komórki mają już inny tekst:\n%1\n\nZastąpić go literami?")
                .arg(cells.join(QStringLiteral(", "))));
        // Only Cancel stops here. No still goes on to write the alphabet, with overwrite false for
        // the cells listed.
        if (answer == QMessageBox::Cancel)
            return;
        overwrite = answer == QMessageBox::Yes;
    }
    // The command captures the local hit and overwrite by reference, so the runner has to carry it
    // out before this method returns; one that queued it would read dead variables.
    m_run([&] { m_document->writeAlphabet(hit, overwrite); });
}
