#pragma once

#include "controls/Tagged.h"
#include <QGroupBox>

// A group box with an integer tag: one of the kinds that toggleControls switches. Switched off it
// is disabled and greyed, unless it is set to stay readable: then it stays enabled and its
// data-aware controls are locked read-only, so that their values show in normal text (and can
// be selected and scrolled) while nothing can be typed in until it is switched on again.
class TaggedGroupBox : public QGroupBox, public Tagged {
    Q_OBJECT
public:
    explicit TaggedGroupBox(QWidget* parent = nullptr);
    TaggedGroupBox(const QString& caption, QWidget* parent = nullptr);

    // Makes the box read-only instead of disabled when switched off, starting switched on or
    // off. Call it once its controls are in it.
    void setStaysReadable(bool switchedOn);
    bool staysReadable() const { return m_staysReadable; }
    // Enabled, or for a box that stays readable: its controls take input.
    bool isSwitchedOn() const;
    void setSwitchedOn(bool on);

private:
    bool m_staysReadable = false;
    bool m_switchedOn = true;
};
