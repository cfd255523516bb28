#pragma once

// The pieces the tool windows build their controls from.

class QKeyEvent;
class QLabel;
class QPushButton;
class QString;
class QWidget;

// A push button that leaves Enter to the window's own default, and whose
// access key acts at once. Qt's own would click a moment later, after the
// keys typed next: Alt+Z, Esc, Ctrl+S would save before the command ran.
QPushButton *MakeButton(QWidget *parent, const char *name, const QString &caption);

// A caption whose access key takes the keyboard to `buddy`.
QLabel *MakeLabel(QWidget *parent, const QString &caption, QWidget *buddy);

// The line under a tool window's controls that tells what the last command
// found or refused ("Uwagi"): plain text, wrapped.
QLabel *MakeNote(QWidget *parent);

// Either Enter key, the main one or the keypad's.
bool IsEnter(const QKeyEvent *event);
