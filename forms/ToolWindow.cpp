#include "ToolWindow.h"

#include <QPushButton>

QFont WindowFont()
{
    // The windows are laid out, to the pixel, for MS Sans Serif; where it is
    // missing, a face of the same width keeps every caption inside its
    // control (a wider one cut the delete dialog's group caption).
    static const bool substituted = [] {
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                                   {QStringLiteral("FreeSans"), QStringLiteral("Liberation Sans"),
                                    QStringLiteral("Arial")});
        return true;
    }();
    Q_UNUSED(substituted);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    return font;
}

void KeepAboveToolWindows(QWidget *dialog)
{
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
}

ToolWindow::ToolWindow(QWidget *mainWindow, const QString &objectName, const QString &caption,
                       QSize clientSize)
    : QDialog(mainWindow)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(clientSize);
    setFont(WindowFont());
}

void ToolWindow::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        // Centred on the main window each time, not only the first time.
        adjustPosition(parentWidget());
        loadGlyphs();
        aboutToShow();
        QDialog::setVisible(true);
        // A window manager may keep the keyboard where it was; the command
        // that shows the window is for working in it.
        raise();
        activateWindow();
        return;
    }
    QDialog::setVisible(visible);
}

QPushButton *ToolWindow::addButton(const char *name, const QString &caption, QStyle::StandardPixmap glyph,
                                   const QRect &place, std::function<void()> clicked)
{
    auto *button = new QPushButton(caption, this);
    m_glyphs.emplace_back(button, glyph);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(place);
    connect(button, &QPushButton::clicked, this, std::move(clicked));
    return button;
}

void ToolWindow::loadGlyphs()
{
    // Reading the icons is most of what a tool window would add to the
    // program's start, and nothing shows them before the window is shown.
    for (const auto &[button, glyph] : m_glyphs)
        button->setIcon(style()->standardIcon(glyph));
    m_glyphs.clear();
}

QString ChooseFile(QWidget *parent, const char *name, QFileDialog::AcceptMode mode,
                   const QStringList &filters, const QString &start)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(QString::fromLatin1(name));
    KeepAboveToolWindows(&dialog);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The name written is not always the name typed: the window asks about
    // the file it will write.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(filters);
    if (!start.isEmpty())
        dialog.selectFile(start);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().constFirst()
               : QString();
}
