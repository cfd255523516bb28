#include "Unit5.h"

#include "MultiByte.h"
#include "TableDocument.h"
#include "TextCodec.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

// The lines as two read-only columns: line number and text. A row is read
// only when it is shown.
class HiddenLinesModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    void reset(const std::string *otherLines, std::vector<table::LinePlace> places,
               const std::vector<std::size_t> *lineNumbers, table::Encoding encoding)
    {
        beginResetModel();
        m_otherLines = otherLines;
        m_places = std::move(places);
        m_lineNumbers = lineNumbers;
        m_encoding = encoding;
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_places.size());
    }

    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 2; }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::DisplayRole)
            return {};
        const auto row = std::size_t(index.row());
        if (index.column() == 0)
            return row < m_lineNumbers->size() ? QVariant(qulonglong((*m_lineNumbers)[row])) : QVariant();
        // A view shows a few dozen characters of a line; one line may be
        // megabytes long.
        constexpr std::size_t MaxShown = 1024;
        const table::LinePlace &place = m_places[row];
        return TextCodec::toDisplay(
            std::string_view(*m_otherLines).substr(place.offset, std::min(place.length, MaxShown)),
            m_encoding);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        return section == 0 ? QStringLiteral("Wiersz:") : QStringLiteral("Tekst:");
    }

private:
    const std::string *m_otherLines = nullptr;
    std::vector<table::LinePlace> m_places;
    const std::vector<std::size_t> *m_lineNumbers = nullptr;
    table::Encoding m_encoding = table::Encoding::Windows1250;
};

TForm5::TForm5(const TableDocument &document, QWidget *mainWindow)
    : ToolWindow(mainWindow, QStringLiteral("Form5"), QStringLiteral("Wiersze niepokazane"), {360, 280},
                 Kind::Beside),
      m_document(document)
{
    connect(&document, &TableDocument::otherLinesChanged, this, &TForm5::tableReplaced);
    connect(&document, &TableDocument::encodingChanged, this, &TForm5::tableReplaced);
    m_lines = new HiddenLinesModel(this);
    // A view that keeps nothing for each row: a file may hold millions of
    // lines that are not shown elsewhere.
    Lista = new FixedRowTableView(this);
    Lista->setObjectName(QStringLiteral("Lista"));
    Lista->setModel(m_lines);
    Lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    Lista->setRowHeight(16);
    Lista->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Lista->horizontalHeader()->setStretchLastSection(true);
    Lista->setColumnWidth(0, 56);

    QPushButton *ok = addButton("BitBtn2", QStringLiteral("&OK"), QStyle::SP_DialogOkButton, {}, [this] { accept(); });
    ok->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Lista, 1);
    layout->addWidget(ok, 0, Qt::AlignLeft);
}

void TForm5::aboutToShow()
{
    readLines(true);
    Lista->setFocus(Qt::OtherFocusReason);
}

void TForm5::tableReplaced()
{
    readLines(isVisible());
}

void TForm5::readLines(bool shown)
{
    // Hidden, the list holds nothing: it is read afresh when next shown.
    const table::Document &document = m_document.document();
    m_lines->reset(&document.OtherLines(),
                   shown ? table::LinesOtherThanEntries(document.OtherLines()) : std::vector<table::LinePlace>{},
                   &document.hiddenLineNumbers(), document.encoding());
}
