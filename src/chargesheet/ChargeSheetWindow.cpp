/*
 * The month's charge-sheet dialog: a month picker with a pause timer, action buttons and a status
 * line above a grid backed by ChargeSheetModel. Every read goes through load. load keeps one read
 * at a time with m_loading and m_loadAgain, reads on a connection of its own, and hands the result
 * to showSheet or showNoSheet. Those set m_shown and call enableButtons, whose rules the action
 * methods repeat as guards. Posting, adjusting and exporting set m_loading while they run, and
 * posting and adjusting end by reading the month again.
 */
#include "chargesheet/ChargeSheetWindow.h"

#include "charges/ChargeSheets.h"
#include "charges/ChargeWorkbook.h"
#include "chargesheet/AdjustmentDialog.h"
#include "chargesheet/ChargeSheetModel.h"
#include "chargesheet/ChargeSheetPaper.h"
#include "chargesheet/ChargeSheetTexts.h"
#include "controls/AppFont.h"
#include "controls/BitButton.h"
#include "controls/Guarded.h"
#include "controls/OwnConnectionWork.h"
#include "controls/WindowHelpers.h"
#include "data/DataModule.h"
#include "data/connection/Connection.h"
#include "data/engine/DatabaseError.h"
#include "data/engine/WorkingOperator.h"
#include "export/GridExport.h"
#include "papers/PaperPreview.h"
#include "support/DocumentOpener.h"
#include "support/LongWork.h"
#include "support/MessageService.h"
#include "support/RentPeriods.h"
#include "support/Settlement.h"
#include "support/SharedValues.h"

#include <QDateEdit>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScopeGuard>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using Settlement::centsText;

// The pause after the last step or key in the month picker before the sheet is read.
constexpr int kPickPauseMs = 300;

// A month is posted once its period has ended: on its settlement date or later.
bool periodEnded(const ChargeSheet& sheet)
{
    // Compared with today's date each time it is asked. A window left open past the period's last
    // day therefore allows posting the next time the buttons are enabled.
    return sheet.periodLastDay <= QDate::currentDate();
}

} // namespace

ChargeSheetWindow::ChargeSheetWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ChargeSheetWindow"));
    setWindowTitle(QStringLiteral("月度收费"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setFont(programFont());
    resize(1240, 720);

    m_model = new ChargeSheetModel(this);
    // Set after the window's own font, so subtotals use the bold of the program font.
    m_model->setFont(font());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(buildToolbar());

    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusLabel->setWordWrap(true);
    statusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(statusLabel);

    sheetGrid = new QTableView(this);
    sheetGrid->setObjectName(QStringLiteral("sheetGrid"));
    sheetGrid->setModel(m_model);
    sheetGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    sheetGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    sheetGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sheetGrid->setWordWrap(false);
    // Every row is fixed at the font's height plus 8 pixels.
    sheetGrid->verticalHeader()->setDefaultSectionSize(sheetGrid->fontMetrics().height() + 8);
    sheetGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sheetGrid->horizontalHeader()->setHighlightSections(false);
    // One width per Column, fifteen in all; the last column, Reason, also stretches to fill the
    // grid.
    const QList<int> widths = {100, 100, 70, 64, 70, 40, 66, 66, 66, 66, 66, 96, 106, 76, 200};
    for (int column = 0; column < widths.size(); ++column)
        sheetGrid->setColumnWidth(column, widths[column]);
    sheetGrid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(sheetGrid, 1);

    m_pickPause.setSingleShot(true);
    m_pickPause.setInterval(kPickPauseMs);
    // The timer fires only after a pause. showMonth and reload stop it, so a read they start is
    // not followed by a second one.
    connect(&m_pickPause, &QTimer::timeout, this, guarded([this] { reload(); }));
    // prepareForShow is handed to runOnFirstShow rather than called from the constructor.
    runOnFirstShow(this, [this] { prepareForShow(); });
}

QWidget* ChargeSheetWindow::buildToolbar()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    monthEdit = new QDateEdit(bar);
    monthEdit->setObjectName(QStringLiteral("monthEdit"));
    monthEdit->setDisplayFormat(QStringLiteral("yyyy-MM"));
    monthEdit->setMinimumDate(QDate(1990, 1, 1));
    monthEdit->setMaximumDate(QDate(2099, 12, 31));
    monthEdit->setMinimumWidth(100);
    monthEdit->setToolTip(QStringLiteral("上下方向键改变年份或月份，左右方向键在年、月之间移动"));
    refreshButton = new BitButton(QStringLiteral("刷新"), bar);
    refreshButton->setObjectName(QStringLiteral("refreshButton"));
    postButton = new BitButton(QStringLiteral("确认入账"), bar);
    postButton->setObjectName(QStringLiteral("postButton"));
    adjustButton = new BitButton(QStringLiteral("调整"), bar);
    adjustButton->setObjectName(QStringLiteral("adjustButton"));
    exportButton = new BitButton(QStringLiteral("导出数据"), bar);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    printButton = new BitButton(QStringLiteral("打印"), bar);
    printButton->setObjectName(QStringLiteral("printButton"));
    closeButton = new BitButton(QStringLiteral("关闭"), bar);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    row->addWidget(captionLabel(QStringLiteral("月份(&M)："), bar, monthEdit));
    row->addWidget(monthEdit);
    row->addWidget(refreshButton);
    row->addStretch();
    for (BitButton* button : {postButton, adjustButton, exportButton, printButton, closeButton})
        row->addWidget(button);

    // Each step restarts the single-shot timer. Four quick steps therefore read only the last
    // month chosen, 300 ms after the last step.
    connect(monthEdit, &QDateEdit::dateChanged, this, [this] { m_pickPause.start(); });
    // Enter (or leaving the picker) reads the month at once.
    connect(monthEdit, &QDateEdit::editingFinished, this, guarded([this] {
                // A running timer means a change not yet read. An empty m_shown never equals the
                // chosen month, so leaving the picker while nothing is shown also reads.
                if (m_pickPause.isActive() || m_shown != chosenMonth())
                    reload();
            }));
    connect(refreshButton, &QPushButton::clicked, this, guarded([this] { reload(); }));
    connect(postButton, &QPushButton::clicked, this, guarded([this] { post(); }));
    connect(adjustButton, &QPushButton::clicked, this, guarded([this] { adjust(); }));
    connect(exportButton, &QPushButton::clicked, this, guarded([this] { exportSheet(); }));
    connect(printButton, &QPushButton::clicked, this, guarded([this] { printSheet(); }));
    // 关闭 goes straight to reject and is never disabled by enableButtons, so it works during a
    // read.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    return bar;
}

