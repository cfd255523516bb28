#pragma once

#include "model/Bookmarks.h"

#include "windows/ToolWindow.h"

#include <optional>
#include <utility>
#include <vector>

class BookmarkModel;
class TableDocument;
class ValueListEditor;

// The bookmark editor: the table's bookmarks, edited in place in the
// document; "Anuluj" puts back the list as it was when the window was shown.
class TForm3 : public ToolWindow
{
    Q_OBJECT

public:
    // Over the main window, editing `document`'s bookmarks; `run` runs the
    // buttons' commands.
    TForm3(TableDocument &document, QWidget *mainWindow, const CommandRunner &run);

    BookmarkModel *bookmarks() const { return m_bookmarks; }

    ValueListEditor *Tablica = nullptr;
    // The list as it was when the window was last shown, for "Anuluj".
    table::BookmarkRows TabCopy;

    // Commands.
    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();

    void reject() override;

protected:
    void aboutToShow() override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Makes the row current, ready for typing.
    void showRow(int row);

    BookmarkModel *m_bookmarks = nullptr;
    // The row "Dodaj" added, made current when the list shows it.
    std::optional<int> m_rowAdded;
};
