#pragma once

#include <QList>
#include <QtGlobal>

class Connection;
class TestFolder;

// A register of residents who pay in cash and one whose wages are deducted, for the tests of
// payments and arrears: the monthly sheets of October to December 2025 (settlement day 25)
// are posted from it as the office posts them.
namespace CashResidents {

constexpr int kSettlementDay = 25;

// Cash: 300 rent and 20.50 a month in cash, 一车间/织造部, staff number G10.
// Wages: the same, deducted from wages.
// Left: the same in cash, 二车间/后勤部, checked out on 2025-11-28: on the October and November
// sheets only.
// Small: 200 a month in cash, 一车间/织造部, staff number G09.
enum Resident : qint64 { Cash = 10, Wages = 11, Left = 12, Small = 13 };

int october();
int november();
int december();

// The rows, written through the folder's own connection (before TestFolder::moveToServer).
void fill(const TestFolder& folder);

// Each month's sheet computed and posted, as clerk1.
void post(Connection& connection, const QList<int>& months);

} // namespace CashResidents
