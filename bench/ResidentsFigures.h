#pragma once

// The resident register's fixture and measurements, which the file's and the server's groups
// share.

#include "BenchReport.h"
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

// Check-ins saved as the register saves them (入住 and the typing untimed, 保存 timed) in turns
// with the record of changes on and off on the module's connection
// (DatabaseEngine::setChangesRecorded; on a server the bench's role owns the tables), after one
// save untimed that prepares the statements.
struct RecordingCost {
    int rounds = 0;
    TurnMedians save;            // with the record over without it
    qint64 exchangesWith = 0;    // with the server, over as many recorded saves from the same list
    qint64 exchangesWithout = 0; // and unrecorded ones (0 on a file)
    double medianExchanges = 0;  // of a recorded save
    double pagesWith = 0;        // log pages a recorded save's commit writes, median (a file)
    double pagesWithout = 0;     // an unrecorded one's
    qint64 recordedRows = 0;     // rows the record gained over the recorded saves
    qint64 unrecordedRows = 0;   // over the unrecorded ones
    bool saved = true;           // every check-in left the register saved
};
RecordingCost measureRecordingCost(DataModule& module, ResidentRegisterWindow& window, int rounds);
// Prints the ratio against its target 1.5 (each recorded save writing a row of the record and
// no unrecorded one any) with a file's log pages, and on the server the exchanges of each,
// which must be equal.
void printRecordingCost(const RecordingCost& cost, bool server);