ChargeSheetWindow::~ChargeSheetWindow()
{
    // The picker loses the focus as the children go, after this window's own members: its
    // signals must not reach them.
    disconnect(monthEdit, nullptr, this, nullptr);
}

std::optional<int> ChargeSheetWindow::settlementDay(QString* reason) const
{
    const QString configured = Shared().settlementDay.trimmed();
    // A parsed day is returned as it is, and reason is left untouched.
    if (const std::optional<int> day = Settlement::settlementDay(configured))
        return day;
    *reason = configured.isEmpty()
                  ? QStringLiteral("还没有设置结算日，无法计算月度收费。请管理员在“系统设置”中设置结算日。")
                  : QStringLiteral("结算日“%1”无效（应为 0 到 31 的整数），无法计算月度收费。"
                                   "请管理员在“系统设置”中改正。")
                        .arg(configured);
    return std::nullopt;
}

void ChargeSheetWindow::prepareForShow()
{
    // Rebuilt from the settings each time the window is prepared: four captions, in the order of
    // the custom charge columns.
    m_captions.clear();
    for (int i = 1; i <= 4; ++i)
        m_captions << Shared().fieldCaption(i);
    QString reason;
    const std::optional<int> day = settlementDay(&reason);
    // The latest month whose period has ended, this month's on its settlement date (the day
    // it may be posted).
    const int month = RentPeriods::periodOf(QDate::currentDate().addDays(1), day.value_or(0)) - 1;
    showMonth(month);
    monthEdit->setFocus();
    // The month selected, once the focus has arrived (which selects the year).
    QTimer::singleShot(0, monthEdit, [this] { monthEdit->setSelectedSection(QDateTimeEdit::MonthSection); });
}

int ChargeSheetWindow::chosenMonth() const
{
    return RentPeriods::monthNumber(monthEdit->date());
}

void ChargeSheetWindow::showMonth(int month)
{
    {
        // Blocks dateChanged, so setting the picker does not restart the pause and read the month
        // a second time.
        const QSignalBlocker quiet(monthEdit);
        monthEdit->setDate(RentPeriods::firstDayOf(month));
    }
    // A pause left running by an earlier step is dropped, since load reads the month now.
    m_pickPause.stop();
    load(month);
}

void ChargeSheetWindow::reload()
{
    // Stopped first, so a pause already running does not read the same month again after this
    // read.
    m_pickPause.stop();
    load(chosenMonth());
}

