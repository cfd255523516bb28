#include "Forms.h"
#include "Unit1.h"

#include <QApplication>

#include <csignal>

int main(int argc, char *argv[])
{
    // A save past the file-size limit must fail with an error the user is
    // shown, not end the program with everything unsaved.
    std::signal(SIGXFSZ, SIG_IGN);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvane"));
    InstallTranslations(app);

    Forms forms;
    forms.Form1->show();
    return QApplication::exec();
}
