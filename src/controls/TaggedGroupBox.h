#pragma once

#include "controls/Tagged.h"
#include <QGroupBox>

// A group box with an integer tag: one of the kinds that ToggleControls switches.
class TaggedGroupBox : public QGroupBox, public Tagged {
    Q_OBJECT
public:
    explicit TaggedGroupBox(QWidget* parent = nullptr);
    TaggedGroupBox(const QString& caption, QWidget* parent = nullptr);

private:
};
