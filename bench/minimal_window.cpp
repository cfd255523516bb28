// The yardstick for the start-up benchmark: the least a Qt Widgets program
// with a main window does before its window is on the screen. It has
// Morvane's window size, so that both fill and keep the same number of
// pixels.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(368, 321);
    window.show();
    return QApplication::exec();
}
