#include "Unit3.h"

#include "BookmarkModel.h"

TForm3::TForm3(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Edytcja zakładek"));
    m_bookmarks = new BookmarkModel(this);
}
