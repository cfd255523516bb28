#include "ToolWindow.h"

#include <QPushButton>
#include <QScreen>

#include <algorithm>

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
                       QSize clientSize, Kind kind)
    : QDialog(mainWindow), m_kind(kind)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    if (kind == Kind::Fixed) {
        setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
        setFixedSize(clientSize);
    } else {
        // A dialog of the main window, which window managers keep above it
        // and only above it. Not Qt::Tool: the main window's shortcuts would
        // act while the keys are meant for this window.
        setSizeGripEnabled(true);
        resize(clientSize);
    }
    setFont(WindowFont());
}

void ToolWindow::placeBesideMainWindow()
{
    const QWidget *main = parentWidget();
    const QRect mainFrame = main->frameGeometry();
    // Before its first showing the window has no frame yet: it will get one
    // like the main window's.
    const QSize outer = testAttribute(Qt::WA_WState_Created) && frameGeometry().size() != size()
                            ? frameGeometry().size()
                            : size() + (mainFrame.size() - main->geometry().size());
    const QRect room = main->screen()->availableGeometry();
    const int top = std::clamp(mainFrame.top(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height()));
    const int left = std::clamp(mainFrame.left(), room.left(), std::max(room.left(), room.right() + 1 - outer.width()));
    // Right of the main window, else left of it, else below or above it;
    // where none has room, as far right as the screen allows.
    const QPoint places[] = {{mainFrame.right() + 1, top},
                             {mainFrame.left() - outer.width(), top},
                             {left, mainFrame.bottom() + 1},
                             {left, mainFrame.top() - outer.height()}};
    for (const QPoint place : places)
        if (room.contains(QRect(place, outer))) {
            move(place);
            return;
        }
    move(std::max(room.left(), room.right() + 1 - outer.width()), top);
}

void ToolWindow::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        // Placed afresh each time, wherever the main window is now.
        if (m_kind == Kind::Fixed)
            adjustPosition(parentWidget());
        else
            placeBesideMainWindow();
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
