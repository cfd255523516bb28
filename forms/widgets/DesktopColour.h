#pragma once

#include <QColor>

// Fixed cells and title rows take the colour of the classic Windows desktop.
inline const QColor DesktopColour(0x3A, 0x6E, 0xA5);
