/*
 * Finds texts for the table's free cells that make a script shorter, and writes them into the
 * table. Opening a script drops the old proposals and enables the propose button. Proposing hands
 * the table's keys, the script's texts and the free cells to table::ProposeDictionary and keeps
 * the answer in m_dictionary. Applying turns those proposals into the table's encoding and writes
 * them through the command runner. The list, the size note and the apply button are redrawn from
 * m_dictionary by showProposals, so it has to run after that field changes.
 */
#include "windows/Unit11.h"

#include "TableDocument.h"
#include "text/TextCodec.h"
#include "text/Unicode.h"
#include "tools/Script.h"
#include "widgets/FileRow.h"
#include "widgets/ToolControls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <algorithm>

TForm11::TForm11(TableDocument &document, QWidget *mainWindow, CommandRunner run,
                 std::function<std::vector<std::uint8_t>()> selection)
    : ToolWindow(mainWindow, QStringLiteral("Form11"), QStringLiteral("Słownik"), QSize(480, 420), Kind::Beside),
      m_document(document), m_run(std::move(run)), m_selection(std::move(selection))
{
    makeControls();
    layOutControls();
    connect(OtworzPlik, &QPushButton::clicked, this, &TForm11::OtworzPlikClick);
    connect(Proponuj, &QPushButton::clicked, this, &TForm11::ProponujClick);
    connect(Zastosuj, &QPushButton::clicked, this, &TForm11::ZastosujClick);
    // Ticking the box passes true to setDisabled, so the length limit is greyed out while only
    // pairs are wanted; its value stays.
    connect(TylkoPary, &QCheckBox::toggled, Dlugosc, &QWidget::setDisabled);
    askFileName = [this] { return ChooseAnyFile(this); };
}

void TForm11::makeControls()
{
    m_fileRow = new FileRow(this);
    OtworzPlik = m_fileRow->button();
    NazwaPliku = m_fileRow->caption();
    Zaznaczone = new QRadioButton(QStringLiteral("&Zaznaczone komórki"), this);
    Zaznaczone->setObjectName(QStringLiteral("Zaznaczone"));
    Puste = new QRadioButton(QStringLiteral("&Wszystkie puste komórki"), this);
    Puste->setObjectName(QStringLiteral("Puste"));
    // Both radio buttons have this window as their parent, so Qt keeps them exclusive. One is
    // checked from the start, which is why freeCells needs to look only at the other.
    Puste->setChecked(true);
    Dlugosc = new QSpinBox(this);
    Dlugosc->setObjectName(QStringLiteral("Dlugosc"));
    // The lower bound keeps the value positive, so the cast to std::size_t in ProponujClick cannot
    // wrap.
    Dlugosc->setRange(2, 32);
    Dlugosc->setValue(8);
    TylkoPary = new QCheckBox(QStringLiteral("Tylko pa&ry"), this);
    TylkoPary->setObjectName(QStringLiteral("TylkoPary"));
    Proponuj = MakeButton(this, "Proponuj", QStringLiteral("Pr&oponuj"));
    Proponuj->setDefault(true);
    Proponuj->setEnabled(false);
    Propozycje = new QTreeWidget(this);
    Propozycje->setObjectName(QStringLiteral("Propozycje"));
    Propozycje->setHeaderLabels({QStringLiteral("Klucz"), QStringLiteral("Tekst"), QStringLiteral("Oszczędza")});
    Propozycje->setRootIsDecorated(false);
    Propozycje->setUniformRowHeights(true);
    Propozycje->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Rozmiar = MakeNote(this);
    Rozmiar->setObjectName(QStringLiteral("Rozmiar"));
    Zastosuj = MakeButton(this, "Zastosuj", QStringLiteral("Z&astosuj"));
    Zastosuj->setEnabled(false);
}

