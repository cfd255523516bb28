#include "windows/Unit8.h"

#include "widgets/StringGrid.h"
#include "TableDocument.h"
#include "widgets/ToolControls.h"
#include "text/Unicode.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

TForm8::TForm8(const TableDocument &document, QWidget *mainWindow, StringGrid &grid)
    : ToolWindow(mainWindow, QStringLiteral("Form8"), QStringLiteral("Sprawdź tablicę"), QSize(560, 420),
                 Kind::Beside),
      m_document(document), m_grid(grid)
{
    Problemy = new QListWidget(this);
    Problemy->setObjectName(QStringLiteral("Problemy"));
    Problemy->setWordWrap(true);
    Wiersze = new QPlainTextEdit(this);
    Wiersze->setObjectName(QStringLiteral("Wiersze"));
    Wiersze->setReadOnly(true);
    Wiersze->setLineWrapMode(QPlainTextEdit::NoWrap);
    Sprawdz = new QPushButton(QStringLiteral("&Sprawdź ponownie"), this);
    Sprawdz->setObjectName(QStringLiteral("Sprawdz"));
    Sprawdz->setAutoDefault(false);
    Uwagi = MakeNote(this);
    Uwagi->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Problemy, 3);
    layout->addWidget(Wiersze, 2);
    layout->addWidget(Uwagi);
    layout->addWidget(Sprawdz, 0, Qt::AlignRight);

    connect(Sprawdz, &QPushButton::clicked, this, &TForm8::SprawdzClick);
    connect(&document, &TableDocument::tableTextChanged, this, &TForm8::tableChanged);
    // A problem is chosen by moving to it, or by clicking or pressing Enter
    // on the row that is already current.
    connect(Problemy, &QListWidget::currentRowChanged, this, &TForm8::problemChosen);
    const auto chooseItem = [this](QListWidgetItem *item) { problemChosen(Problemy->row(item)); };
    connect(Problemy, &QListWidget::itemClicked, this, chooseItem);
    connect(Problemy, &QListWidget::itemActivated, this, chooseItem);
}

void TForm8::aboutToShow()
{
    SprawdzClick();
}

// Open, the window shows the table as it is now, or says that it has changed
// since it was checked; hidden, it checks the table when it is shown again.
void TForm8::tableChanged()
{
    if (!isVisible())
        return;
    if (!isLarge()) {
        SprawdzClick();
        return;
    }
    m_outdated = true;
    Uwagi->setText(QStringLiteral("Tablica zmieniła się od sprawdzenia: „Sprawdź ponownie” sprawdzi ją jeszcze raz."));
    Uwagi->show();
}

bool TForm8::isLarge() const
{
    const table::Document &document = m_document.document();
    std::size_t size = document.OtherLines().size();
    const table::Grid &grid = document.grid();
    for (int byte = 0; byte < 256 && size <= MaxFollowed; ++byte)
        size += grid.Cells(table::Grid::colOf(byte), table::Grid::rowOf(byte)).size();
    return size > MaxFollowed;
}

void TForm8::SprawdzClick()
{
    m_outdated = false;
    Uwagi->hide();
    const std::string text = m_document->tableText();
    m_problems = table::CheckTable(text, m_document->encoding());

    // Lines as the check counts them: a save ends every one with CR LF.
    Wiersze->setPlainText(QString::fromUtf8(table::ToUtf8(text, m_document->encoding())).remove(QLatin1Char('\r')));

    const QSignalBlocker quiet(Problemy);
    Problemy->clear();
    QStringList items;
    for (std::size_t i = 0; i < m_problems.size() && i < MaxShown; ++i) {
        const table::TableProblem &problem = m_problems[i];
        // As morvane-tbl check writes them: problems first, then the notes.
        QString message = QString::fromUtf8(problem.message);
        if (problem.isNote())
            message.prepend(QStringLiteral("uwaga: "));
        items.append(problem.line ? QStringLiteral("%1: %2").arg(problem.line).arg(message) : message);
    }
    if (m_problems.size() > MaxShown)
        items.append(QStringLiteral("… i %1 więcej").arg(m_problems.size() - MaxShown));
    if (m_problems.empty())
        items.append(QStringLiteral("Tablica nie ma problemów."));
    Problemy->addItems(items);
    // The first row is current but not chosen: a list given the keyboard
    // with no current row makes its first one current, which would move the
    // grid's current cell, where the fills and deletes act, unasked.
    Problemy->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

void TForm8::problemChosen(int row)
{
    if (row < 0 || std::size_t(row) >= m_problems.size() || row >= int(MaxShown))
        return;
    const table::TableProblem &problem = m_problems[std::size_t(row)];
    if (problem.line > 0) {
        const QTextBlock block = Wiersze->document()->findBlockByNumber(int(problem.line) - 1);
        QTextCursor cursor(block);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        Wiersze->setTextCursor(cursor);
        Wiersze->centerCursor();
    }
    if (problem.key.size() == 1) {
        const int byte = static_cast<unsigned char>(problem.key[0]);
        m_grid.setCurrentIndex(m_grid.model()->index(table::Grid::rowOf(byte), table::Grid::colOf(byte)));
    }
}
