/*
 * A base dialog for list windows, with a tool row, a condition box, and a client widget below them
 * that takes the remaining height. Tool buttons and separators are inserted before the tool row's
 * trailing stretch, and condition labels and controls before the box's stretch, so each later call
 * lands to the right of the earlier ones. The constructor adds export and search buttons wired to
 * exportList and search, a hidden history button, and the start and end date pickers.
 * prepareForShow sets both dates to today and runs the search.
 */
#include "controls/BrowseWindow.h"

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

// Every tool button gets this fixed size; separators are 6 pixels shorter than the buttons.
constexpr int kButtonWidth = 55;
constexpr int kButtonHeight = 35;
// The condition box's fixed height, enough for one row of controls.
constexpr int kConditionHeight = 46;

} // namespace

BrowseWindow::BrowseWindow(QWidget* parent) : QDialog(parent)
{
    resize(960, 560);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(4, 2, 4, 4);
    m_layout->setSpacing(2);

    auto* tools = new QWidget(this);
    tools->setObjectName(QStringLiteral("toolBar"));
    m_tools = new QHBoxLayout(tools);
    m_tools->setContentsMargins(0, 0, 0, 0);
    m_tools->setSpacing(1);
    // The stretch stays last: every tool is inserted at count() - 1, before it, which keeps the
    // tools packed on the left.
    m_tools->addStretch(1);
    m_layout->addWidget(tools);

    exportButton = addToolButton(QStringLiteral("exportButton"), QStringLiteral("导出数据"),
                                 style()->standardIcon(QStyle::SP_DialogSaveButton));
    searchSeparator = addSeparator(QStringLiteral("searchSeparator"));
    searchButton = addToolButton(QStringLiteral("searchButton"), QStringLiteral("本期查询"),
                                 style()->standardIcon(QStyle::SP_BrowserReload));
    showAllSeparator = addSeparator(QStringLiteral("showAllSeparator"));
    showAllButton = addToolButton(QStringLiteral("showAllButton"), QStringLiteral("历史查询"),
                                  style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    // Created and placed in the row, but hidden.
    showAllButton->hide();
    connect(exportButton, &QToolButton::clicked, this, guarded([this] { exportList(); }));
    connect(searchButton, &QToolButton::clicked, this, guarded([this] { search(); }));

    conditionsBox = new QGroupBox(QStringLiteral("查询条件"), this);
    conditionsBox->setObjectName(QStringLiteral("conditionsBox"));
    conditionsBox->setFixedHeight(kConditionHeight);
    m_conditions = new QHBoxLayout(conditionsBox);
    m_conditions->setContentsMargins(8, 0, 8, 2);
    m_conditions->setSpacing(4);
    m_conditions->addStretch(1);
    m_layout->addWidget(conditionsBox);

    auto picker = [this](const QString& name) {
        auto* edit = new QDateEdit(conditionsBox);
        edit->setObjectName(name);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        // Wide enough for a full date with one character to spare, plus 30 pixels.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-000")) + 30);
        // The date test compares four-digit years.
        edit->setMinimumDate(QDate(1900, 1, 1));
        edit->setMaximumDate(QDate(9998, 12, 31));
        return edit;
    };
    startDateEdit = picker(QStringLiteral("startDateEdit"));
    startDateLabel = addConditionLabel(QStringLiteral("startDateLabel"), QStringLiteral("开始日期："), startDateEdit);
    addCondition(startDateEdit);
    endDateEdit = picker(QStringLiteral("endDateEdit"));
    endDateLabel = addConditionLabel(QStringLiteral("endDateLabel"), QStringLiteral("结束日期："), endDateEdit);
    addCondition(endDateEdit);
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
    // Reparented to the condition box, so a control created with another parent ends up owned by
    // the box.
    control->setParent(conditionsBox);
    m_conditions->insertWidget(m_conditions->count() - 1, control);
}

QLabel* BrowseWindow::addConditionLabel(const QString& name, const QString& caption, QWidget* buddy)
{
    QLabel* label = captionLabel(caption, conditionsBox, buddy);
    label->setObjectName(name);
    addCondition(label);
    return label;
}

void BrowseWindow::setClientWidget(QWidget* widget)
{
    // Added with stretch 1, so this widget, not the tool row or the fixed-height box, takes the
    // window's spare height. Each call adds another widget below the last.
    m_layout->addWidget(widget, 1);
}

void BrowseWindow::prepareForShow()
{
    const QDateTime now = QDateTime::currentDateTime();
    startDateEdit->setDate(now.date());
    endDateEdit->setDate(now.date());
    // click() emits clicked, so the first search runs through the same connection as a user's
    // click.
    searchButton->click();
}
