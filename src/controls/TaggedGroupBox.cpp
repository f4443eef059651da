#include "controls/TaggedGroupBox.h"

TaggedGroupBox::TaggedGroupBox(QWidget* parent) : QGroupBox(parent), Tagged(this) {}

TaggedGroupBox::TaggedGroupBox(const QString& caption, QWidget* parent) : QGroupBox(caption, parent), Tagged(this) {}
