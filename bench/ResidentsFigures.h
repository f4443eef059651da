#pragma once

// The resident register's fixture and measurements, which the file's and the server's groups
// share.

#include "support/MessageService.h"

#include <QString>

class DataModule;
class ResidentRegisterWindow;

// Answers every question with its negative button and shows nothing.
class QuietMessages : public MessageService {
public:
    MsgAnswer show(const QString&, const QString&, MsgButtons, MsgIcon) override { return MsgAnswer::No; }
};

// Connects the data module (made over its folder, whose settings it has read) to the server
// database the address names, or to its folder's file when the address is empty.
void connectModule(DataModule& module, const QString& server);

// A database folder with `rows` current residents and as many beds (every fifth resident a 张),
// and a free bed NEW1.
QString makeResidentsDatabase(const QString& name, int rows);

// The register shown and its first screen painted over a full list, against its dataset opened
// alone plus the register shown over an empty list (its fixed layout and paint); best of runs.
// An address connects the data module to that server database instead of the folder's file.
struct RegisterOpening {
    double shown = 0;
    double openAlone = 0;
    double fixed = 0;
    double ratio() const { return shown / (openAlone + fixed); }
};
RegisterOpening measureRegisterOpening(const QString& fullFolder, const QString& emptyFolder,
                                       const QString& fullServer = {}, const QString& emptyServer = {});
// Prints the figure against its target 1.5; `where` ends the name.
void printRegisterOpening(const RegisterOpening& opening, const QString& where);

// 入住 pressed and a check-in typed as a clerk does, onto the bed, ready for 保存 (save).
void enterCheckIn(ResidentRegisterWindow& window, const QString& bed);
