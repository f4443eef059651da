/*
 * Provides the frame shared by the browse windows. It has a toolbar of flat buttons with text
 * under the icon, a fixed-height condition box holding start and end date pickers, and below them
 * a client widget that gets the remaining height. Toolbar and condition entries are inserted
 * before a trailing stretch, so they keep the order in which they were added and stay at the left.
 * On show both dates are set to today and the refresh button is clicked, so its connected handler
 * runs the first query.
 */
#include "queries/BrowseWindow.h"

#include "controls/Guarded.h"
#include "controls/WindowHelpers.h"

#include <QDateEdit>
#include <QDateTime>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kButtonWidth = 55;
constexpr int kButtonHeight = 35;
constexpr int kConditionHeight = 46;

} // namespace

BrowseWindow::BrowseWindow(QWidget* parent) : QDialog(parent)
{
    resize(960, 560);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(4, 2, 4, 4);
    m_layout->setSpacing(2);

    auto* tools = new QWidget(this);
    tools->setObjectName(QStringLiteral("ToolBar1"));
    m_tools = new QHBoxLayout(tools);
    m_tools->setContentsMargins(0, 0, 0, 0);
    m_tools->setSpacing(1);
    m_tools->addStretch(1);
    m_layout->addWidget(tools);

    btnExcel = addToolButton(QStringLiteral("btnExcel"), QStringLiteral("导出数据"),
                             style()->standardIcon(QStyle::SP_DialogSaveButton));
    ToolButton2 = addSeparator(QStringLiteral("ToolButton2"));
    btnRefresh = addToolButton(QStringLiteral("btnRefresh"), QStringLiteral("本期查询"),
                               style()->standardIcon(QStyle::SP_BrowserReload));
    ToolButton3 = addSeparator(QStringLiteral("ToolButton3"));
    ToolButton1 = addToolButton(QStringLiteral("ToolButton1"), QStringLiteral("历史查询"),
                                style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    ToolButton1->hide();
    connect(btnExcel, &QToolButton::clicked, this, guarded([this] { btnExcelClick(); }));
    connect(btnRefresh, &QToolButton::clicked, this, guarded([this] { btnRefreshClick(); }));

    GroupBox1 = new QGroupBox(QStringLiteral("查询条件"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setFixedHeight(kConditionHeight);
    m_conditions = new QHBoxLayout(GroupBox1);
    m_conditions->setContentsMargins(8, 0, 8, 2);
    m_conditions->setSpacing(4);
    m_conditions->addStretch(1);
    m_layout->addWidget(GroupBox1);

    auto picker = [this](const QString& name) {
        auto* edit = new QDateEdit(GroupBox1);
        edit->setObjectName(name);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        // Wide enough for the display text with one spare digit, plus 30 pixels beside it for the
        // popup button.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-000")) + 30);
        // The date test compares four-digit years.
        edit->setMinimumDate(QDate(1900, 1, 1));
        edit->setMaximumDate(QDate(9998, 12, 31));
        return edit;
    };
    dtStart = picker(QStringLiteral("dtStart"));
    Label1 = addConditionLabel(QStringLiteral("Label1"), QStringLiteral("开始日期："), dtStart);
    addCondition(dtStart);
    dtEnd = picker(QStringLiteral("dtEnd"));
    Label2 = addConditionLabel(QStringLiteral("Label2"), QStringLiteral("结束日期："), dtEnd);
    addCondition(dtEnd);
}

QToolButton* BrowseWindow::addToolButton(const QString& name, const QString& caption, const QIcon& icon)
{
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(caption);
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setFixedSize(kButtonWidth, kButtonHeight);
    button->setIconSize(QSize(16, 16));
    // count() - 1 is the position of the trailing stretch, so each new entry lands just before it
    // and after the ones added earlier.
    m_tools->insertWidget(m_tools->count() - 1, button);
    return button;
}

QFrame* BrowseWindow::addSeparator(const QString& name)
{
    auto* line = new QFrame(this);
    line->setObjectName(name);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedHeight(kButtonHeight - 6);
    m_tools->insertWidget(m_tools->count() - 1, line);
    return line;
}

void BrowseWindow::addCondition(QWidget* control)
{
    // Reparents the control into the condition box, so a control created with another parent can
    // be passed in. It is inserted before the box's trailing stretch.
    control->setParent(GroupBox1);
    m_conditions->insertWidget(m_conditions->count() - 1, control);
}

QLabel* BrowseWindow::addConditionLabel(const QString& name, const QString& caption, QWidget* buddy)
{
    QLabel* label = captionLabel(caption, GroupBox1, buddy);
    label->setObjectName(name);
    addCondition(label);
    return label;
}

void BrowseWindow::setClientWidget(QWidget* widget)
{
    // Stretch 1 gives the client all the height left after the toolbar and the fixed-height
    // condition box.
    m_layout->addWidget(widget, 1);
}

void BrowseWindow::prepareForShow()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Both dates start at today, so the first query covers only the current day.
    dtStart->setDate(now.date());
    dtEnd->setDate(now.date());
    // click() emits clicked, so the first load runs through the same guarded handler as a press of
    // 本期查询.
    btnRefresh->click();
}
