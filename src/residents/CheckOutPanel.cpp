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
constexpr int kBoxTop = kPanelTop + 3 * kRowStep + 6;
constexpr int kAmountLabelWidth = 70;
constexpr int kAmountWidth = 90;
constexpr int kAmountPairWidth = kAmountLabelWidth + 2 + kAmountWidth + 10;

} // namespace

void CheckOutPanel::showChargeCaptions() const
{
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
        const int x = 6 + (slot % 3) * pairWidth;
        const int y = kPanelTop + (slot / 3) * kRowStep;
        QLabel* label = captionLabel(caption, window, value);
        label->setObjectName(labelName);
        label->setGeometry(x, y, kLabelWidth, kRowHeight);
        value->setGeometry(x + kLabelWidth + 2, y, pairWidth - kLabelWidth - 10, kRowHeight);
        ++slot;
    };
    auto text = [&](const QString& field, const QString& caption) {
        auto* value = new DBText(source, field, window);
        value->setObjectName(QStringLiteral("DBText_") + field);
        place(QStringLiteral("Label_") + field, caption, value);
        return value;
    };
    setColour(text(QStringLiteral("xm"), QStringLiteral("姓名：")), QPalette::WindowText, QColor(128, 0, 0));
    setColour(text(QStringLiteral("fwcode"), bedCaption), QPalette::WindowText, QColor(0, 0, 128));
    text(QStringLiteral("bm"), QStringLiteral("部门："));
    text(QStringLiteral("cph"), QStringLiteral("厂牌号："));
    text(QStringLiteral("yhzh"), QStringLiteral("账号："));
    text(QStringLiteral("flxz"), QStringLiteral("分类性质："));
    text(QStringLiteral("rzrq"), QStringLiteral("入住日期："));
    text(QStringLiteral("dw"), QStringLiteral("单位："));
    panel.DBDateTimeEditEh1 = new DBDateEdit(source, QStringLiteral("tfrq"), window);
    panel.DBDateTimeEditEh1->setObjectName(QStringLiteral("DBDateTimeEditEh1"));
    place(QStringLiteral("Label_tfrq"), QStringLiteral("退房日期："), panel.DBDateTimeEditEh1);

    // 费用框: the amounts at the left, two to a row, the notes at the right.
    auto* box = new QGroupBox(QStringLiteral("费用框"), window);
    panel.RzGroupBox1 = box;
    box->setObjectName(QStringLiteral("RzGroupBox1"));
    box->setGeometry(6, kBoxTop, width - 12, height - kBoxTop - 46);
    setColour(box, QPalette::WindowText, Qt::red);
    int amountSlot = 0;
    auto amount = [&](const QString& name, const QString& field, const QString& labelName, const QString& caption) {
        auto* edit = new DBEdit(source, field, box);
        edit->setObjectName(name);
        edit->setMoney(true); // as the settlement writes it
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
    panel.RzDBEdit3 =
        amount(QStringLiteral("RzDBEdit3"), QStringLiteral("zj"), QStringLiteral("Label_zj"), QStringLiteral("房租："))
            .first;
    panel.RzDBEdit5 =
        amount(QStringLiteral("RzDBEdit5"), QStringLiteral("yj"), QStringLiteral("Label_yj"), QStringLiteral("押金："))
            .first;
    const QString chargeNames[] = {QStringLiteral("RzDBEdit4"), QStringLiteral("RzDBEdit2"),
                                   QStringLiteral("RzDBEdit15"), QStringLiteral("RzDBEdit6")};
    DBEdit** chargeEdits[] = {&panel.RzDBEdit4, &panel.RzDBEdit2, &panel.RzDBEdit15, &panel.RzDBEdit6};
    for (int i = 0; i < 4; ++i) {
        auto [edit, label] =
            amount(chargeNames[i], QStringLiteral("fields%1").arg(i + 1), QStringLiteral("lab_field%1").arg(i + 1),
                   Shared().fieldCaption(i + 1) + QStringLiteral("："));
        *chargeEdits[i] = edit;
        panel.chargeLabels << label;
    }
    QLabel* totalLabel = nullptr;
    std::tie(panel.RzDBEdit1, totalLabel) = amount(QStringLiteral("RzDBEdit1"), QStringLiteral("hj"),
                                                   QStringLiteral("Label_hj"), QStringLiteral("合计金额："));
    setColour(totalLabel, QPalette::WindowText, Qt::red);
    panel.RzDBEdit1->setTextColor(Qt::red);

    const int memoLeft = 8 + 2 * kAmountPairWidth + 8;
    auto* memoLabel = new QLabel(QStringLiteral("住宿期间情况："), box);
    memoLabel->setObjectName(QStringLiteral("Label_memo1"));
    setColour(memoLabel, QPalette::WindowText, Qt::black);
    memoLabel->setGeometry(memoLeft, 20, 120, kRowHeight);
    panel.RzDBMemo1 = new DBMemo(source, QStringLiteral("memo1"), box);
    panel.RzDBMemo1->setObjectName(QStringLiteral("RzDBMemo1"));
    panel.RzDBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    panel.RzDBMemo1->setGeometry(memoLeft, 20 + kRowHeight + 2, box->width() - memoLeft - 8,
                                 box->height() - 20 - kRowHeight - 10);
    memoLabel->setBuddy(panel.RzDBMemo1);

    panel.btnSave = new BitButton(QStringLiteral("确认退房"), window);
    panel.btnSave->setObjectName(QStringLiteral("btnSave"));
    panel.btnSave->setAutoDefault(false);
    panel.btnSave->setGeometry(width - 6 - 96, height - 38, 96, 30);

    QWidget* previous = panel.DBDateTimeEditEh1;
    for (QWidget* next : {static_cast<QWidget*>(panel.RzDBEdit3), static_cast<QWidget*>(panel.RzDBEdit5),
                          static_cast<QWidget*>(panel.RzDBEdit4), static_cast<QWidget*>(panel.RzDBEdit2),
                          static_cast<QWidget*>(panel.RzDBEdit15), static_cast<QWidget*>(panel.RzDBEdit6),
                          static_cast<QWidget*>(panel.RzDBEdit1), static_cast<QWidget*>(panel.RzDBMemo1),
                          static_cast<QWidget*>(panel.btnSave)}) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    }
    return panel;
}
