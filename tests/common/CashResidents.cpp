/*
 * Builds the cash-payment register and posts its months. The month helpers give 2025 month
 * numbers, fill writes two departments, four residents and one check-out through the folder, and
 * post computes each listed month's sheet with settlement day 25 and posts it as clerk1. fill must
 * run first, since post reads those rows through the connection it is given.
 */
#include "common/CashResidents.h"

#include "charges/ChargeSheets.h"
#include "common/TestFolder.h"
#include "support/RentPeriods.h"

namespace CashResidents {

int october()
{
    return RentPeriods::monthNumber(2025, 10);
}

int november()
{
    return RentPeriods::monthNumber(2025, 11);
}

int december()
{
    return RentPeriods::monthNumber(2025, 12);
}

void fill(const TestFolder& folder)
{
    folder.exec("INSERT INTO baseinfo(id, flag, code, name) VALUES (2, 3, '2', '织造部')");
    folder.exec("INSERT INTO baseinfo(id, flag, code, name) VALUES (3, 3, '3', '后勤部')");
    const QStringList residents{
        "10, 1, 'A101', '现金甲', 'G10', '一车间', 2, 300, 20.5, '现金'",
        "11, 1, 'A102', '代扣乙', 'G11', '一车间', 2, 300, 20.5, '工资代扣'",
        "12, 0, 'A103', '已退丙', 'G12', '二车间', 3, 300, 20.5, '现金'",
        "13, 1, 'A104', '现金丁', 'G09', '一车间', 2, 200, 0, '现金'",
    };
    // Each tuple stops at fkfs; the check-in and the free-rent end are appended here, the same
    // moment for all four.
    for (const QString& resident : residents)
        folder.exec("INSERT INTO client_into(id, istrue, fwcode, xm, cph, dw, bm_id, zj, zdy1, fkfs, rzrq, mzrq)"
                    " VALUES (" +
                    resident + ", '2025-09-01 09:00:00', '2025-09-01 09:00:00')");
    // Left's check-out, 2025-11-28, falls inside December's period.
    folder.exec("INSERT INTO tf1(xm, fwcode, rzrq, tfrq, zj) VALUES ('已退丙', 'A103', '2025-09-01',"
                " '2025-11-28 10:00:00', 0)");
}

void post(Connection& connection, const QList<int>& months)
{
    // Months are computed and posted in list order.
    for (const int month : months) {
        ChargeSheet sheet = ChargeSheets::compute(connection, month, kSettlementDay);
        ChargeSheets::post(connection, sheet, QStringLiteral("clerk1"));
    }
}

} // namespace CashResidents
