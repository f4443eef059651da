#include "WindowWalk.h"

#include "PictureSteps.h"

#include "app/LoginDialog.h"
#include "app/MainWindow.h"
#include "common/ScriptedFileDialogs.h"
#include "common/ScriptedMessages.h"
#include "common/ScriptedPreview.h"
#include "common/UserInput.h"
#include "common/WindowSteps.h"
#include "controls/DataGrid.h"
#include "controls/DataTree.h"
#include "maintenance/ImportDialog.h"
#include "maintenance/MaintenanceDialog.h"
#include "maintenance/OperatorsDialog.h"
#include "maintenance/SettingsDialog.h"
#include "overview/OverviewWindow.h"
#include "papers/PaperRenderer.h"
#include "premises/BatchBedsDialog.h"
#include "premises/BedRegisterWindow.h"
#include "premises/DepartmentTreeWindow.h"
#include "premises/ReferenceDataWindow.h"
#include "queries/CheckInBrowseWindow.h"
#include "queries/CheckOutBrowseWindow.h"
#include "residents/CheckOutCorrectionDialog.h"
#include "residents/CheckOutWindow.h"
#include "residents/ResidentRegisterWindow.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <cstdio>

using namespace PictureSteps;

namespace {

QAction* function(MainWindow& frame, const char* name)
{
    QAction* action = frame.action(QString::fromLatin1(name));
    require(action, QStringLiteral("the main window has no action ") + QString::fromLatin1(name));
    return action;
}

// Types into a window's quick-find box and presses its search button.
void find(QWidget* window, const QString& edit, const QString& text, const QString& button)
{
    auto* box = childOf<QLineEdit>(window, edit);
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        typeText(box, text);
    clickOrStop(window, button);
    settle(50);
}

void clickTreeNode(DataTree* tree, const QString& text)
{
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    require(found.size() == 1, QStringLiteral("the tree has no single node %1").arg(text));
    tree->scrollToItem(found.first());
    settle(50);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(found.first()).center());
    settle(50);
}

} // namespace

void WindowWalk::savePaper(const QString& name)
{
    require(!papers.jobs().isEmpty(), QStringLiteral("no paper was shown for ") + name);
    const QString pdf = folder + name + QStringLiteral(".pdf");
    QString error;
    require(Papers::writePdf(pdf, papers.jobs().last().papers, &error),
            QStringLiteral("cannot write %1: %2").arg(pdf, error));
    // The page as it prints, at 80 dots an inch.
    QString picture = outputFile(name);
    picture.chop(4);
    QProcess render;
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-png"),
                                              QStringLiteral("-singlefile"), pdf, picture});
    require(render.waitForFinished(60000) && render.exitStatus() == QProcess::NormalExit && render.exitCode() == 0,
            QStringLiteral("pdftoppm (poppler-utils) could not render %1: %2")
                .arg(pdf, QString::fromLocal8Bit(render.readAllStandardError())));
    std::printf("%s\n", qPrintable(outputFile(name)));
}

void WindowWalk::loginAndHomePage()
{
    bool loggedIn = false;
    onModal<LoginDialog>([this, &loggedIn](LoginDialog* login) {
        require(childOf<QLineEdit>(login, QStringLiteral("code9"))->text() == QStringLiteral("system"),
                QStringLiteral("the login does not offer the operator system"));
        saveScreen(&frame, QStringLiteral("login"));
        clickOrStop(login, QStringLiteral("btnLogin"));
        loggedIn = true;
    });
    frame.show();
    require(QTest::qWaitFor([&] { return loggedIn && frame.currentChild() != nullptr; }, 20000),
            QStringLiteral("the home page did not open after the login"));
    expectMessages(messages, {}, QStringLiteral("the login"));
    saveScreen(&frame, QStringLiteral("main-window"));
}

