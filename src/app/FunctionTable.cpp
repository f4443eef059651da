/*
 * Keeps the program's single table of main-window actions and looks entries up by action name. The
 * main window creates one QAction per entry from entries(), in table order, and names it after
 * actionName. The dispatcher later maps that object name back to a code and caption through find
 * and codeOf.
 */
#include "app/FunctionTable.h"

const QList<FunctionEntry>& FunctionTable::entries()
{
    // A function-local static, built once on the first call and never changed. Pointers returned
    // by find therefore stay valid until the program ends. The toolbar caption and the window
    // caption can differ: checkInBrowseAction shows 入住查看 on the toolbar but 人员入住浏览 as its title,
    // and aboutAction shows 供应商信息 but 关于.... The contacts entry has an empty category.
    static const QList<FunctionEntry> table = {
        {"homePageAction", "主页...", "base", "", FunctionCode::HomePage, "主页...", ":/icons/home.svg"},
        {"passwordAction", "更改密码", "system", "", FunctionCode::Password, "更改密码", ":/icons/password.svg"},
        {"departmentsAction", "部门设置", "base", "", FunctionCode::Departments, "部门设置", ":/icons/departments.svg"},
        {"bedsAction", "铺位信息", "client", "Ctrl+F", FunctionCode::Beds, "铺位信息", ":/icons/beds.svg"},
        {"residentsAction", "人员管理", "client", "Ctrl+R", FunctionCode::Residents, "人员管理",
         ":/icons/residents.svg"},
        {"eventsAction", "事件记录", "other", "", FunctionCode::Events, "事件记录", ":/icons/events.svg"},
        {"contactsAction", "联系表", "", "", FunctionCode::Contacts, "联系表", ":/icons/contacts.svg"},
        {"checkInBrowseAction", "入住查看", "qry", "", FunctionCode::CheckInBrowse, "人员入住浏览",
         ":/icons/checkins.svg"},
        {"checkOutBrowseAction", "退房浏览", "qry", "", FunctionCode::CheckOutBrowse, "退房明细表",
         ":/icons/checkouts.svg"},
        {"overviewAction", "入住概况", "qry", "", FunctionCode::Overview, "入住概况", ":/icons/overview.svg"},
        {"chargeSheetAction", "月度收费", "qry", "", FunctionCode::ChargeSheet, "月度收费", ":/icons/chargesheet.svg"},
        {"paymentAction", "收款", "qry", "", FunctionCode::Payment, "收款", ":/icons/payment.svg"},
        {"arrearsAction", "欠费", "qry", "", FunctionCode::Arrears, "欠费", ":/icons/arrears.svg"},
        {"backupAction", "数据备份", "system", "Ctrl+B", FunctionCode::Backup, "数据备份", ":/icons/backup.svg"},
        {"restoreAction", "数据恢复", "system", "", FunctionCode::Restore, "数据恢复", ":/icons/restore.svg"},
        {"importAction", "导入数据", "system", "", FunctionCode::Import, "导入数据", ":/icons/import.svg"},
        {"settingsAction", "系统设置", "system", "", FunctionCode::Settings, "系统设置", ":/icons/settings.svg"},
        {"operatorsAction", "操作员管理", "system", "", FunctionCode::Operators, "操作员管理", ":/icons/operators.svg"},
        {"changesAction", "操作记录", "system", "", FunctionCode::Changes, "操作记录", ":/icons/changes.svg"},
        {"helpAction", "帮助", "help", "", FunctionCode::Help, "帮助", ":/icons/help.svg"},
        {"aboutAction", "供应商信息", "help", "", FunctionCode::About, "关于...", ":/icons/about.svg"},
        {"exitAction", "退出", "system", "", FunctionCode::Exit, "退出", ":/icons/exit.svg"},
    };
    return table;
}

const FunctionEntry* FunctionTable::find(const QString& actionName)
{
    // A linear scan over the entries with an exact, case-sensitive comparison. The first match
    // wins, so a repeated action name would hide every later entry with that name.
    for (const FunctionEntry& entry : entries())
        if (entry.actionName == actionName)
            return &entry;
    return nullptr;
}

FunctionCode FunctionTable::codeOf(const QString& actionName) const
{
    const FunctionEntry* entry = find(actionName);
    // An unknown name yields FunctionCode::None. operatorMayRun accepts None, so the dispatcher's
    // canRun refuses it only because no window is registered for None.
    return entry ? entry->code : FunctionCode::None;
}

QString FunctionTable::captionOf(const QString& actionName) const
{
    const FunctionEntry* entry = find(actionName);
    // An empty QString for an unknown name, never a null pointer dereference.
    return entry ? entry->caption : QString();
}
