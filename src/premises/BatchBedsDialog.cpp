/*
 * Dialog for creating many beds at once: one list of bed numbers, plus a deposit, a rent, four
 * custom charges and a description given to every bed. Its controls sit at fixed coordinates in a
 * fixed-size window, and the custom charge captions are refreshed from SharedValues whenever the
 * program shows it. Pressing 确定 checks the charges, parses the list with parseBedNumbers and hands
 * the work to createAside, which runs createBeds on a worker with its own connection behind a
 * cancellable progress dialog; batchSummary of the outcome is then shown.
 */
#include "premises/BatchBedsDialog.h"

#include "controls/BitButton.h"
#include "controls/EnterMovesFocus.h"
#include "controls/Guarded.h"
#include "controls/WindowHelpers.h"
#include "data/DataChecks.h"
#include "data/DataModule.h"
#include "data/connection/Connection.h"
#include "data/engine/DatabaseError.h"
#include "premises/BatchBeds.h"
#include "support/LongWork.h"
#include "support/MessageService.h"
#include "support/SharedValues.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QShowEvent>
#include <atomic>

namespace {

constexpr int kLabelWidth = 76;
constexpr int kBoxWidth = 150;
constexpr int kRowHeight = 22;

QLabel* rightLabel(const QString& text, int x, int y, QWidget* parent)
{
    QLabel* label = captionLabel(text, parent);
    label->setGeometry(x, y, kLabelWidth, kRowHeight);
    return label;
}

} // namespace

// The dialog comes from longLivedDialog, which is handed a factory that makes it without a parent.
BatchBedsDialog& BatchBedsDialog::instance()
{
    return longLivedDialog<BatchBedsDialog>([] { return new BatchBedsDialog; });
}