void ChargeSheetWindow::load(int month)
{
    // The month asked for here is not kept. When the running read finishes, it compares the
    // picker's month with its own and reads once more only if they differ.
    if (m_loading) {
        // Read again with the month chosen meanwhile once this reading ends.
        m_loadAgain = true;
        return;
    }
    QString reason;
    // Read on every load, so a settlement day changed in the settings takes effect on the next
    // refresh.
    const std::optional<int> day = settlementDay(&reason);
    if (!day) {
        showNoSheet(reason);
        return;
    }
    m_loading = true;
    // With m_shown cleared and m_loading set, enableButtons disables every action button, 刷新
    // included, until the read ends.
    m_shown.reset();
    enableButtons();
    statusLabel->setText(QStringLiteral("正在计算%1的收费……").arg(ChargeMonths::caption(month)));
    // Read on a connection of the work's own while the window stays usable; the window takes
    // the sheet when the work ends, unless it went meanwhile.
    const auto sheet = std::make_shared<ChargeSheet>();
    const int settlement = *day;
    // The worker gets copies of the month, day and captions. The sheet is shared between the two
    // closures, so the worker writes into it and never touches the window's members.
    const QStringList captions = m_captions;
    startOnOwnConnection(
        this,
        [sheet, month, settlement, captions](Connection& own) {
            *sheet = ChargeSheets::load(own, month, settlement, captions);
        },
        [this, sheet, month](const QString& refusal) {
            runGuarded([&] {
                // Cleared before showing, so the enableButtons call in showSheet or showNoSheet
                // sees the read as ended.
                m_loading = false;
                if (!refusal.isEmpty())
                    showNoSheet(QStringLiteral("读取%1的收费失败：%2").arg(ChargeMonths::caption(month), refusal));
                else
                    showSheet(*sheet);
                if (m_loadAgain) {
                    m_loadAgain = false;
                    // If the user picked month B during a read of A and then went back to A, the
                    // flag is set but no second read happens.
                    if (chosenMonth() != month)
                        load(chosenMonth());
                }
            });
        });
}

void ChargeSheetWindow::showSheet(const ChargeSheet& sheet)
{
    m_model->setSheet(sheet, m_captions);
    // m_shown is set only after the model holds the sheet, so enableButtons below judges this
    // sheet's posted state.
    m_shown = sheet.month;
    // An adjustment just written becomes the current row.
    if (m_newAdjustment) {
        const QList<ChargeSheetRow>& rows = m_model->rows();
        // Searched from the bottom, so among adjustments with the same resident and reason, the
        // lowest one shown is chosen.
        for (int row = int(rows.size()) - 1; row >= 0; --row) {
            const ChargeLine* line = m_model->lineAt(row);
            if (line && line->kind == ChargeLine::Kind::Adjustment && line->residentId == m_newAdjustment->residentId &&
                line->reason == m_newAdjustment->reason) {
                // The current index goes to the Total column, the one figure cell an adjustment
                // row fills.
                sheetGrid->setCurrentIndex(m_model->index(row, ChargeSheetTexts::Total));
                break;
            }
        }
        // Cleared whether or not a row matched, so a later read does not move the selection.
        m_newAdjustment.reset();
    }
    QString status = ChargeSheetTexts::periodText(sheet) + QStringLiteral("；") + ChargeSheetTexts::stateText(sheet);
    // Only one note is added. While the period runs, amounts that are no number are not mentioned;
    // they are mentioned once the period has ended or the sheet is posted.
    if (!sheet.posted && !periodEnded(sheet))
        status += QStringLiteral("。收费期到 %1 才结束，结束以后才能入账。")
                      .arg(sheet.periodLastDay.toString(QStringLiteral("yyyy-MM-dd")));
    else if (const QStringList problems = sheet.problems(); !problems.isEmpty())
        status += QStringLiteral("。%1 个住户的金额不是数字（见“说明”），改正后才能入账。").arg(problems.size());
    statusLabel->setText(status);
    enableButtons();
}

void ChargeSheetWindow::showNoSheet(const QString& reason)
{
    // The model is emptied, so model().sheet() no longer holds the previous month.
    m_model->clear();
    m_shown.reset();
    statusLabel->setText(reason);
    enableButtons();
}

void ChargeSheetWindow::enableButtons()
{
    const bool shown = m_shown.has_value() && !m_loading;
    const bool posted = shown && m_model->sheet().posted;
    // A button about to be disabled does not hand the focus on to 关闭, where Enter would close
    // the window: the grid takes it.
    if (QWidget* focused = focusWidget();
        focused && focused != sheetGrid &&
        (focused == refreshButton || focused == postButton || focused == adjustButton || focused == exportButton ||
         focused == printButton))
        sheetGrid->setFocus();
    refreshButton->setEnabled(!m_loading);
    // periodEnded is only reached when a sheet is shown. A sheet with amounts that are no number
    // still enables 确认入账, and the posting itself refuses it.
    postButton->setEnabled(shown && !posted && periodEnded(m_model->sheet()));
    // Needs a posted month, so 确认入账 and 调整 are never enabled together.
    adjustButton->setEnabled(posted);
    exportButton->setEnabled(shown);
    printButton->setEnabled(shown);
}

