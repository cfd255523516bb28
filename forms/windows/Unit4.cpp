#include "windows/Unit4.h"

#include "widgets/EntryDelegate.h"
#include "models/MultiByteModel.h"
#include "TableDocument.h"
#include "text/TextCodec.h"
#include "widgets/ToolControls.h"
#include "widgets/ViewSizes.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

TForm4::TForm4(TableDocument &document, QWidget *mainWindow, CommandRunner run, std::function<int()> currentByte)
    : ToolWindow(mainWindow, QStringLiteral("Form4"), QStringLiteral("Wpisy wielobajtowe"), {360, 320},
                 Kind::Beside),
      m_document(document), m_run(std::move(run)), m_currentByteOfGrid(std::move(currentByte))
{
    // The list's rows point into the lines: it takes new ones before the
    // encoding changes how they are shown.
    connect(&document, &TableDocument::otherLinesChanged, this, &TForm4::tableReplaced);
    connect(&document, &TableDocument::encodingChanged, this, [this] { setEncoding(m_document->encoding()); });
    Filtr1 = new QCheckBox(this);
    Filtr1->setObjectName(QStringLiteral("Filtr1"));
    connect(Filtr1, &QCheckBox::toggled, this, &TForm4::applyFilter);

    Szukaj1 = new QLineEdit(this);
    Szukaj1->setObjectName(QStringLiteral("Szukaj1"));
    Szukaj1->setPlaceholderText(QStringLiteral("klucz lub tekst"));
    Szukaj1->setClearButtonEnabled(true);
    Szukaj1->installEventFilter(this);
    connect(Szukaj1, &QLineEdit::textEdited, this, [this] { find(Lista->currentIndex().row(), true); });
    Nastepny1 = MakeButton(this, "Nastepny1", QStringLiteral("&Następny"));
    Poprzedni1 = MakeButton(this, "Poprzedni1", QStringLiteral("Po&przedni"));
    connect(Nastepny1, &QPushButton::clicked, this, &TForm4::Nastepny1Click);
    connect(Poprzedni1, &QPushButton::clicked, this, &TForm4::Poprzedni1Click);

    Uwagi = MakeNote(this);
    m_entries = new MultiByteModel(this);
    // A view that keeps nothing for each row: the list may hold millions.
    Lista = new FixedRowTableView(this);
    Lista->setObjectName(QStringLiteral("Lista"));
    Lista->setModel(m_entries);
    // An editor open as the window goes is checked once more as it closes,
    // when the note, made before the list, is gone already.
    const auto refused = [note = QPointer<QLabel>(Uwagi)](const QString &reason) { note ? note->setText(reason) : void(); };
    Lista->setItemDelegate(new EntryDelegate(m_entries, refused, Lista));
    Lista->setSelectionMode(QAbstractItemView::SingleSelection);
    Lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    Lista->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    Lista->setTabKeyNavigation(false);
    Lista->setRowHeight(ListRowHeight);
    Lista->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Lista->horizontalHeader()->setStretchLastSection(true);
    for (int col = 0; col < int(std::size(ListColumnWidths)); ++col)
        Lista->setColumnWidth(col, ListColumnWidths[col]);
    Lista->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Filtr1);
    auto *search = new QHBoxLayout;
    search->addWidget(MakeLabel(this, QStringLiteral("&Szukaj:"), Szukaj1));
    search->addWidget(Szukaj1, 1);
    search->addWidget(Poprzedni1);
    search->addWidget(Nastepny1);
    layout->addLayout(search);
    layout->addWidget(Lista, 1);
    layout->addWidget(Uwagi);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : addEditButtons(m_run, {.ok = [this] { BitBtn2Click(); },
                                                      .add = [this] { BitBtn1Click(); },
                                                      .remove = [this] { BitBtn4Click(); },
                                                      .cancel = [this] { BitBtn3Click(); }}))
        buttons->addWidget(button);
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

bool TForm4::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return ToolWindow::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (watched == Szukaj1 && IsEnter(key)) {
        // Enter finds the next one, not the window's OK.
        if (modifiers == Qt::ShiftModifier)
            Poprzedni1Click();
        else
            Nastepny1Click();
        return true;
    }
    // Keys an open editor passes on are not the list's.
    if (watched != Lista || !Lista->hasFocus())
        return ToolWindow::eventFilter(watched, event);
    if (IsEnter(key) && modifiers == Qt::NoModifier) {
        // Enter in the list edits the current cell, as F2 does.
        if (Lista->currentIndex().isValid())
            Lista->edit(Lista->currentIndex());
        return true;
    }
    const QString text = key->text();
    if (!text.isEmpty() && text.at(0).isPrint() && !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        // Typing in the list is a search: it begins afresh in the field.
        Szukaj1->setFocus(Qt::OtherFocusReason);
        Szukaj1->selectAll();
        QKeyEvent typed(QEvent::KeyPress, key->key(), key->modifiers(), text);
        QCoreApplication::sendEvent(Szukaj1, &typed);
        return true;
    }
    return ToolWindow::eventFilter(watched, event);
}

