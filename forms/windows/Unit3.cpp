#include "windows/Unit3.h"

#include "models/BookmarkModel.h"
#include "model/TableError.h"
#include "widgets/ValueListEditor.h"

#include <QCloseEvent>

#include <string>
#include <utility>

TForm3::TForm3(TableDocument &document, QWidget *mainWindow, const CommandRunner &run)
    : ToolWindow(mainWindow, QStringLiteral("Form3"), QStringLiteral("Edytcja zakładek"), {312, 220})
{
    m_bookmarks = new BookmarkModel(document, this);
    Tablica = new ValueListEditor(m_bookmarks, this);
    Tablica->setObjectName(QStringLiteral("Tablica"));
    Tablica->setGeometry(0, 0, 312, 188);
    connect(m_bookmarks, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first) {
        if (std::exchange(m_rowAdded, std::nullopt) == first)
            showRow(first);
    });

    addEditButtons(run, {.ok = [this] { BitBtn2Click(); },
                         .add = [this] { BitBtn1Click(); },
                         .remove = [this] { BitBtn4Click(); },
                         // Esc in the window does what it does (see reject()).
                         .cancel = [this] { BitBtn3Click(); }},
                   {QRect(8, 192, 73, 25), QRect(88, 192, 65, 25), QRect(160, 192, 65, 25),
                    QRect(240, 192, 67, 25)});
}

void TForm3::aboutToShow()
{
    // Ready for typing into the list, whichever button closed it.
    Tablica->setFocus(Qt::OtherFocusReason);
    FormShow();
}

void TForm3::FormShow()
{
    TabCopy = m_bookmarks->list();
}

void TForm3::BitBtn1Click()
{
    const int selected = Tablica->currentIndex().row();
    const table::BookmarkRows &list = m_bookmarks->list();
    const int row = int(list.size());
    if (selected >= 0 && selected < row && list[std::size_t(selected)] == table::Bookmark{})
        return showRow(selected);
    // The list shows the new row when the command's notice comes.
    m_rowAdded = row;
    m_bookmarks->insertRows(row, 1);
}

void TForm3::showRow(int row)
{
    Tablica->setCurrentIndex(Tablica->model()->index(row, 0));
    Tablica->setFocus(Qt::OtherFocusReason);
}

void TForm3::BitBtn4Click()
{
    // The last row shown: the blank one when the list is empty.
    const int last = Tablica->model()->rowCount() - 1;
    if (last >= m_bookmarks->rowCount())
        throw table::TableError("List index out of bounds (" + std::to_string(last) + ")");
    m_bookmarks->removeRows(last, 1);
}

void TForm3::BitBtn2Click()
{
    accept();
}

void TForm3::BitBtn3Click()
{
    m_bookmarks->replace(TabCopy);
    QDialog::reject();
}

void TForm3::reject()
{
    BitBtn3Click();
}

void TForm3::closeEvent(QCloseEvent *event)
{
    // The title bar's close keeps the edits, as "OK" does (a dialog would
    // take it as a cancel).
    event->accept();
}
