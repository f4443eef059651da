/*
 * Each constructor hands its caption and glyph to QPushButton and passes the button itself to
 * Tagged.
 */
#include "controls/BitButton.h"

BitButton::BitButton(QWidget* parent) : QPushButton(parent), Tagged(this) {}

BitButton::BitButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent), Tagged(this) {}

BitButton::BitButton(const QIcon& glyph, const QString& caption, QWidget* parent)
    : QPushButton(glyph, caption, parent), Tagged(this)
{
}
