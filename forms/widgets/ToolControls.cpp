/*
 * Makes the labels, notes and buttons of the tool windows, each a child of the parent given, which
 * deletes it.
 */
#include "widgets/ToolControls.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {

class CommandButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::Shortcut && isEnabled()) {
            // Taking the focus first lets the field being edited do its focus-out work before the
            // command runs.
            setFocus(Qt::ShortcutFocusReason);
            click();
            return true;
        }
        return QPushButton::event(event);
    }
};

} // namespace

QLabel *MakeLabel(QWidget *parent, const QString &caption, QWidget *buddy)
{
    auto *label = new QLabel(caption, parent);
    label->setBuddy(buddy);
    return label;
}

QLabel *MakeNote(QWidget *parent)
{
    auto *note = new QLabel(parent);
    note->setObjectName(QStringLiteral("Uwagi"));
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    return note;
}

QPushButton *MakeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new CommandButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Buttons in a QDialog are auto-default at first, and one with the focus would then take Enter
    // from the window's default button.
    button->setAutoDefault(false);
    return button;
}

bool IsEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return;
}