void ChargeSheetWindow::post()
{
    // The same conditions that enable 确认入账, so a direct call does nothing when the button would be
    // disabled.
    if (!m_shown || m_loading || m_model->sheet().posted || !periodEnded(m_model->sheet()))
        return;
    const ChargeSheet& sheet = m_model->sheet();
    const QString month = ChargeMonths::caption(sheet.month);
    // Only charge lines count for this check, and it comes before any question.
    if (sheet.lines.isEmpty()) {
        showInfo(QStringLiteral("%1没有需要收费的住户，无需入账。").arg(month));
        return;
    }
    // A sheet with amounts that are no number is refused by the posting itself, unasked.
    if (sheet.problems().isEmpty()) {
        if (!askYesNo(QStringLiteral("确认将%1的收费入账吗？\n%2\n共 %3 行，合计 %4 元。\n入账后不能修改，只能调整。")
                          .arg(month, ChargeSheetTexts::periodText(sheet))
                          .arg(sheet.lines.size())
                          .arg(centsText(sheet.total()))))
            return;
    }
    // A copy is posted, and the message below counts that copy's lines and total rather than the
    // model's sheet.
    ChargeSheet posting = sheet;
    const QString operatorCode = WorkingOperator::code();
    QString refusal;
    m_loading = true;
    enableButtons();
    // When this returns false, the method ends here without touching the window again.
    const bool stays = runOnOwnConnection(
        this, [&](Connection& own) { ChargeSheets::post(own, posting, operatorCode); }, &refusal);
    if (!stays)
        return;
    // Cleared before the message box. load below does not start a read while m_loading is set; it
    // would only set m_loadAgain.
    m_loading = false;
    if (!refusal.isEmpty())
        showWarning(refusal);
    else
        showInfo(QStringLiteral("%1的收费已入账：共 %2 行，合计 %3 元。")
                     .arg(month)
                     .arg(posting.lines.size())
                     .arg(centsText(posting.total())));
    // Shown as it now stands: the posted sheet, also when another clerk posted it first.
    load(posting.month);
}

void ChargeSheetWindow::adjust()
{
    if (!m_shown || m_loading || !m_model->sheet().posted)
        return;
    // With no current row the index is invalid and its row is -1. lineAt gives nullptr for that
    // and for subtotal rows, so both get the same hint.
    const ChargeLine* line = m_model->lineAt(sheetGrid->currentIndex().row());
    if (!line) {
        showInfo(QStringLiteral("请先在表中选中要调整的住户。"));
        return;
    }
    // The month comes from m_shown, not the picker, so the adjustment is for the month on screen
    // even while a picker change waits to be read.
    const int month = *m_shown;
    AdjustmentDialog dialog(dataModule().connection, month, *line, this);
    centreOver(&dialog, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Kept so that showSheet makes the written line the current row after the read below.
    m_newAdjustment = dialog.written();
    load(month);
}

void ChargeSheetWindow::exportSheet()
{
    if (!m_shown || m_loading)
        return;
    // One export at a time: a second click while the file is written waits for nothing.
    m_loading = true;
    enableButtons();
    // Runs on every return below, including a cancelled or failed write, so the buttons come back
    // in each case.
    const auto done = qScopeGuard([this] {
        m_loading = false;
        enableButtons();
    });
    const QString path = GridExport::exportPath();
    // The write works on its own copies of the sheet and captions rather than on the model.
    const ChargeSheet sheet = m_model->sheet();
    const QStringList captions = m_captions;
    bool written = false;
    QString reason;
    // A false result from LongWork::run ends the export with no message; written is only looked at
    // when it returns true.
    if (!LongWork::run(this, [&](WorkControl&) { written = ChargeWorkbook::write(path, sheet, captions, &reason); }))
        return;
    if (!written) {
        showWarning(
            QStringLiteral("导出文件写入失败！\n文件：%1\n原因：%2").arg(QDir::toNativeSeparators(path), reason));
        return;
    }
    // The file stays written when it cannot be opened; only a note is shown.
    if (!documentOpener().open(path))
        showInfo(QStringLiteral("未发现安装了 Excel !"), QStringLiteral("提示信息"));
}

void ChargeSheetWindow::printSheet()
{
    if (!m_shown || m_loading)
        return;
    const ChargeSheet& sheet = m_model->sheet();
    Papers::PaperJob job;
    job.title = chargeSheetTitle(sheet.month);
    // The PDF's name uses ChargeMonths::text of the month, while the title uses its caption.
    job.fileName = QStringLiteral("月度收费表-%1.pdf").arg(ChargeMonths::text(sheet.month));
    // The print date is today's; the office and operator names come from the shared settings.
    job.papers << chargeSheetPaper(sheet, m_captions, Shared().officeName, Shared().operatorName, QDate::currentDate());
    Papers::paperPreview().show(this, job);
}
