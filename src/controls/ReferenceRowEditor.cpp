/*
 * Runs the record cycle on a baseinfo Dataset. beginAdd or beginEdit puts the query into insert or
 * edit state and switches the window's controls; saveRecord or cancelRecord ends that state.
 * saveRecord checks the code and posts inside a transaction that holds the flag kind's codes lock.
 * beginEdit stores the code from before editing in the shared values.
 */
#include "controls/ReferenceRowEditor.h"

#include "controls/ControlRoutines.h"
#include "data/DataChecks.h"
#include "data/DataModule.h"
#include "data/dataset/Dataset.h"
#include "data/dataset/Transaction.h"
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

QString ReferenceRowEditor::beginAdd(Dataset& query, QWidget* editToFocus, FlagKind flag, QWidget* window, bool toggle)
{
    // The id is obtained before insert(), so it can be written into the new record right away.
    const int id = dataModule().allocateId(QStringLiteral("baseinfo"));
    query.insert();
    query.fieldByName(QStringLiteral("id")).setAsInteger(id);
    query.fieldByName(QStringLiteral("flag")).setAsInteger(toInt(flag));
    toggleControls(window, toggle);
    focus(editToFocus);
    return QString::number(id);
}

void ReferenceRowEditor::beginEdit(Dataset& query, QWidget* editToFocus, QWidget* window, bool toggle)
{
    query.edit();
    // The code is read before any typing can change it.
    Shared().editOldCode = query.fieldByName(QStringLiteral("code")).asString();
    toggleControls(window, toggle);
    focus(editToFocus);
}

bool ReferenceRowEditor::saveRecord(FlagKind flag, Dataset& query, const QString& newCode, const QString& oldCode,
                                    const QString& noun, QWidget* window, bool toggle)
{
    const QString taken =
        QStringLiteral("此") + noun + QStringLiteral("已经存在，请输入其他") + noun + QStringLiteral("！");
    // The state is captured before post(), which ends the insert or edit state; the reopen test
    // below depends on this saved value.
    const DatasetState state = query.state();
    if (state == DatasetState::Insert || state == DatasetState::Edit) {
        // The code is checked and saved under its kind's lock: another clerk saving the same
        // code meanwhile waits, then finds it taken. A refused commit leaves the record as typed.
        Connection& connection = dataModule().connection;
        Transaction writes(connection);
        connection.lockKey(DataModule::codesKey(flag));
        if (!checkCode(flag, newCode, state == DatasetState::Insert, oldCode)) {
            showInfo(taken);
            // A taken code returns before post(), so the query stays in insert or edit state and
            // the window keeps its edit layout for another try.
            return false;
        }
        query.post();
        // The commit is given the query after its post, so it covers what was just posted.
        writes.commitPosted(query);
        // A new row is read back by closing and reopening the query.
        if (state == DatasetState::Insert) {
            query.close();
            query.open();
        }
    }
    // In any state other than insert or edit, saving only switches the controls and reports
    // success.
    toggleControls(window, toggle);
    return true;
}

void ReferenceRowEditor::cancelRecord(Dataset& query, QWidget* window, bool toggle)
{
    query.cancel();
    toggleControls(window, toggle);
}

void ReferenceRowEditor::deleteRecord(Dataset& query, const QString& noun)
{
    // An empty query has no current row to delete, so no confirmation is asked.
    if (query.isEmpty())
        return;
    confirmDelete(query, noun);
}

bool ReferenceRowEditor::checkCode(FlagKind flag, const QString& code, bool isNew, const QString& oldCode)
{
    // For an edit the old code is excluded: a record saved with its code A01 unchanged does not
    // clash with itself.
    return isNew ? dataModule().isCodeFree(flag, code) : dataModule().isCodeFreeExcept(flag, code, oldCode);
}