void WindowWalk::premises()
{
    runFunction<BedRegisterWindow>(function(frame, "act_client_fw"), [](BedRegisterWindow* beds) {
        savePicture(beds, QStringLiteral("bed-register"));
        openFrom<BatchBedsDialog>(beds, QStringLiteral("BitBtn6"), [](BatchBedsDialog* batch) {
            auto* numbers = childOf<QPlainTextEdit>(batch, QStringLiteral("Memo1"));
            numbers->setFocus(Qt::OtherFocusReason);
            typeText(numbers, QStringLiteral("D101-1,D101-2,D101-3,D101-4,D102-1,D102-2,D102-3,D102-4,"));
            const QList<std::pair<const char*, QString>> values = {{"Edit1", QStringLiteral("100")},
                                                                   {"Edit2", QStringLiteral("150")},
                                                                   {"Edit3", QStringLiteral("20")},
                                                                   {"Edit6", QStringLiteral("40")},
                                                                   {"Edit7", QStringLiteral("20")},
                                                                   {"Edit4", QStringLiteral("10")},
                                                                   {"Edit5", QStringLiteral("新楼一层，四人间")}};
            for (const auto& [edit, value] : values)
                typeAndLeave(batch, QString::fromLatin1(edit), value);
            savePicture(batch, QStringLiteral("batch-beds"));
            // Only pictured: the beds are not created.
            batch->reject();
        });
        beds->close();
    });
    expectMessages(messages, {}, QStringLiteral("the bed register"));

    runFunction<DepartmentTreeWindow>(function(frame, "act_bm"), [](DepartmentTreeWindow* departments) {
        auto* tree = childOf<DataTree>(departments, QStringLiteral("treeDept"));
        tree->expandAll();
        clickTreeNode(tree, QStringLiteral("冲压一班"));
        tree->scrollToTop();
        savePicture(departments, QStringLiteral("departments"));
        departments->close();
    });

    runFunction<ReferenceDataWindow>(function(frame, "act_other_khsj"), [](ReferenceDataWindow* events) {
        clickRow(childOf<DataGrid>(events, QStringLiteral("cxGrid6")), QStringLiteral("cxGrid6DBTableView1code"),
                 QStringLiteral("A栋电梯维修"));
        savePicture(events, QStringLiteral("events"));
        events->close();
    });
    runFunction<ReferenceDataWindow>(function(frame, "act_wy_fwgs"), [](ReferenceDataWindow* contacts) {
        clickRow(childOf<DataGrid>(contacts, QStringLiteral("cxGrid5")), QStringLiteral("cxGrid5DBTableView1name"),
                 QStringLiteral("宽带服务"));
        savePicture(contacts, QStringLiteral("contacts"));
        contacts->close();
    });
    expectMessages(messages, {}, QStringLiteral("the departments, events and contacts"));
}

