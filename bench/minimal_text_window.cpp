// The second yardstick for the start-up benchmark: the minimal window with
// what every window with text pays for, a menu bar of a few items and a
// label, so that the font set-up is measured on both sides. Morvane's
// window size, as the first yardstick.
#include "widgets/ViewSizes.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    QMenu *file = window.menuBar()->addMenu(QStringLiteral("&Plik"));
    file->addAction(QStringLiteral("&Nowy"));
    file->addAction(QStringLiteral("&Otwórz..."));
    file->addAction(QStringLiteral("&Zapisz"));
    window.menuBar()->addMenu(QStringLiteral("&Edycja"))->addAction(QStringLiteral("&Cofnij"));
    window.menuBar()->addMenu(QStringLiteral("&Pomoc"))->addAction(QStringLiteral("&O programie"));
    window.setCentralWidget(new QLabel(QStringLiteral("Tablica znaków")));
    window.resize(ViewSizes[0].window.width, ViewSizes[0].window.height);
    window.show();
    return QApplication::exec();
}
