/*
 * Lets the operator move a resident to another bed. The constructor builds the form, and readBeds
 * lists every bed except the resident's own, into m_beds and the combo in the same order. Picking
 * a bed copies its values into the rent and charge edits, where they can be changed. confirm
 * checks those values, asks before a move into an occupied bed, and hands a request to
 * BedMoves::move. When the move succeeds, it offers the move slip before accepting.
 */
#include "residents/MoveDialog.h"

#include "controls/BitButton.h"
#include "controls/EnterMovesFocus.h"
#include "controls/Guarded.h"
#include "data/DataModule.h"
#include "data/connection/StatementRows.h"
#include "data/engine/DatabaseError.h"
#include "data/engine/WorkingOperator.h"
#include "data/sql/TextCompare.h"
#include "papers/Papers.h"
#include "support/FunctionCodes.h"
#include "support/MessageService.h"
#include "support/Settlement.h"
#include "support/SharedValues.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

MoveDialog::MoveDialog(const Resident& resident, QWidget* parent) : QDialog(parent), m_resident(resident)
{
    setObjectName(QStringLiteral("MoveDialog"));
    setWindowTitle(QStringLiteral("调宿"));
    auto* layout = new QVBoxLayout(this);
    auto* who = new QLabel(QStringLiteral("住户：%1　　现在的铺位：%2").arg(resident.name, resident.bed), this);
    who->setObjectName(QStringLiteral("residentLabel"));
    layout->addWidget(who);

    auto* form = new QFormLayout;
    m_bedCombo = new QComboBox(this);
    m_bedCombo->setObjectName(QStringLiteral("bedCombo"));
    m_bedCombo->setMinimumWidth(220);
    form->addRow(QStringLiteral("新铺位："), m_bedCombo);
    m_dateEdit = new QDateEdit(QDate::currentDate(), this);
    m_dateEdit->setObjectName(QStringLiteral("dateEdit"));
    m_dateEdit->setCalendarPopup(true);
    m_dateEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The move date can be today or earlier but never later; no earliest date is set here.
    m_dateEdit->setMaximumDate(QDate::currentDate());
    form->addRow(QStringLiteral("调宿日期："), m_dateEdit);
    m_rentEdit = new QLineEdit(this);
    m_rentEdit->setObjectName(QStringLiteral("rentEdit"));
    form->addRow(QStringLiteral("标准月租："), m_rentEdit);
    for (int i = 0; i < 4; ++i) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("chargeEdit%1").arg(i + 1));
        m_chargeEdits[size_t(i)] = edit;
        // An empty configured caption falls back to a numbered one, so each of the four charge
        // rows keeps a label.
        QString caption = Shared().fieldCaption(i + 1).trimmed();
        if (caption.isEmpty())
            caption = QStringLiteral("自定义费%1").arg(i + 1);
        form->addRow(caption + QStringLiteral("："), edit);
    }
    layout->addLayout(form);
    auto* note = new QLabel(QStringLiteral("调宿当天及以前的房租按原铺位计；本期的自定义费用仍按原铺位，"
                                           "下一期起按新铺位。押金不变。"),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* confirmButton = new BitButton(QStringLiteral("确定调宿"), this);
    confirmButton->setObjectName(QStringLiteral("confirmButton"));
    confirmButton->setAutoDefault(false);
    auto* cancelButton = new BitButton(QStringLiteral("取消"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    cancelButton->setAutoDefault(false);
    buttons->addWidget(confirmButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);

    // This is connected before readBeds runs, so adding the first bed to the empty combo moves its
    // index from -1 to 0 and bedPicked fills the edits from that bed at once.
    connect(m_bedCombo, &QComboBox::currentIndexChanged, this,
            guarded([this] { bedPicked(m_bedCombo->currentIndex()); }));
    connect(confirmButton, &QPushButton::clicked, this, guarded([this] { confirm(); }));
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    installEnterMovesFocus(this);
    readBeds();
    m_bedCombo->setFocus();
}

void MoveDialog::readBeds()
{
    try {
        // Free beds first, then the occupied, each by number; not the resident's own.
        StatementRows rows(
            dataModule().connection,
            QStringLiteral("SELECT code, expand10, expand13, field1, field2, field3, field4 FROM baseinfo"
                           " WHERE flag = ?1 ORDER BY expand10, code"),
            {toInt(FlagKind::Bed)});
        // Both codes are folded as the database compares text. The resident's own bed is therefore
        // left out even when its code differs only in a way that comparison ignores.
        const QString own = foldedAsDatabase(m_resident.bed.trimmed());
        while (rows.next()) {
            // A bed counts as occupied when the second column is nonzero. A row with an empty code
            // is skipped along with the resident's own bed.
            BedChoice bed{rows.text(0).trimmed(), rows.integer(1) != 0, rows.text(2), {}};
            if (bed.code.isEmpty() || foldedAsDatabase(bed.code) == own)
                continue;
            for (int i = 0; i < 4; ++i)
                bed.charges[size_t(i)] = rows.text(3 + i);
            m_beds << bed;
        }
    } catch (const DatabaseError& error) {
        showInfo(QStringLiteral("无法读取铺位：%1").arg(error.message()));
    }
    // Items are added in m_beds order. This is what lets bedPicked and confirm use a combo index
    // directly as an index into m_beds.
    for (const BedChoice& bed : std::as_const(m_beds))
        m_bedCombo->addItem(bed.occupied ? bed.code + QStringLiteral("（已有人住）") : bed.code);
}

void MoveDialog::bedPicked(int index)
{
    // An index of -1 comes when the combo has no current item.
    if (index < 0 || index >= m_beds.size())
        return;
    const BedChoice& bed = m_beds[index];
    // This replaces whatever was typed for the previously picked bed.
    m_rentEdit->setText(bed.rent);
    for (int i = 0; i < 4; ++i)
        m_chargeEdits[size_t(i)]->setText(bed.charges[size_t(i)]);
}

void MoveDialog::confirm()
{
    const int index = m_bedCombo->currentIndex();
    if (index < 0 || index >= m_beds.size()) {
        showInfo(QStringLiteral("请选择新的铺位！"));
        return;
    }
    const BedChoice& bed = m_beds[index];
    // The rent and each of the four charges are checked before anything is written. The first bad
    // value gets the focus, and nothing reaches the database until all five pass.
    if (!Settlement::isAmount(m_rentEdit->text())) {
        showInfo(QStringLiteral("标准月租“%1”不是数字，请改正！").arg(m_rentEdit->text()));
        m_rentEdit->setFocus();
        return;
    }
    BedMoves::Request request{m_resident.id, bed.code, m_dateEdit->date(), m_rentEdit->text(), {}, {}};
    for (int i = 0; i < 4; ++i) {
        const QString text = m_chargeEdits[size_t(i)]->text();
        if (!Settlement::isAmount(text)) {
            showInfo(QStringLiteral("%1“%2”不是数字，请改正！").arg(Shared().fieldCaption(i + 1), text));
            m_chargeEdits[size_t(i)]->setFocus();
            return;
        }
        request.charges[size_t(i)] = text;
    }
    // Answering no leaves the dialog open with its values as they are.
    if (bed.occupied &&
        !askYesNo(QStringLiteral("铺位 %1 已有人住，仍然把%2调到这个铺位吗？").arg(bed.code, m_resident.name)))
        return;
    request.operatorCode = WorkingOperator::code();
    request.intoOccupied = bed.occupied;
    try {
        // On a DatabaseError the message is shown and the dialog stays open, so the values can be
        // changed and the move tried again.
        m_move = BedMoves::move(dataModule().connection, request);
    } catch (const DatabaseError& error) {
        showInfo(error.message());
        return;
    }
    // The slip is built from the before and after terms the move returned, not from the dialog's
    // edits. The dialog is accepted whether or not the slip is printed.
    if (askYesNo(QStringLiteral("%1已从 %2 调到 %3。打印调宿单吗？")
                     .arg(m_resident.name, m_move.before.bed, m_move.after.bed))) {
        Papers::MoveFacts facts;
        facts.name = m_resident.name;
        facts.staffNumber = m_resident.staffNumber;
        facts.unit = m_resident.unit;
        facts.department = m_resident.department;
        facts.fromBed = m_move.before.bed;
        facts.toBed = m_move.after.bed;
        facts.moveDate = m_move.date;
        facts.oldRent = m_move.before.rent;
        facts.newRent = m_move.after.rent;
        for (int i = 0; i < 4; ++i) {
            facts.oldCharges << m_move.before.charges[size_t(i)];
            facts.newCharges << m_move.after.charges[size_t(i)];
        }
        Papers::previewMoveSlip(this, facts);
    }
    accept();
}
