#include "ToolWindow.h"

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
        aboutToShow();
    }
    QDialog::setVisible(visible);
}
