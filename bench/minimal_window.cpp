// The yardstick for the start-up benchmark: the least a Qt Widgets program
// with a main window does before its window is on the screen. It has
// Morvane's window size, so that both fill and keep the same number of
// pixels.
#include "widgets/ViewSizes.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(ViewSizes[0].window.width, ViewSizes[0].window.height);
    window.show();
    return QApplication::exec();
}
