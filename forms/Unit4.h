#pragma once

#include "FixedRowTableView.h"
#include "ToolWindow.h"
#include "Utf8.h"

#include <QStyle>

#include <cstdint>

class MultiByteModel;
class QCheckBox;
class QPushButton;
class TForm1;

// The multi-byte entries editor: the table's entries with keys of two or
// more bytes, in file order, with add, delete, OK and cancel in the manner
// of the bookmark editor. Changes are made to a list of its own and reach
// the table only with OK, so cancel leaves the table as it was.
class TForm4 : public ToolWindow
{
    Q_OBJECT

public:
    explicit TForm4(TForm1 *form1);

    MultiByteModel *entries() const { return m_entries; }

    FixedRowTableView *Lista = nullptr;
    // Only the entries whose key begins with the current cell's byte.
    QCheckBox *Filtr1 = nullptr;

    // Commands.
    void BitBtn1Click();   // add
    void BitBtn2Click();   // OK
    void BitBtn3Click();   // cancel
    void BitBtn4Click();   // delete the current entry

    // The main window's table was replaced or its lines rewritten: the list
    // shows them afresh, and changes not yet accepted are dropped.
    void tableReplaced();
    void setEncoding(table::Encoding encoding);

    void reject() override;

protected:
    void aboutToShow() override;
    void closeEvent(QCloseEvent *event) override;

private:
    QPushButton *addButton(const char *name, const QString &caption, QStyle::StandardPixmap icon,
                           const QRect &place, void (TForm4::*handler)());
    void showTable();
    void applyFilter();
    void acceptChanges();
    void forget();

    TForm1 *m_form1;
    MultiByteModel *m_entries = nullptr;
    std::uint8_t m_currentByte = 0;
};
