#pragma once

#include "support/SharedValues.h"

#include <QDialog>

// The about window: picture, title and version. Gives the function code back when it goes.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

private:
    RestoreFunctionCodeOnExit m_restoreCode;
};
