/*
 * A small form for one resident's adjustment of a month. The constructor builds the label, the two
 * edits and the buttons; Save runs save() through guarded(). save() checks the amount and the
 * reason, writes through ChargeSheets::addAdjustment and keeps the returned line for written()
 * before accepting. Cancel rejects with nothing written, and m_written stays default.
 */
#include "chargesheet/AdjustmentDialog.h"

#include "charges/ChargeSheets.h"
#include "controls/AppFont.h"
#include "controls/BitButton.h"
#include "controls/Guarded.h"
#include "controls/WindowHelpers.h"
#include "data/engine/WorkingOperator.h"
#include "support/MessageService.h"
#include "support/Settlement.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

AdjustmentDialog::AdjustmentDialog(Connection& connection, int month, const ChargeLine& line, QWidget* parent)
    : QDialog(parent), m_connection(connection), m_month(month), m_line(line)
{
    setObjectName(QStringLiteral("AdjustmentDialog"));
    setWindowTitle(QStringLiteral("调整 %1的收费").arg(ChargeMonths::caption(month)));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFont(programFont());

    // The label shows the name, bed and unit of the line given; that same line, kept in m_line, is
    // what the adjustment is written against.
    residentLabel = new QLabel(QStringLiteral("%1（%2，%3）").arg(line.name, line.bed, line.unit), this);
    residentLabel->setObjectName(QStringLiteral("residentLabel"));
    amountEdit = new QLineEdit(this);
    amountEdit->setObjectName(QStringLiteral("amountEdit"));
    amountEdit->setPlaceholderText(QStringLiteral("如 -50.00（负数为减收）"));
    reasonEdit = new QLineEdit(this);
    reasonEdit->setObjectName(QStringLiteral("reasonEdit"));
    // The reason is capped at 200 characters while typing, so save() never sees a longer one.
    reasonEdit->setMaxLength(200);
    reasonEdit->setMinimumWidth(320);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("住户："), residentLabel);
    form->addRow(captionLabel(QStringLiteral("调整金额(&J)："), this, amountEdit), amountEdit);
    form->addRow(captionLabel(QStringLiteral("调整原因(&Y)："), this, reasonEdit), reasonEdit);

    saveButton = new BitButton(QStringLiteral("保存"), this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    // As the default button, Save is pressed by Enter in either edit.
    saveButton->setDefault(true);
    cancelButton = new BitButton(QStringLiteral("取消"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(saveButton, &QPushButton::clicked, this, guarded([this] { save(); }));
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    amountEdit->setFocus();
}

void AdjustmentDialog::save()
{
    const QString amountText = amountEdit->text().trimmed();
    // Empty text skips parsing and becomes nullopt, so both empty and unparsable input reach the
    // next branch, each with its own message: "abc" is named as an invalid amount.
    const std::optional<qint64> amount = amountText.isEmpty() ? std::nullopt : Settlement::cents(amountText);
    if (!amount) {
        showInfo(amountText.isEmpty() ? QStringLiteral("请输入调整金额！")
                                      : QStringLiteral("调整金额“%1”不是有效的金额！").arg(amountText));
        amountEdit->setFocus();
        return;
    }
    // "0" or "0.00" parses to 0 cents and is refused here, before any write.
    if (*amount == 0) {
        showInfo(QStringLiteral("调整金额不能为 0！"));
        amountEdit->setFocus();
        return;
    }
    // Only a reason of blanks counts as empty; the text is then passed as typed.
    if (reasonEdit->text().trimmed().isEmpty()) {
        showInfo(QStringLiteral("请填写调整的原因！"));
        reasonEdit->setFocus();
        return;
    }
    // A refusal of the database shows through guarded() and keeps the dialog with what was typed.
    m_written = ChargeSheets::addAdjustment(m_connection, m_month, m_line, *amount, reasonEdit->text(),
                                            WorkingOperator::code());
    // Reached only when addAdjustment returns; a throw skips it, so the dialog stays open.
    accept();
}
