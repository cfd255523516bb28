#include "windows/Forms.h"
#include "windows/Unit1.h"

#include <QApplication>
#include <QCommandLineParser>

#include <csignal>

int main(int argc, char *argv[])
{
#ifndef _WIN32
    // A save past the file-size limit must fail with an error the user is
    // shown, not end the program with everything unsaved. (Windows has no
    // such signal: a write there fails with an error.)
    std::signal(SIGXFSZ, SIG_IGN);
#endif

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvane"));
    InstallTranslations(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Edytor tablic znaków."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("plik"),
                                 QStringLiteral("Tablica znaków do otwarcia (.tbl, .tab)."),
                                 QStringLiteral("[plik]"));
    parser.process(app);

    Forms forms;
    forms.Form1->show();
    forms.openAtStart(parser.positionalArguments());
    return QApplication::exec();
}
