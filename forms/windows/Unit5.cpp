/*
 * Lists, read-only, the table's lines that are not entries, and holds no lines while the window is
 * hidden. Showing the window and the document's two change signals all end in readLines(), which
 * refills the model in one reset from the document's current state. Nothing is written back to the
 * document.
 */
#include "windows/Unit5.h"

#include "TableDocument.h"
#include "models/HiddenLinesModel.h"
#include "widgets/ViewSizes.h"

#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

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
    Lista->setRowHeight(ListRowHeight);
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
    // True is given outright, where tableReplaced() asks isVisible(), so the list is filled
    // whatever the window's state is at this moment.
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
    // Only the list of places is built here, and only for a shown list. The lines and their
    // numbers go to the model as addresses inside the document, so a change of either has to come
    // back through this reset.
    m_lines->reset(&document.OtherLines(),
                   shown ? table::LinesOtherThanEntries(document.OtherLines()) : std::vector<table::LinePlace>{},
                   &document.hiddenLineNumbers(), document.encoding());
}
