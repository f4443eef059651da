/*
 * Runs the same add, edit, save, cancel and delete cycle on baseinfo rows as ReferenceRowEditor,
 * through the capitalised calls of the data module and the control routines. Unlike that version,
 * SaveRecord checks the code and posts with no transaction or lock taken here; posting and any
 * reopening are left to PostAndReopen and PostQuery.
 */
#include "controls/Tclass_ctr_Baseinfo.h"

#include "controls/ControlRoutines.h"
#include "data/DataChecks.h"
#include "data/DataModule.h"
#include "data/Dataset.h"
#include "support/MessageService.h"
#include "support/SharedValues.h"

#include <QWidget>

namespace {

void focus(QWidget* edit)
{
    if (edit)
        edit->setFocus(Qt::OtherFocusReason);
}

} // namespace

QString Tclass_ctr_Baseinfo::BeginAdd(Dataset& query, QWidget* editToFocus, FlagKind flag, QWidget* window, bool toggle)
{
    // The id is obtained before insert(), so it can be written into the new record at once.
    const int id = dataModule().AllocateId(QStringLiteral("baseinfo"));
    query.insert();
    query.fieldByName(QStringLiteral("id")).setAsInteger(id);
    query.fieldByName(QStringLiteral("flag")).setAsInteger(toInt(flag));
    ToggleControls(window, toggle);
    focus(editToFocus);
    return QString::number(id);
}

void Tclass_ctr_Baseinfo::BeginEdit(Dataset& query, QWidget* editToFocus, QWidget* window, bool toggle)
{
    query.edit();
    // The code from before editing goes to EditOldCode before anything is typed.
    Shared().EditOldCode = query.fieldByName(QStringLiteral("code")).asString();
    ToggleControls(window, toggle);
    focus(editToFocus);
}

bool Tclass_ctr_Baseinfo::SaveRecord(FlagKind flag, Dataset& query, const QString& newCode, const QString& oldCode,
                                     const QString& noun, QWidget* window, bool toggle)
{
    const QString taken =
        QStringLiteral("此") + noun + QStringLiteral("已经存在，请输入其他") + noun + QStringLiteral("！");
    // state() is read afresh in each branch; only the insert and edit states reach a code check.
    if (query.state() == DatasetState::Insert) {
        if (!CheckCode(flag, newCode, true)) {
            showInfo(taken);
            return false;
        }
        // An insert goes through PostAndReopen, while an edit goes only through PostQuery.
        PostAndReopen(query);
    } else if (query.state() == DatasetState::Edit) {
        if (!CheckCode(flag, newCode, false, oldCode)) {
            showInfo(taken);
            // On a taken code the result is false, the record stays pending and the controls are
            // not toggled, so the user can change the code and save again.
            return false;
        }
        PostQuery(query);
    }
    // Any other state arrives here directly and counts as a successful save.
    ToggleControls(window, toggle);
    return true;
}

void Tclass_ctr_Baseinfo::CancelRecord(Dataset& query, QWidget* window, bool toggle)
{
    query.cancel();
    ToggleControls(window, toggle);
}

void Tclass_ctr_Baseinfo::DeleteRecord(Dataset& query, const QString& noun)
{
    // An empty query has no row to delete, so no confirmation is asked.
    if (query.isEmpty())
        return;
    ConfirmDelete(query, noun);
}

bool Tclass_ctr_Baseinfo::CheckCode(FlagKind flag, const QString& code, bool isNew, const QString& oldCode)
{
    // For an edit, codes equal to oldCode are left out, so keeping the record's own code is not
    // seen as taken.
    return isNew ? dataModule().IsCodeFree(flag, code) : dataModule().IsCodeFreeExcept(flag, code, oldCode);
}
