/*
 * Builds the fixed-position form shared by check-out windows on a given window and data source.
 * The values copied from the stay are shown as read-only text. The check-out date, the amounts and
 * the notes are data-bound edits inside the 费用框 box. All positions come from the window's current
 * size, so the window must be sized before the panel is built. The function returns a
 * CheckOutPanel holding the editable controls and the charge labels; showChargeCaptions can later
 * refresh those labels.
 */
#include "residents/CheckOutPanel.h"

#include "controls/BitButton.h"
#include "controls/DBDateEdit.h"
#include "controls/DBEdit.h"
#include "controls/DBMemo.h"
#include "controls/WindowHelpers.h"
#include "data/engine/ValueConversion.h"
#include "support/SharedValues.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>

namespace {

// A field of the current record shown as text that nobody types into: the stay's values that a
// check-out copies and does not change.
class DBText : public QLabel, public DataControl {
public:
    // The label is bound through DataControl; on each refreshNeeded the field's value is turned
    // into text with ValueConversion::toText, and the mouse may select it but not change it.
    DBText(DataSource* source, const QString& fieldName, QWidget* parent) : QLabel(parent), DataControl(this)
    {
        setFrameShape(QFrame::StyledPanel);
        setFrameShadow(QFrame::Sunken);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        connect(&m_link, &FieldLink::refreshNeeded, this,
                [this] { m_link.show([this] { setText(ValueConversion::toText(m_link.value())); }); });
        bind(source, fieldName);
    }
};

// The palette is copied, changed in one role and set back, so the widget's other colours stay as
// they were.
void setColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

constexpr int kRowHeight = 22;
constexpr int kLabelWidth = 66;
constexpr int kPanelTop = 10;
constexpr int kRowStep = 28;
// The box starts just below the three rows of pairs: 10 + 3 × 28 + 6 = 100.
constexpr int kBoxTop = kPanelTop + 3 * kRowStep + 6;
constexpr int kAmountLabelWidth = 70;
constexpr int kAmountWidth = 90;
// One amount column is 70 + 2 + 90 + 10 = 172 pixels wide.
constexpr int kAmountPairWidth = kAmountLabelWidth + 2 + kAmountWidth + 10;

} // namespace

void CheckOutPanel::showChargeCaptions() const
{
    // Label i gets caption i + 1, so chargeLabels[0] shows fieldCaption(1) followed by "：".
    for (int i = 0; i < chargeLabels.size(); ++i)
        chargeLabels[i]->setText(Shared().fieldCaption(i + 1) + QStringLiteral("："));
}