void WindowWalk::residents()
{
    runFunction<ResidentRegisterWindow>(function(frame, "act_client_into"), [this](ResidentRegisterWindow* list) {
        savePicture(list, QStringLiteral("resident-register"));

        // The registration card of a resident found by the bed number.
        find(list, QStringLiteral("Edit2"), office.cardResidentBed, QStringLiteral("BitBtn22"));
        clickOrStop(list, QStringLiteral("btnPrintCard"));
        savePaper(QStringLiteral("registration-card"));
        find(list, QStringLiteral("Edit2"), QString(), QStringLiteral("BitBtn3"));

        // A newcomer checked into a vacant bed, typed in the order of the fields: leaving the
        // identity number fills in the birth date, sex and household place.
        clickOrStop(list, QStringLiteral("BitBtn1"));
        const QStringList& amounts = office.vacantBedAmounts; // deposit, rent, the four charges
        require(amounts.size() == 6, QStringLiteral("the vacant bed's amounts are missing"));
        const QList<std::pair<const char*, QString>> entry = {{"RzDBEdit18", office.vacantBed},
                                                              {"RzDBEdit1", office.newcomerUnit},
                                                              {"RzDBEdit3", office.newcomerName},
                                                              {"RzDBEdit4", office.newcomerStaffNumber},
                                                              {"RzDBEdit14", office.newcomerIdentityNumber},
                                                              {"RzDBEdit7", office.newcomerPhone},
                                                              {"RzDBEdit9", amounts[0]},
                                                              {"RzDBEdit2", amounts[1]},
                                                              {"RzDBEdit10", amounts[2]},
                                                              {"RzDBEdit11", amounts[3]},
                                                              {"RzDBEdit12", amounts[4]},
                                                              {"RzDBEdit13", amounts[5]}};
        for (const auto& [edit, value] : entry)
            typeAndLeave(list, QString::fromLatin1(edit), value);
        savePicture(list, QStringLiteral("resident-checkin"));
        clickOrStop(list, QStringLiteral("BitBtn2"));
        expectMessages(messages, {}, QStringLiteral("the check-in"));

        // A resident who leaves today: the check-out window and the slip to sign.
        find(list, QStringLiteral("Edit2"), office.leavingResidentBed, QStringLiteral("BitBtn22"));
        openFrom<CheckOutWindow>(list, QStringLiteral("BitBtn4"), [this](CheckOutWindow* checkOut) {
            savePicture(checkOut, QStringLiteral("checkout"));
            clickOrStop(checkOut, QStringLiteral("btnPrintSlip"));
            savePaper(QStringLiteral("settlement-slip"));
            clickOrStop(checkOut, QStringLiteral("btnSave"));
        });
        expectMessages(messages, {}, QStringLiteral("the check-out"));
        list->close();
    });
}

void WindowWalk::browse()
{
    runFunction<CheckInBrowseWindow>(function(frame, "act_qry_rz"), [](CheckInBrowseWindow* checkIns) {
        clickOrStop(checkIns, QStringLiteral("ToolButton1"));
        // Scrolled to the check-ins of about a year ago, where the residents who still live
        // here and those who have left again are mixed.
        auto* grid = childOf<DataGrid>(checkIns, QStringLiteral("cxGrid2"));
        scrollToRow(grid, grid->totalRows() * 3 / 4);
        savePicture(checkIns, QStringLiteral("checkin-browse"));
        checkIns->close();
    });

    runFunction<CheckOutBrowseWindow>(function(frame, "act_qry_tf1"), [this](CheckOutBrowseWindow* checkOuts) {
        // From the month before to this one, where the former 张伟 left.
        const QDate from = office.namesakeCheckOut;
        typeAndLeave(checkOuts, QStringLiteral("RzSpinEdit1"), QString::number(from.year()));
        typeAndLeave(checkOuts, QStringLiteral("RzSpinEdit2"), QString::number(from.month()));
        clickOrStop(checkOuts, QStringLiteral("btnRefresh"));
        settle(50);
        auto* grid = childOf<DataGrid>(checkOuts, QStringLiteral("cxGrid3"));
        clickRow(grid, QStringLiteral("cxGridDBTableView3xm"), office.namesake);
        scrollToRightEnd(grid);
        savePicture(checkOuts, QStringLiteral("checkout-browse"));
        openFrom<CheckOutCorrectionDialog>(checkOuts, QStringLiteral("ToolButton6"),
                                           [](CheckOutCorrectionDialog* correction) {
                                               savePicture(correction, QStringLiteral("checkout-correction"));
                                               correction->reject();
                                           });
        checkOuts->close();
    });
    expectMessages(messages, {}, QStringLiteral("the browse windows"));
}

void WindowWalk::overview()
{
    runFunction<OverviewWindow>(function(frame, "act_qry_overview"), [](OverviewWindow* page) {
        savePicture(page, QStringLiteral("overview"));
        clickOrStop(page, QStringLiteral("btnClose"));
    });
    expectMessages(messages, {}, QStringLiteral("the overview"));
}

