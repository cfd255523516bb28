#include "windows/Forms.h"

#include "windows/Unit1.h"
#include "windows/Unit2.h"
#include "windows/Unit3.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

Forms::Forms()
    : Form1(std::make_unique<TForm1>())
{
    TForm1 *form1 = Form1.get();
    Form3 = new TForm3(form1->document(), form1, form1->commandRunner());
    Form2 = new TForm2(form1->document(), form1, form1->commandRunner(), [form1] { return form1->currentByte(); });
    Form1->setToolWindows(Form3, Form2);
}

Forms::~Forms() = default;

void Forms::openAtStart(const QStringList &files)
{
    if (files.isEmpty())
        return;
    // A drop names a file by its full path; so does the title afterwards,
    // and a save goes where the file was even if the folder changes.
    QStringList names;
    for (const QString &file : files)
        names.append(QFileInfo(file).absoluteFilePath());
    Form1->guarded([&] { Form1->WMDropFiles(names); });
}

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
