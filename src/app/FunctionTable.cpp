#include "app/FunctionTable.h"

const QList<FunctionEntry>& FunctionTable::entries()
{
    static const QList<FunctionEntry> table = {
        {"act_base_maintp", "主页...", "base", "", FunctionCode::HomePage, "主页...", ":/icons/home.svg"},
        {"act_change_pwd", "更改密码", "system", "", FunctionCode::Password, "更改密码", ":/icons/password.svg"},
        {"act_bm", "部门设置", "base", "", FunctionCode::Departments, "部门设置", ":/icons/departments.svg"},
        {"act_client_fw", "铺位信息", "client", "Ctrl+F", FunctionCode::Beds, "铺位信息", ":/icons/beds.svg"},
        {"act_client_into", "人员管理", "client", "Ctrl+R", FunctionCode::Residents, "人员管理",
         ":/icons/residents.svg"},
        {"act_other_khsj", "事件记录", "other", "", FunctionCode::Events, "事件记录", ":/icons/events.svg"},
        {"act_wy_fwgs", "联系表", "", "", FunctionCode::Contacts, "联系表", ":/icons/contacts.svg"},
        {"act_qry_rz", "入住查看", "qry", "", FunctionCode::CheckInBrowse, "人员入住浏览", ":/icons/checkins.svg"},
        {"act_qry_tf1", "退房浏览", "qry", "", FunctionCode::CheckOutBrowse, "退房明细表", ":/icons/checkouts.svg"},
        {"act_qry_overview", "入住概况", "qry", "", FunctionCode::Overview, "入住概况", ":/icons/overview.svg"},
        {"act_databack", "数据备份", "system", "Ctrl+B", FunctionCode::Backup, "数据备份", ":/icons/backup.svg"},
        {"act_datarestore", "数据恢复", "system", "", FunctionCode::Restore, "数据恢复", ":/icons/restore.svg"},
        {"act_import", "导入数据", "system", "", FunctionCode::Import, "导入数据", ":/icons/import.svg"},
        {"act_settings", "系统设置", "system", "", FunctionCode::Settings, "系统设置", ":/icons/settings.svg"},
        {"act_operators", "操作员管理", "system", "", FunctionCode::Operators, "操作员管理", ":/icons/operators.svg"},
        {"act_help", "帮助", "help", "", FunctionCode::Help, "帮助", ":/icons/help.svg"},
        {"act_help_about", "供应商信息", "help", "", FunctionCode::About, "关于...", ":/icons/about.svg"},
        {"act_close", "退出", "system", "", FunctionCode::Exit, "退出", ":/icons/exit.svg"},
    };
    return table;
}

const FunctionEntry* FunctionTable::find(const QString& actionName)
{
    for (const FunctionEntry& entry : entries())
        if (entry.actionName == actionName)
            return &entry;
    return nullptr;
}

FunctionCode FunctionTable::codeOf(const QString& actionName) const
{
    const FunctionEntry* entry = find(actionName);
    return entry ? entry->code : FunctionCode::None;
}

QString FunctionTable::captionOf(const QString& actionName) const
{
    const FunctionEntry* entry = find(actionName);
    return entry ? entry->caption : QString();
}
