#pragma once

#include <QDialog>

class BookmarkModel;

// The bookmark editor. It holds the bookmark list for the whole run, also
// while hidden.
class TForm3 : public QDialog
{
    Q_OBJECT

public:
    explicit TForm3(QWidget *parent = nullptr);

    BookmarkModel *bookmarks() const { return m_bookmarks; }

private:
    BookmarkModel *m_bookmarks = nullptr;
};