void WindowWalk::maintenance()
{
    runFunction<MaintenanceDialog>(function(frame, "act_change_pwd"), [](MaintenanceDialog* form) {
        auto* operators = childOf<QComboBox>(form, QStringLiteral("opr"));
        const int index = operators->findText(QStringLiteral("lijing"));
        require(index >= 0, QStringLiteral("the password page does not list the operator lijing"));
        operators->setCurrentIndex(index);
        typeAndLeave(form, QStringLiteral("oldPwd"), QStringLiteral("sushe2024"));
        typeAndLeave(form, QStringLiteral("pwd"), QStringLiteral("Qt-2025-sushe"));
        typeAndLeave(form, QStringLiteral("pwd1"), QStringLiteral("Qt-2025-sushe"));
        savePicture(form, QStringLiteral("maintenance-password"));
        clickOrStop(form, QStringLiteral("btnCancel"));
    });

    runFunction<MaintenanceDialog>(function(frame, "act_databack"), [this](MaintenanceDialog* form) {
        savePicture(form, QStringLiteral("maintenance-backup"));
        files.answerNext(folder + QStringLiteral("backup-") +
                         QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".jbk"));
        // The running page is grabbed every few milliseconds while the backup runs: the first
        // picture past 40 % is kept, or the last one when the backup ends sooner.
        auto* progress = childOf<QProgressBar>(form, QStringLiteral("ProgressBar1"));
        QPixmap running;
        bool settled = false;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, form, [&] {
            if (settled || !progress->isVisible() || progress->value() <= 0 || progress->value() >= 100)
                return;
            running = form->grab();
            settled = progress->value() >= 40;
        });
        watch.start();
        clickOrStop(form, QStringLiteral("btnOk"));
        watch.stop();
        require(!running.isNull(), QStringLiteral("the backup ended before its running page could be pictured"));
        savePixmap(running, QStringLiteral("maintenance-backup-running"));
    });
    expectMessages(messages, {QStringLiteral("备份完毕！")}, QStringLiteral("the backup"));

    runFunction<MaintenanceDialog>(function(frame, "act_datarestore"), [](MaintenanceDialog* form) {
        savePicture(form, QStringLiteral("maintenance-restore"));
        clickOrStop(form, QStringLiteral("btnCancel"));
    });
    // A list of a new building's beds, one of them already in the register: the preview marks it.
    const QString list = folder + QStringLiteral("新楼铺位.csv");
    QFile listFile(list);
    require(listFile.open(QIODevice::WriteOnly) && listFile.write(QStringLiteral("铺位编号,押金,标准月租,详细说明\n"
                                                                                 "D101-1,300,350,双人间，独立卫生间\n"
                                                                                 "D101-2,300,350,双人间，独立卫生间\n"
                                                                                 "A101-1,300,350,\n"
                                                                                 "D102-1,300,380,朝南\n"
                                                                                 "D102-2,三百,380,朝南\n"
                                                                                 "D103-1,300,350,靠楼梯\n")
                                                                      .toUtf8()) > 0,
            QStringLiteral("the import's list could not be written"));
    listFile.close();
    files.answerNext(list);
    runFunction<ImportDialog>(function(frame, "act_import"), [](ImportDialog* form) {
        clickOrStop(form, QStringLiteral("btnBrowse"));
        savePicture(form, QStringLiteral("maintenance-import"));
        clickOrStop(form, QStringLiteral("btnClose"));
    });
    runFunction<SettingsDialog>(function(frame, "act_settings"), [](SettingsDialog* form) {
        savePicture(form, QStringLiteral("maintenance-settings"));
        clickOrStop(form, QStringLiteral("btnCancel"));
    });
    runFunction<OperatorsDialog>(function(frame, "act_operators"), [](OperatorsDialog* form) {
        savePicture(form, QStringLiteral("maintenance-operators"));
        clickOrStop(form, QStringLiteral("btnClose"));
    });
    expectMessages(messages, {}, QStringLiteral("the maintenance pages"));
}