BatchBedsDialog::BatchBedsDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BatchBedsDialog"));
    setWindowTitle(QStringLiteral("批量增加铺位信息"));
    setFixedSize(512, 293);

    // Two columns of label and box: with left at 12, the first boxes start at 92, the second
    // labels at 252 and the second boxes at 332, so the memo and the description span from 92 to
    // 482, the right edge of the second boxes.
    const int left = 12;
    const int boxLeft = left + kLabelWidth + 4;
    const int secondLeft = boxLeft + kBoxWidth + 10;
    const int secondBox = secondLeft + kLabelWidth + 4;

    bedNumbersLabel = rightLabel(QStringLiteral("铺位编号："), left, 10, this);
    bedNumbersLabel->setObjectName(QStringLiteral("bedNumbersLabel"));
    bedNumbersMemo = new QPlainTextEdit(this);
    bedNumbersMemo->setObjectName(QStringLiteral("bedNumbersMemo"));
    bedNumbersMemo->setGeometry(boxLeft, 10, secondBox + kBoxWidth - boxLeft, 70);
    bedNumbersMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the memo instead of typing a tab character, so the tab order set below runs
    // through it.
    bedNumbersMemo->setTabChangesFocus(true);

    int y = 90;
    rightLabel(QStringLiteral("押金："), left, y, this)->setObjectName(QStringLiteral("depositLabel"));
    depositEdit = addChargeBox(QStringLiteral("depositEdit"), boxLeft, y);
    rightLabel(QStringLiteral("标准月租："), secondLeft, y, this)->setObjectName(QStringLiteral("rentLabel"));
    rentEdit = addChargeBox(QStringLiteral("rentEdit"), secondBox, y);

    y += 30;
    // The custom charge labels start empty; prepareForShow fills them with the configured
    // captions.
    charge1Label = rightLabel(QString(), left, y, this);
    charge1Label->setObjectName(QStringLiteral("charge1Label"));
    charge1Edit = addChargeBox(QStringLiteral("charge1Edit"), boxLeft, y);
    charge2Label = rightLabel(QString(), secondLeft, y, this);
    charge2Label->setObjectName(QStringLiteral("charge2Label"));
    charge2Edit = addChargeBox(QStringLiteral("charge2Edit"), secondBox, y);

    y += 30;
    charge3Label = rightLabel(QString(), left, y, this);
    charge3Label->setObjectName(QStringLiteral("charge3Label"));
    charge3Edit = addChargeBox(QStringLiteral("charge3Edit"), boxLeft, y);
    charge4Label = rightLabel(QString(), secondLeft, y, this);
    charge4Label->setObjectName(QStringLiteral("charge4Label"));
    charge4Edit = addChargeBox(QStringLiteral("charge4Edit"), secondBox, y);

    y += 30;
    rightLabel(QStringLiteral("详细说明："), left, y, this)->setObjectName(QStringLiteral("descriptionLabel"));
    descriptionEdit = new QLineEdit(this);
    descriptionEdit->setObjectName(QStringLiteral("descriptionEdit"));
    descriptionEdit->setGeometry(boxLeft, y, secondBox + kBoxWidth - boxLeft, kRowHeight);

    y += 32;
    okButton = new BitButton(QStringLiteral("确定"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    // The button's right edge lines up with the boxes at 482.
    okButton->setGeometry(secondBox + kBoxWidth - 80, y, 80, 26);

    hintLabel = new QLabel(
        QStringLiteral("说明：铺位编号用逗号分开，比如增加101、102、103，则在铺位编号的地方输入101,102,103,"), this);
    hintLabel->setObjectName(QStringLiteral("hintLabel"));
    hintLabel->setWordWrap(true);
    hintLabel->setStyleSheet(QStringLiteral("color: #0000c0;"));
    // Spans from 20 to 482, 462 wide, two lines high so the wrapped hint fits.
    hintLabel->setGeometry(left + 8, y + 34, secondBox + kBoxWidth - left - 8, 36);

    setTabOrder(bedNumbersMemo, depositEdit);
    setTabOrder(depositEdit, rentEdit);
    setTabOrder(rentEdit, charge1Edit);
    setTabOrder(charge1Edit, charge2Edit);
    setTabOrder(charge2Edit, charge3Edit);
    setTabOrder(charge3Edit, charge4Edit);
    setTabOrder(charge4Edit, descriptionEdit);
    setTabOrder(descriptionEdit, okButton);

    // Enter moves on to the next box, from the list of numbers too.
    installEnterMovesFocus(this, true);
    connect(okButton, &QPushButton::clicked, this, guarded([this] { addBeds(); }));
}

QLineEdit* BatchBedsDialog::addChargeBox(const QString& name, int x, int y)
{
    // Each charge box starts at 0, so a charge left untouched is entered as zero.
    auto* box = new QLineEdit(QStringLiteral("0"), this);
    box->setObjectName(name);
    box->setGeometry(x, y, kBoxWidth, kRowHeight);
    box->setAlignment(Qt::AlignRight);
    return box;
}

void BatchBedsDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only shows the program asks for refresh the captions and move the focus; spontaneous ones,
    // such as the window coming back from the window system, leave the focus where it was.
    if (!event->spontaneous())
        runGuarded([this] { prepareForShow(); });
}

void BatchBedsDialog::prepareForShow()
{
    const SharedValues& shared = Shared();
    charge1Label->setText(shared.fieldCaption(1) + QStringLiteral("："));
    charge2Label->setText(shared.fieldCaption(2) + QStringLiteral("："));
    charge3Label->setText(shared.fieldCaption(3) + QStringLiteral("："));
    charge4Label->setText(shared.fieldCaption(4) + QStringLiteral("："));
    // Focus goes to the list of numbers, the start of the tab order.
    bedNumbersMemo->setFocus(Qt::OtherFocusReason);
}

