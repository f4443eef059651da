#pragma once

#include <QString>

class QWidget;

// Types the text into the widget as a user would: plain keys for ASCII, and the committed text
// of an input method for anything else (Chinese).
void typeText(QWidget* widget, const QString& text);

// Replaces the text of the window's named edit as a user would (selects it all and types, or
// presses Delete for an empty text), then leaves it with Tab and lets a focus put back by the
// window arrive. A date edit is typed into through its own line edit.
void typeAndLeave(QWidget* window, const QString& editName, const QString& text);
