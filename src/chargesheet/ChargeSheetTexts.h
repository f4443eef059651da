#pragma once

#include "charges/ChargeSheet.h"

#include <QStringList>

// The charge sheet in the window's words: the columns, each grouped row's cells as the grid, the
// printed table and the status line show them. Shared by the window and its paper.
namespace ChargeSheetTexts {

enum Column {
    Unit,
    Department,
    StaffNumber,
    Name,
    Bed,
    Days,
    Rent,
    Charge1, // the four custom charges follow
    WaterHeaterFee = Charge1 + 4,
    ColdWaterFee,
    Total,
    Reason,
    ColumnCount
};

// The captions of the columns; the custom charges under `chargeCaptions` (four).
QStringList captions(const QStringList& chargeCaptions);
// Amounts, days and counts stand right-aligned.
bool isFigure(int column);

// The cells of one row: a resident's line, an adjustment (调整 and its reason), a department's
// or unit's subtotal or the grand total.
QStringList cells(const ChargeSheetRow& row);

// A resident's line of fewer than 30 days (set apart, with its reason).
bool isShortLine(const ChargeSheetRow& row);
bool isSubtotal(const ChargeSheetRow& row);

// "2026-11-26 至 2026-12-25，结算日 25 日".
QString periodText(const ChargeSheet& sheet);
// Whether the month is posted (by whom, when), with its count of lines and total.
QString stateText(const ChargeSheet& sheet);

} // namespace ChargeSheetTexts