void BatchBedsDialog::addBeds()
{
    const QString list = bedNumbersMemo->toPlainText();
    // Only truly empty text is refused here; a list of blanks or commas passes and parses to no
    // numbers, for which createBeds returns an empty outcome, so the summary reports 0 beds and
    // the dialog closes.
    if (list.isEmpty()) {
        showInfo(QStringLiteral("铺位编号不能为空！"));
        bedNumbersMemo->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Every charge must be a number before any bed is created.
    const QList<QLineEdit*> boxes = {depositEdit, rentEdit, charge1Edit, charge2Edit, charge3Edit, charge4Edit};
    // The first box that is not a number takes focus with its text selected, and nothing is
    // created.
    for (QLineEdit* box : boxes) {
        if (!checkNumeric(box->text())) {
            box->setFocus(Qt::OtherFocusReason);
            box->selectAll();
            return;
        }
    }
    Connection& connection = dataModule().connection;

    BedCharges charges;
    charges.deposit = numericValue(depositEdit->text());
    charges.rent = numericValue(rentEdit->text());
    charges.custom[0] = numericValue(charge1Edit->text());
    charges.custom[1] = numericValue(charge2Edit->text());
    charges.custom[2] = numericValue(charge3Edit->text());
    charges.custom[3] = numericValue(charge4Edit->text());
    charges.description = descriptionEdit->text();

    // Only the connection's target goes on: the worker opens a connection of its own to the same
    // database instead of sharing this one across threads.
    const std::optional<BatchOutcome> outcome = createAside(connection.target(), parseBedNumbers(list), charges);
    if (!outcome)
        return; // the dialog went away meanwhile
    showInfo(batchSummary(*outcome));
    // A cancelled batch keeps what was typed, to be tried again.
    if (!outcome->cancelled)
        accept();
}

std::optional<BatchOutcome> BatchBedsDialog::createAside(const ConnectionTarget& database, const QStringList& numbers,
                                                         const BedCharges& charges)
{
    // The beds are written off the user-interface thread through a connection of the work's
    // own, while a progress dialog (shown once the work takes a moment) offers to cancel.
    // Made on the heap: it is the dialog's child, and goes with it should the dialog go first.
    const QPointer<QProgressDialog> progress = new QProgressDialog(
        QStringLiteral("正在增加 %1 个铺位……").arg(numbers.size()), QStringLiteral("取消"), 0, 100, this);
    progress->setObjectName(QStringLiteral("batchProgress"));
    progress->setWindowTitle(windowTitle());
    progress->setWindowModality(Qt::WindowModal);
    // Appears only once the work has lasted 400 ms, so a short batch finishes without showing it.
    progress->setMinimumDuration(400);
    // With neither auto close nor auto reset, reaching 100 leaves the dialog up until the outcome
    // is back; it is deleted explicitly afterwards.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    // cancelled holds a cancel made before the worker has published its control; running holds
    // that control only while createBeds may use it, so a cancel reaches the work whichever of the
    // two comes first.
    std::atomic<bool> cancelled{false};
    std::atomic<WorkControl*> running{nullptr};
    connect(progress, &QProgressDialog::canceled, this, [&] {
        cancelled = true;
        if (WorkControl* control = running.load())
            control->stop();
    });
    BatchOutcome outcome;
    const bool stays = LongWork::run(
        this,
        [&](WorkControl& control) {
            // Publishing first and then checking the flag: a cancel made before the publish is
            // seen through the flag, one made after it through running.
            running = &control;
            if (cancelled)
                control.stop();
            try {
                Connection own;
                own.setTarget(database);
                own.connect();
                // A failed connect, or createBeds refusing an unconnected database, lands in the
                // catch below, where every number of the parsed list, repeats included, is
                // reported failed.
                outcome = createBeds(own, numbers, charges, &control);
            } catch (const DatabaseError& error) {
                // No connection of its own: nothing was written.
                for (const QString& number : numbers)
                    outcome.failed << BatchOutcome::Failure{number, error.reason()};
            }
            // Cleared before the worker ends, so a later cancel no longer reaches a control that
            // is about to go.
            running = nullptr;
        },
        [&progress](int percent) {
            if (progress)
                progress->setValue(percent);
        });
    // The progress dialog, a child of this dialog, went with it and is not touched.
    if (!stays)
        return std::nullopt;
    // The pointer is still set because this dialog stayed; deleting the progress dialog closes it
    // and also ends its canceled connection, whose slot refers to locals of this call.
    delete progress.data();
    return outcome;
}