void TForm11::layOutControls()
{
    auto *layout = new QGridLayout(this);
    layout->addWidget(m_fileRow, 0, 0, 1, 3);
    layout->addWidget(Zaznaczone, 1, 0, 1, 3);
    layout->addWidget(Puste, 2, 0, 1, 3);
    auto *limits = new QHBoxLayout;
    limits->addWidget(MakeLabel(this, QStringLiteral("Najwięcej zna&ków:"), Dlugosc));
    limits->addWidget(Dlugosc);
    limits->addWidget(TylkoPary);
    limits->addStretch();
    layout->addLayout(limits, 3, 0, 1, 2);
    layout->addWidget(Proponuj, 3, 2);
    layout->addWidget(Propozycje, 4, 0, 1, 3);
    layout->addWidget(Rozmiar, 5, 0, 1, 2);
    layout->addWidget(Zastosuj, 5, 2);
    layout->setColumnStretch(1, 1);
}

void TForm11::OtworzPlikClick()
{
    const QString name = askFileName();
    if (!name.isEmpty())
        openFile(name);
}

bool TForm11::openFile(const QString &name)
{
    // The old proposals were worked out for the previous script, so they go even when the new file
    // then fails to open.
    m_dictionary = {};
    showProposals();
    // Set after showProposals, which overwrites this label; in the other order the text from open
    // would be lost.
    Rozmiar->setText(m_fileRow->open(name));
    Proponuj->setEnabled(m_fileRow->isOpen());
    return m_fileRow->isOpen();
}

std::vector<unsigned char> TForm11::freeCells(const std::vector<table::TableKey> &keys) const
{
    std::vector<unsigned char> free = table::FreeSlots(keys);
    if (Zaznaczone->isChecked()) {
        const std::vector<std::uint8_t> chosen = m_selection();
        // A byte stays only when it is both free and selected: free {41, 42, 50} with {42, 50, 61}
        // selected leaves {42, 50}. An empty selection leaves nothing, which ProponujClick
        // reports.
        std::erase_if(free, [&](unsigned char byte) {
            return std::find(chosen.begin(), chosen.end(), byte) == chosen.end();
        });
    }
    return free;
}

void TForm11::ProponujClick()
{
    if (!m_fileRow->isOpen())
        return;
    const table::Document &shown = m_document.document();
    const std::vector<table::TableKey> keys = m_document.codec().keys();   // texts in UTF-8
    const std::vector<unsigned char> cells = freeCells(keys);
    const table::DictionaryLimits limits{.maxLength = std::size_t(Dlugosc->value()),
                                         .pairsOnly = TylkoPary->isChecked()};
    m_dictionary = table::ProposeDictionary(keys, table::DictionaryTexts(m_fileRow->bytes()), cells, limits,
                                            shown.encoding());
    showProposals();
    // Also has to follow showProposals, which has just rewritten the label.
    if (cells.empty())
        Rozmiar->setText(QStringLiteral("Nie ma wolnych komórek do wypełnienia."));
}

void TForm11::showProposals()
{
    Propozycje->clear();
    QList<QTreeWidgetItem *> items;
    for (const table::Proposal &proposal : m_dictionary.proposals)
        items.append(new QTreeWidgetItem({TextCodec::hexByte(proposal.byte), QString::fromStdString(proposal.text),
                                          QString::number(proposal.saving)}));
    // The tree takes ownership of the items here; the clear() of the next call deletes them.
    Propozycje->addTopLevelItems(items);
    Zastosuj->setEnabled(!items.isEmpty());
    // A total of 0 means no script has been measured, so the note stays empty.
    Rozmiar->setText(m_dictionary.bytesBefore == 0
                         ? QString()
                         : QStringLiteral("Skrypt: %1 przed, %2 po.")
                               .arg(TextCodec::byteCount(m_dictionary.bytesBefore),
                                    TextCodec::byteCount(m_dictionary.bytesAfter)));
}

void TForm11::ZastosujClick()
{
    const table::Encoding encoding = m_document->encoding();
    std::vector<std::pair<std::uint8_t, std::string>> cells;
    for (const table::Proposal &proposal : m_dictionary.proposals)
        cells.emplace_back(proposal.byte, table::FromUtf8(proposal.text, encoding).text);
    if (cells.empty())
        return;
    // The lambda refers to the local list, so the runner has to run it before this method returns.
    m_run([&] { m_document->writeCells(cells); });
    // The cells are taken now: proposing again starts from the table as it is.
    Zastosuj->setEnabled(false);
}
