#include "Forms.h"

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

Forms::Forms()
    : Form1(std::make_unique<TForm1>())
{
    Form3 = new TForm3(Form1.get());
    Form2 = new TForm2(Form1.get());
    Form1->setToolWindows(Form3, Form2);
}

Forms::~Forms() = default;

void InstallTranslations(QApplication &app)
{
    const QLocale polish(QLocale::Polish, QLocale::Poland);
    QLocale::setDefault(polish);
    auto *translator = new QTranslator(&app);
    if (translator->load(polish, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
    else
        delete translator;
}
