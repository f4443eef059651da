#pragma once

#include "support/FunctionCodes.h"

#include <QList>
#include <QString>

// The actions of the main window and the function each one runs.
struct FunctionEntry {
    QString actionName;    // e.g. "bedsAction"
    QString actionCaption; // shown on the toolbar
    QString category;
    QString shortcut; // empty when none
    FunctionCode code;
    QString caption; // window title, status bar text and log text
    QString icon;    // picture in the program's resources
};

// Maps an action name (exact match, letter case included) to its function code and caption.
class FunctionTable {
public:
    static const QList<FunctionEntry>& entries();
    // FunctionCode::None / empty for an unknown name.
    FunctionCode codeOf(const QString& actionName) const;
    QString captionOf(const QString& actionName) const;
    static const FunctionEntry* find(const QString& actionName);
};
