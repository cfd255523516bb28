// The yardstick for the start-up benchmark: the least a Qt Widgets program
// with a main window does before its window is on the screen.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.show();
    return QApplication::exec();
}