void TForm4::find(int from, bool down)
{
    const QString query = Szukaj1->text();
    Uwagi->clear();
    if (query.isEmpty())
        return;
    const int row = m_entries->findRow(query, std::max(from, 0), down);
    if (row < 0) {
        Uwagi->setText(QStringLiteral("Nie znaleziono „%1”.").arg(query));
        return;
    }
    const QModelIndex found = m_entries->index(row, std::max(Lista->currentIndex().column(), 0));
    Lista->setCurrentIndex(found);
    Lista->scrollTo(found);
}

void TForm4::Nastepny1Click()
{
    const int rows = m_entries->rowCount();
    if (rows > 0)
        find((Lista->currentIndex().row() + 1) % rows, true);
}

void TForm4::Poprzedni1Click()
{
    const int rows = m_entries->rowCount();
    if (rows > 0)
        find((Lista->currentIndex().row() - 1 + rows) % rows, false);
}

void TForm4::aboutToShow()
{
    m_currentByte = std::uint8_t(m_currentByteOfGrid());
    Filtr1->setText(QStringLiteral("Tylko klucze od bajtu $") + TextCodec::hexByte(m_currentByte));
    showTable();
    Lista->setFocus(Qt::OtherFocusReason);
}

void TForm4::showTable()
{
    m_entries->reset(&m_document->multiByteEntries(), &m_document->OtherLines(), m_document->encoding());
    applyFilter();
    if (m_entries->rowCount() > 0)
        Lista->setCurrentIndex(m_entries->index(0, MultiByteModel::KeyColumn));
}

void TForm4::showEntry(const std::string &key)
{
    int row = m_entries->rowOfKey(key);
    if (row < 0 && Filtr1->isChecked() && m_entries->hasKey(key)) {
        Filtr1->setChecked(false);
        row = m_entries->rowOfKey(key);
    }
    if (row < 0) {
        Uwagi->setText(QStringLiteral("Nie ma wpisu %1.").arg(QString::fromStdString(table::HexBytes(key))));
        Lista->clearSelection();
        return;
    }
    Uwagi->clear();
    const QModelIndex found = m_entries->index(row, MultiByteModel::TextColumn);
    Lista->setCurrentIndex(found);
    Lista->scrollTo(found);
}

void TForm4::applyFilter()
{
    m_entries->setLeadByte(Filtr1->isChecked() ? std::optional<std::uint8_t>(m_currentByte) : std::nullopt);
}

void TForm4::tableReplaced()
{
    if (isVisible())
        showTable();
    else
        forget();
}

void TForm4::setEncoding(table::Encoding encoding)
{
    m_entries->setEncoding(encoding);
}

void TForm4::BitBtn1Click()
{
    // A new entry begins with the current cell's byte, with a key no entry
    // has yet; its key and text are then typed over.
    const int row = m_entries->appendEntry(m_entries->freeKey(m_currentByte), {});
    if (row < 0)
        return;
    const QModelIndex key = m_entries->index(row, MultiByteModel::KeyColumn);
    Lista->setCurrentIndex(key);
    Lista->scrollTo(key);
    Lista->setFocus(Qt::OtherFocusReason);
    Lista->edit(key);
}

void TForm4::BitBtn4Click()
{
    const QModelIndex current = Lista->currentIndex();
    if (!current.isValid())
        return;
    m_entries->removeEntry(current.row());
}

void TForm4::BitBtn2Click()
{
    acceptChanges();
    accept();
}

void TForm4::acceptChanges()
{
    // What is still being typed counts.
    Lista->commitCurrentEdit();
    if (m_entries->list().changed())
        m_document->setMultiByteEntries(m_entries->list());
    forget();
}

void TForm4::forget()
{
    // Hidden, the list holds nothing: it is read afresh when next shown.
    m_entries->reset(nullptr, &m_document->OtherLines(), m_document->encoding());
}

void TForm4::BitBtn3Click()
{
    forget();
    QDialog::reject();
}

void TForm4::reject()
{
    BitBtn3Click();
}

void TForm4::closeEvent(QCloseEvent *event)
{
    // The title bar's close keeps the changes, as "OK" does, like the
    // bookmark editor. Hidden first, as "OK" hides it: the table's notice of
    // the change then finds it closed, with nothing to read again.
    hide();
    m_run([this] { acceptChanges(); });
    event->accept();
}
