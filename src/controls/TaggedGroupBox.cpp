/*
 * Switches a group box on and off, either by enabling and disabling it or, once it is set to stay
 * readable, by locking the DataControl widgets inside it while the box stays enabled.
 */
#include "controls/TaggedGroupBox.h"

#include "controls/FieldLink.h"

TaggedGroupBox::TaggedGroupBox(QWidget* parent) : QGroupBox(parent), Tagged(this) {}

TaggedGroupBox::TaggedGroupBox(const QString& caption, QWidget* parent) : QGroupBox(caption, parent), Tagged(this) {}

void TaggedGroupBox::setStaysReadable(bool switchedOn)
{
    // The flag is set first so that setSwitchedOn below takes the locking path.
    m_staysReadable = true;
    setEnabled(true);
    setSwitchedOn(switchedOn);
}

bool TaggedGroupBox::isSwitchedOn() const
{
    // WA_ForceDisabled is set only by setEnabled(false) on this widget itself, so a box greyed
    // only through a disabled parent still reads as switched on.
    return m_staysReadable ? m_switchedOn : !testAttribute(Qt::WA_ForceDisabled);
}

void TaggedGroupBox::setSwitchedOn(bool on)
{
    if (!m_staysReadable) {
        setEnabled(on);
        return;
    }
    m_switchedOn = on;
    // Every DataControl at any depth is locked, including those in nested boxes; widgets added
    // after this call are not covered.
    const QList<QWidget*> inside = findChildren<QWidget*>();
    for (QWidget* widget : inside)
        if (auto* control = dynamic_cast<DataControl*>(widget))
            control->setLocked(!on);
}