CheckOutPanel buildCheckOutPanel(QDialog* window, DataSource* source, const QString& bedCaption)
{
    CheckOutPanel panel;
    const int width = window->width();
    const int height = window->height();

    // The upper panel: three rows of three label-and-value pairs.
    const int pairWidth = (width - 12) / 3;
    int slot = 0;
    auto place = [&](const QString& labelName, const QString& caption, QWidget* value) {
        // Slots fill left to right, then down: slot 4 sits at x = 6 + 228 = 234 and y = 10 + 28 =
        // 38, and its value is 228 − 66 − 10 = 152 pixels wide.
        const int x = 6 + (slot % 3) * pairWidth;
        const int y = kPanelTop + (slot / 3) * kRowStep;
        QLabel* label = captionLabel(caption, window, value);
        label->setObjectName(labelName);
        label->setGeometry(x, y, kLabelWidth, kRowHeight);
        value->setGeometry(x + kLabelWidth + 2, y, pairWidth - kLabelWidth - 10, kRowHeight);
        ++slot;
    };
    // The value shows as "<name>ValueLabel", its caption as "<name>Label".
    auto text = [&](const QString& name, const QString& field, const QString& caption) {
        auto* value = new DBText(source, field, window);
        value->setObjectName(name + QStringLiteral("ValueLabel"));
        place(name + QStringLiteral("Label"), caption, value);
        return value;
    };
    // Name and bed, the first two slots, get their own text colours; the other values keep the
    // palette's.
    setColour(text(QStringLiteral("name"), QStringLiteral("xm"), QStringLiteral("姓名：")), QPalette::WindowText,
              QColor(128, 0, 0));
    setColour(text(QStringLiteral("bedNumber"), QStringLiteral("fwcode"), bedCaption), QPalette::WindowText,
              QColor(0, 0, 128));
    text(QStringLiteral("department"), QStringLiteral("bm"), QStringLiteral("部门："));
    text(QStringLiteral("staffNumber"), QStringLiteral("cph"), QStringLiteral("厂牌号："));
    text(QStringLiteral("accountNumber"), QStringLiteral("yhzh"), QStringLiteral("账号："));
    text(QStringLiteral("classification"), QStringLiteral("flxz"), QStringLiteral("分类性质："));
    text(QStringLiteral("checkInDate"), QStringLiteral("rzrq"), QStringLiteral("入住日期："));
    text(QStringLiteral("unit"), QStringLiteral("dw"), QStringLiteral("单位："));
    // The date edit is the ninth and last slot, the third pair of the third row, and the only
    // editable control above the box.
    panel.checkOutDateEdit = new DBDateEdit(source, QStringLiteral("tfrq"), window);
    panel.checkOutDateEdit->setObjectName(QStringLiteral("checkOutDateEdit"));
    place(QStringLiteral("checkOutDateLabel"), QStringLiteral("退房日期："), panel.checkOutDateEdit);

    // 费用框: the amounts at the left, two to a row, the notes at the right.
    auto* box = new QGroupBox(QStringLiteral("费用框"), window);
    panel.chargesBox = box;
    box->setObjectName(QStringLiteral("chargesBox"));
    // The box is 46 pixels shorter than the rest of the window, leaving room for the save button;
    // for a 696×428 window it is 684×282.
    box->setGeometry(6, kBoxTop, width - 12, height - kBoxTop - 46);
    setColour(box, QPalette::WindowText, Qt::red);
    int amountSlot = 0;
    auto amount = [&](const QString& name, const QString& field, const QString& labelName, const QString& caption) {
        auto* edit = new DBEdit(source, field, box);
        edit->setObjectName(name);
        edit->setMoney(true); // as the settlement writes it
        // Amounts go two to a row, 32 pixels apart from y = 26: the eight amounts fill four rows,
        // the total being the second of the last row.
        const int x = 8 + (amountSlot % 2) * kAmountPairWidth;
        const int y = 26 + (amountSlot / 2) * 32;
        QLabel* label = captionLabel(caption, box, edit);
        label->setObjectName(labelName);
        setColour(label, QPalette::WindowText, Qt::black);
        label->setGeometry(x, y, kAmountLabelWidth, kRowHeight);
        edit->setGeometry(x + kAmountLabelWidth + 2, y, kAmountWidth, kRowHeight);
        ++amountSlot;
        return std::pair{edit, label};
    };
    panel.rentEdit =
        amount(QStringLiteral("rentEdit"), QStringLiteral("zj"), QStringLiteral("rentLabel"), QStringLiteral("房租："))
            .first;
    panel.depositEdit = amount(QStringLiteral("depositEdit"), QStringLiteral("yj"), QStringLiteral("depositLabel"),
                               QStringLiteral("押金："))
                            .first;
    const QString chargeNames[] = {QStringLiteral("charge1Edit"), QStringLiteral("charge2Edit"),
                                   QStringLiteral("charge3Edit"), QStringLiteral("charge4Edit")};
    // Pointers to the panel's members let one loop fill all four charge edits.
    DBEdit** chargeEdits[] = {&panel.charge1Edit, &panel.charge2Edit, &panel.charge3Edit, &panel.charge4Edit};
    for (int i = 0; i < 4; ++i) {
        auto [edit, label] =
            amount(chargeNames[i], QStringLiteral("fields%1").arg(i + 1), QStringLiteral("charge%1Label").arg(i + 1),
                   Shared().fieldCaption(i + 1) + QStringLiteral("："));
        *chargeEdits[i] = edit;
        panel.chargeLabels << label;
    }
    // What the resident owes of posted cash months: read from the account, not typed.
    panel.owedEdit = amount(QStringLiteral("owedEdit"), QStringLiteral("qf"), QStringLiteral("owedLabel"),
                            QStringLiteral("以前欠费："))
                         .first;
    // The owed amount cannot be typed into, but it stays in the tab order set below.
    panel.owedEdit->setReadOnly(true);
    QLabel* totalLabel = nullptr;
    // The total's label is kept here only so that it can be coloured red like its edit.
    std::tie(panel.totalEdit, totalLabel) = amount(QStringLiteral("totalEdit"), QStringLiteral("hj"),
                                                   QStringLiteral("totalLabel"), QStringLiteral("合计金额："));
    setColour(totalLabel, QPalette::WindowText, Qt::red);
    panel.totalEdit->setTextColor(Qt::red);

    // The notes start to the right of both amount columns: 8 + 2 × 172 + 8 = 360.
    const int memoLeft = 8 + 2 * kAmountPairWidth + 8;
    auto* memoLabel = new QLabel(QStringLiteral("住宿期间情况："), box);
    memoLabel->setObjectName(QStringLiteral("stayNotesLabel"));
    setColour(memoLabel, QPalette::WindowText, Qt::black);
    memoLabel->setGeometry(memoLeft, 20, 120, kRowHeight);
    panel.stayNotesMemo = new DBMemo(source, QStringLiteral("memo1"), box);
    panel.stayNotesMemo->setObjectName(QStringLiteral("stayNotesMemo"));
    panel.stayNotesMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    panel.stayNotesMemo->setGeometry(memoLeft, 20 + kRowHeight + 2, box->width() - memoLeft - 8,
                                     box->height() - 20 - kRowHeight - 10);
    memoLabel->setBuddy(panel.stayNotesMemo);

    panel.saveButton = new BitButton(QStringLiteral("确认退房"), window);
    panel.saveButton->setObjectName(QStringLiteral("saveButton"));
    panel.saveButton->setAutoDefault(false);
    // The button sits 6 pixels from the right edge and 8 from the bottom: x = 594, y = 390 for a
    // 696×428 window.
    panel.saveButton->setGeometry(width - 6 - 96, height - 38, 96, 30);

    // The tab order runs from the date edit through the amounts and notes to the save button; the
    // text values above are labels and take no focus.
    QWidget* previous = panel.checkOutDateEdit;
    for (QWidget* next : {static_cast<QWidget*>(panel.rentEdit), static_cast<QWidget*>(panel.depositEdit),
                          static_cast<QWidget*>(panel.charge1Edit), static_cast<QWidget*>(panel.charge2Edit),
                          static_cast<QWidget*>(panel.charge3Edit), static_cast<QWidget*>(panel.charge4Edit),
                          static_cast<QWidget*>(panel.owedEdit), static_cast<QWidget*>(panel.totalEdit),
                          static_cast<QWidget*>(panel.stayNotesMemo), static_cast<QWidget*>(panel.saveButton)}) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    }
    return panel;
}
