#include "Forms.h"

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// The windows are laid out, to the pixel, for MS Sans Serif; where it is
// missing, a face of the same width keeps every caption inside its control.
void InstallFontSubstitutes()
{
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("FreeSans"), QStringLiteral("Liberation Sans"),
                                QStringLiteral("Arial")});
}

std::unique_ptr<TForm1> makeMainWindow()
{
    InstallFontSubstitutes();
    return std::make_unique<TForm1>();
}

} // namespace

Forms::Forms()
    : Form1(makeMainWindow())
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
