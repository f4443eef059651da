#pragma once

#include <QColor>

// The one grid row style the windows share: occupied beds and current check-ins.
struct GridRowStyle {
    QColor background;
    QColor text;
};

inline GridRowStyle highlightRowStyle()
{
    return GridRowStyle{QColor(192, 220, 192), QColor(128, 0, 0)};
}
