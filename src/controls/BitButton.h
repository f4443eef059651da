#pragma once

#include "controls/Tagged.h"
#include <QPushButton>

// A push button with a caption, an optional glyph and an integer tag: one of the kinds that
// toggleControls switches.
class BitButton : public QPushButton, public Tagged {
    Q_OBJECT
public:
    explicit BitButton(QWidget* parent = nullptr);
    BitButton(const QString& caption, QWidget* parent = nullptr);
    BitButton(const QIcon& glyph, const QString& caption, QWidget* parent = nullptr);

private:
};
