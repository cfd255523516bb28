#pragma once

#include <QDialog>

class TForm1;

// The delete-cells dialog: empties a run of cells at the main window's
// current cell.
class TForm2 : public QDialog
{
    Q_OBJECT

public:
    explicit TForm2(TForm1 *form1);

private:
    TForm1 *m_form1;
};
