#pragma once

#include "widgets/FixedRowTableView.h"
#include "windows/ToolWindow.h"
#include "text/Utf8.h"

#include <cstdint>
#include <functional>

class MultiByteModel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TableDocument;

// The multi-byte entries editor: the table's entries with keys of two or
// more bytes, in file order, with add, delete, OK and cancel in the manner
// of the bookmark editor. Changes are made to a list of its own and reach
// the table only with OK, so cancel leaves the table as it was.
//
// The list may hold tens of thousands of entries, and typing in it is for
// finding one: what is typed goes to the search field above it. An edit
// starts only with Enter, F2 or a double click.
class TForm4 : public ToolWindow
{
    Q_OBJECT

public:
    // Over the main window, editing `document`'s entries; `run` runs the
    // buttons' commands, and `currentByte` tells the grid's current cell.
    TForm4(TableDocument &document, QWidget *mainWindow, CommandRunner run, std::function<int()> currentByte);

    MultiByteModel *entries() const { return m_entries; }

    FixedRowTableView *Lista = nullptr;
    // Only the entries whose key begins with the current cell's byte.
    QCheckBox *Filtr1 = nullptr;
    // Finds an entry by its key's digits or by its text.
    QLineEdit *Szukaj1 = nullptr;
    QPushButton *Nastepny1 = nullptr;
    QPushButton *Poprzedni1 = nullptr;
    // What the window has to say: nothing found, a key refused.
    QLabel *Uwagi = nullptr;

    // Commands.
    void BitBtn1Click();   // add
    void BitBtn2Click();   // OK
    void BitBtn3Click();   // cancel
    void BitBtn4Click();   // delete the current entry
    void Nastepny1Click();  // the next entry found
    void Poprzedni1Click(); // the one before

    // Makes the entry with `key` current, all entries shown if it is not
    // among those shown; a note when there is none.
    void showEntry(const std::string &key);

    // The table's lines changed (another table, or lines rewritten): the
    // list shows them afresh, and changes not yet accepted are dropped.
    void tableReplaced();
    void setEncoding(table::Encoding encoding);

    void reject() override;

protected:
    void aboutToShow() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showTable();
    void applyFilter();
    void acceptChanges();
    void forget();
    // Makes the next row from `from` that holds what is searched for the
    // current one.
    void find(int from, bool down);

    TableDocument &m_document;
    CommandRunner m_run;
    std::function<int()> m_currentByteOfGrid;
    MultiByteModel *m_entries = nullptr;
    std::uint8_t m_currentByte = 0;
};
