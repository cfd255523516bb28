/*
 * Builds the small dialog that empties a run of cells, and carries out its two buttons. The
 * constructor places the controls at fixed positions and ties the buttons to the command runner.
 * Deleting asks for the grid's current byte at the moment of the click, so the dialog can stay
 * open while the user moves about the grid.
 */
#include "windows/Unit2.h"

#include "model/Editing.h"
#include "TableDocument.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The desktop's light blue of an active title bar's gradient.
const QColor GradientActiveCaption(185, 209, 234);

} // namespace

TForm2::TForm2(TableDocument &document, QWidget *mainWindow, const CommandRunner &run, std::function<int()> currentByte)
    : ToolWindow(mainWindow, QStringLiteral("Form2"), QStringLiteral("Usuń"), {161, 112}),
      m_document(document), m_currentByte(std::move(currentByte))
{
    GroupBox1 = new QGroupBox(QStringLiteral("Liczba Komórek do Usunięcia:"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(0, 0, 161, 81);

    nr = new SpinEdit(GroupBox1);
    nr->setObjectName(QStringLiteral("nr"));
    nr->setGeometry(32, 24, 105, 22);
    // The grid has 16 cells in a row, so the longest run is a full line of it.
    nr->setRange(1, 16);
    nr->setValue(1);
    QPalette colours = nr->palette();
    colours.setColor(QPalette::Base, GradientActiveCaption);
    nr->setPalette(colours);

    RCol = new QRadioButton(QStringLiteral("Kolumna"), GroupBox1);
    RCol->setObjectName(QStringLiteral("RCol"));
    RCol->setGeometry(10, 56, 73, 17);
    // The two choices share GroupBox1 as parent and so exclude each other; Button1Click can take
    // "not RCol" to mean RRow.
    RCol->setChecked(true);
    RRow = new QRadioButton(QStringLiteral("Wiersz"), GroupBox1);
    RRow->setObjectName(QStringLiteral("RRow"));
    RRow->setGeometry(88, 56, 65, 17);

    Button1 = new QPushButton(QStringLiteral("&Usuń"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(6, 88, 67, 22);
    Button1->setDefault(true);
    RunOnClick(Button1, run, [this] { Button1Click(); });
    Button2 = new QPushButton(QStringLiteral("&Anuluj"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(88, 88, 67, 22);
    RunOnClick(Button2, run, [this] { Button2Click(); });
}

void TForm2::Button1Click()
{
    // "Kolumna" runs along the row, "Wiersz" down the column.
    const int byte = m_currentByte();
    // The byte is split into column and row because DeleteRun starts from a grid position.
    m_document->DeleteRun(table::Grid::colOf(byte), table::Grid::rowOf(byte), nr->typedValue(),
                          RCol->isChecked() ? table::RunDirection::AlongRow : table::RunDirection::DownColumn);
}

void TForm2::Button2Click()
{
    hide();
}
