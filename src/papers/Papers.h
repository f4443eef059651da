#pragma once

#include "papers/Paper.h"

#include <QString>
#include <optional>

class Connection;
class Dataset;
class QWidget;

// The printed papers as the windows reach them: each call gathers the current row of a query,
// builds the paper and opens the print preview, from which the user prints or saves a PDF. A
// query without a current row shows nothing.
namespace Papers {

// 退房结算单 for the current row of a check-out query (tf1), recorded or being entered. The
// standard monthly rent and end of free rent that the rent's working needs are those given, or
// else those of the check-in row the check-out ended (same name, bed number and check-in day).
void previewSettlementSlip(QWidget* parent, Dataset& checkOuts);
void previewSettlementSlip(QWidget* parent, Dataset& checkOuts, const StayRent& stay);

// 入住登记表 for the current row of a check-in query (client_into).
void previewRegistrationCard(QWidget* parent, Dataset& checkIns);

// 调宿单 for a move just made; the charges' captions, the operator and the office are the
// configured ones.
void previewMoveSlip(QWidget* parent, MoveFacts facts);
// Keeps the control enabled only while the query is browsing and has a current row: a paper
// is printed for a row that is listed, never for one half entered.
void enableWhileBrowsingARow(QWidget* control, Dataset& rows);

// What the previews gather, for the current row of the query.
CheckOutRow checkOutRowOf(Dataset& checkOuts);
CheckInRow checkInRowOf(Dataset& checkIns); // with the department's name in place of bm_id
// The standard monthly rent and end of free rent of the check-in row that the check-out ended;
// neither when no check-in row matches or those that match disagree.
StayRent stayRentOf(Connection& connection, const CheckOutRow& row);
// The facts of the settlement slip with the configured settlement day, charge captions and
// operator, printed today.
SettlementFacts settlementFactsOf(const CheckOutRow& row, const StayRent& stay);

} // namespace Papers
