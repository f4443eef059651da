#pragma once

#include "charges/ChargeSheet.h"
#include "papers/Paper.h"

// The month's charge sheet as a printed paper: the office's name at the head, the title
// "2026年12月 月度收费表", the period and whether it is posted, the grouped rows with their
// subtotals (bold on grey) and the grand total, the operator and the print date.
Papers::Paper chargeSheetPaper(const ChargeSheet& sheet, const QStringList& chargeCaptions, const QString& officeName,
                               const QString& operatorName, const QDate& printedOn);

// "2026年12月 月度收费表".
QString chargeSheetTitle(int month);
