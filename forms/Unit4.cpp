#include "Unit4.h"

#include "MultiByteModel.h"
#include "TextCodec.h"
#include "Unit1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QValidator>

namespace {

// Keys are typed as hex digits, texts in the table's encoding: what neither
// can hold is refused as it is typed.
class EntryValidator : public QValidator
{
public:
    EntryValidator(int column, const MultiByteModel *model, QObject *parent)
        : QValidator(parent), m_column(column), m_model(model)
    {
    }

    State validate(QString &input, int &) const override
    {
        if (m_column == MultiByteModel::KeyColumn) {
            // Hex digits, after a "$" for a control code.
            for (qsizetype i = 0; i < input.size(); ++i)
                if (!isxdigit(input[i].toLatin1()) && !(i == 0 && input[i] == QLatin1Char('$')))
                    return Invalid;
            return MultiByteModel::keyFromDigits(input) ? Acceptable : Intermediate;
        }
        return TextCodec::canEncode(input, m_model->encoding()) ? Acceptable : Invalid;
    }

private:
    int m_column;
    const MultiByteModel *m_model;
};

class EntryDelegate : public QStyledItemDelegate
{
public:
    EntryDelegate(const MultiByteModel *model, QObject *parent)
        : QStyledItemDelegate(parent), m_model(model)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setValidator(new EntryValidator(index.column(), m_model, line));
        return editor;
    }

private:
    const MultiByteModel *m_model;
};

constexpr int ColWidths[] = {86, 222};
constexpr int RowHeight = 16;

} // namespace

TForm4::TForm4(TForm1 *form1)
    : ToolWindow(form1, QStringLiteral("Form4"), QStringLiteral("Wpisy wielobajtowe"), {312, 240}),
      m_form1(form1)
{
    Filtr1 = new QCheckBox(this);
    Filtr1->setObjectName(QStringLiteral("Filtr1"));
    Filtr1->setGeometry(8, 2, 296, 17);
    connect(Filtr1, &QCheckBox::toggled, this, &TForm4::applyFilter);

    m_entries = new MultiByteModel(this);
    // A view that keeps nothing for each row: the list may hold millions.
    Lista = new FixedRowTableView(this);
    Lista->setObjectName(QStringLiteral("Lista"));
    Lista->setGeometry(0, 20, 312, 188);
    Lista->setModel(m_entries);
    Lista->setItemDelegate(new EntryDelegate(m_entries, Lista));
    Lista->setSelectionMode(QAbstractItemView::SingleSelection);
    Lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    Lista->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::AnyKeyPressed);
    Lista->setTabKeyNavigation(false);
    Lista->setRowHeight(RowHeight);
    Lista->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Lista->horizontalHeader()->setStretchLastSection(true);
    for (int col = 0; col < int(std::size(ColWidths)); ++col)
        Lista->setColumnWidth(col, ColWidths[col]);

    addButton("BitBtn2", QStringLiteral("&OK"), QStyle::SP_DialogOkButton, {8, 212, 73, 25},
              &TForm4::BitBtn2Click)
        ->setDefault(true);
    addButton("BitBtn1", QStringLiteral("&Dodaj"), QStyle::SP_BrowserReload, {88, 212, 65, 25},
              &TForm4::BitBtn1Click);
    addButton("BitBtn4", QStringLiteral("&Usuń"), QStyle::SP_DialogNoButton, {160, 212, 65, 25},
              &TForm4::BitBtn4Click);
    addButton("BitBtn3", QStringLiteral("&Anuluj"), QStyle::SP_DialogCancelButton, {240, 212, 67, 25},
              &TForm4::BitBtn3Click);
}

QPushButton *TForm4::addButton(const char *name, const QString &caption, QStyle::StandardPixmap icon,
                               const QRect &place, void (TForm4::*handler)())
{
    return ToolWindow::addButton(name, caption, icon, place,
                                 [this, handler] { m_form1->guarded([this, handler] { (this->*handler)(); }); });
}

void TForm4::aboutToShow()
{
    m_currentByte = std::uint8_t(m_form1->currentByte());
    Filtr1->setText(QStringLiteral("Tylko klucze od bajtu $")
                    + QString::number(m_currentByte, 16).rightJustified(2, QLatin1Char('0')).toUpper());
    showTable();
    Lista->setFocus(Qt::OtherFocusReason);
}

void TForm4::showTable()
{
    m_entries->reset(&m_form1->multiByteEntries(), &m_form1->OtherLines, m_form1->encoding());
    applyFilter();
    if (m_entries->rowCount() > 0)
        Lista->setCurrentIndex(m_entries->index(0, MultiByteModel::KeyColumn));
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
    // A new entry begins with the current cell's byte; its key and text are
    // then typed over.
    const int row = m_entries->appendEntry(std::string{char(m_currentByte), '\0'}, {});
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
    if (QWidget *editor = Lista->indexWidget(Lista->currentIndex()))
        emit Lista->itemDelegate()->commitData(editor);
    if (m_entries->list().changed())
        m_form1->setMultiByteEntries(m_entries->list());
    forget();
}

void TForm4::forget()
{
    // Hidden, the list holds nothing: it is read afresh when next shown.
    m_entries->reset(nullptr, &m_form1->OtherLines, m_form1->encoding());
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
    // bookmark editor.
    m_form1->guarded([this] { acceptChanges(); });
    event->accept();
}
