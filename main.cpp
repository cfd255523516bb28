#include "Forms.h"
#include "Unit1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvane"));
    InstallTranslations(app);

    Forms forms;
    forms.Form1->show();
    return QApplication::exec();
}
