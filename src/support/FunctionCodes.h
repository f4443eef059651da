#pragma once

#include <QString>

// The functions of the program by the code they are known by: the code picks the window a
// toolbar action opens, and a window serving several functions reads it to choose its mode.
enum class FunctionCode : int {
    None = 0, // before the first function runs
    HomePage = 68,
    Password = 40,
    Departments = 10,
    Beds = 14,
    Residents = 26,
    Events = 18,
    Contacts = 100,
    CheckInBrowse = 51,
    CheckOutBrowse = 103,
    Overview = 120,
    ChargeSheet = 121, // 月度收费
    Payment = 122,     // 收款
    Arrears = 123,     // 欠费
    Backup = 42,
    Restore = 43,
    Settings = 24,  // 系统设置, administrators only
    Operators = 25, // 操作员管理, administrators only
    Import = 27,    // 导入数据, administrators only
    Changes = 28,   // 操作记录, administrators only
    About = 22,
    Help = 23,
    Exit = 41,
};

// The kinds of rows the table baseinfo holds, told apart by its column flag.
enum class FlagKind : int {
    Department = 3,
    Bed = 4,
    Operator = 9,
    Event = 10,
    Contact = 33,
};

constexpr int toInt(FunctionCode code)
{
    return static_cast<int>(code);
}

constexpr int toInt(FlagKind kind)
{
    return static_cast<int>(kind);
}

// The flag as it is written into a statement ("4" for beds).
inline QString flagText(FlagKind kind)
{
    return QString::number(toInt(kind));
}
