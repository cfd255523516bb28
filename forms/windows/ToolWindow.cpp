#include "windows/ToolWindow.h"

#include <QLayout>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <vector>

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

QMessageBox::StandardButton AskQuestion(QWidget *parent, const QString &title, const QString &text,
                                        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                                        const std::vector<std::pair<QMessageBox::StandardButton, QString>> &captions)
{
    QMessageBox box(QMessageBox::Question, title, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    KeepAboveToolWindows(&box);
    for (const auto &[button, caption] : captions)
        box.button(button)->setText(caption);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

ToolWindow::ToolWindow(QWidget *mainWindow, const QString &objectName, const QString &caption,
                       QSize clientSize, Kind kind)
    : QDialog(mainWindow), m_kind(kind), m_firstSize(clientSize)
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
    // Within the screen, as far as the window fits on it.
    const auto onScreen = [&](QPoint place) {
        return QPoint(std::clamp(place.x(), room.left(), std::max(room.left(), room.right() + 1 - outer.width())),
                      std::clamp(place.y(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height())));
    };
    // Right of the main window, else left of it, else below or above it,
    // else beside another tool window shown: the first that covers neither
    // the main window nor the other tools, or else the one that covers least.
    std::vector<QRect> taken = {mainFrame};
    for (const ToolWindow *other : main->findChildren<ToolWindow *>(Qt::FindDirectChildrenOnly))
        if (other != this && other->isVisible())
            taken.push_back(other->frameGeometry());
    std::vector<QPoint> places;
    for (const QRect &frame : taken) {
        places.push_back(onScreen({frame.right() + 1, frame.top()}));
        places.push_back(onScreen({frame.left() - outer.width(), frame.top()}));
        places.push_back(onScreen({frame.left(), frame.bottom() + 1}));
        places.push_back(onScreen({frame.left(), frame.top() - outer.height()}));
    }
    const auto covered = [&](QPoint place) {
        qint64 area = 0;
        for (const QRect &frame : taken) {
            const QRect over = QRect(place, outer) & frame;
            area += qint64(over.width()) * over.height();
        }
        return area;
    };
    move(*std::ranges::min_element(places, {}, covered));
}

void ToolWindow::setVisible(bool visible)
{
    if (visible && isVisible()) {
        // Chosen again while open: it comes to the front, for working in.
        raise();
        activateWindow();
        return;
    }
    if (visible) {
        // Placed afresh each time, wherever the main window is now.
        if (m_kind == Kind::Fixed) {
            adjustPosition(parentWidget());
        } else {
            // The least size: what the layout needs, and never so small that
            // a list shows no more than a row or two.
            if (const QLayout *grid = layout())
                setMinimumSize(grid->totalMinimumSize().expandedTo(m_firstSize * 3 / 5));
            placeBesideMainWindow();
        }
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
    if (clicked)
        connect(button, &QPushButton::clicked, this, std::move(clicked));
    return button;
}

std::array<QPushButton *, 4> ToolWindow::addEditButtons(const CommandRunner &run, const EditCommands &commands,
                                                        const std::array<QRect, 4> &places)
{
    struct Button
    {
        const char *name;
        QString caption;
        QStyle::StandardPixmap glyph;
        const std::function<void()> &command;
    };
    const Button row[] = {
        {"BitBtn2", QStringLiteral("&OK"), QStyle::SP_DialogOkButton, commands.ok},
        {"BitBtn1", QStringLiteral("&Dodaj"), QStyle::SP_BrowserReload, commands.add},
        {"BitBtn4", QStringLiteral("&Usuń"), QStyle::SP_DialogNoButton, commands.remove},
        {"BitBtn3", QStringLiteral("&Anuluj"), QStyle::SP_DialogCancelButton, commands.cancel},
    };
    std::array<QPushButton *, 4> buttons{};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        buttons[i] = addButton(row[i].name, row[i].caption, row[i].glyph, places[i], {});
        RunOnClick(buttons[i], run, row[i].command);
    }
    buttons[0]->setDefault(true);
    return buttons;
}

void RunOnClick(QAbstractButton *button, CommandRunner run, std::function<void()> command)
{
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [run = std::move(run), command = std::move(command)] { run(command); });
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

QString ChooseAnyFile(QWidget *parent)
{
    return ChooseFile(parent, "OpenD", QFileDialog::AcceptOpen, {QStringLiteral("Wszystkie pliki (*)")});
}
