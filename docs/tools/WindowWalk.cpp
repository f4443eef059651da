/*
 * Drives the real program through its windows as a user would, and saves a picture of each with
 * the PictureSteps helpers. Each WindowWalk method covers one area. It opens that area's windows
 * from the main window's actions through runFunction, which hands the opened window to a lambda
 * that closes it. The methods share the members frame, messages, files, papers, office and folder.
 * The later methods use frame's actions, which loginAndHomePage makes reachable by getting past
 * the login. After each area the recorded messages are checked, so an unexpected message stops the
 * walk.
 */
#include "WindowWalk.h"

#include "PictureSteps.h"

#include "app/LoginDialog.h"
#include "app/MainWindow.h"
#include "changes/ChangesWindow.h"
#include "charges/ChargeSheets.h"
#include "charges/Payments.h"
#include "chargesheet/ChargeSheetWindow.h"
#include "common/ScriptedFileDialogs.h"
#include "common/ScriptedMessages.h"
#include "common/ScriptedPreview.h"
#include "common/UserInput.h"
#include "common/WindowSteps.h"
#include "controls/DataGrid.h"
#include "controls/DataTree.h"
#include "data/DataModule.h"
#include "data/connection/Connection.h"
#include "data/connection/StatementRows.h"
#include "maintenance/ImportDialog.h"
#include "maintenance/MaintenanceDialog.h"
#include "maintenance/OperatorsDialog.h"
#include "maintenance/SettingsDialog.h"
#include "overview/OverviewWindow.h"
#include "papers/PaperRenderer.h"
#include "payments/ArrearsWindow.h"
#include "payments/PaymentWindow.h"
#include "premises/BatchBedsDialog.h"
#include "premises/BedRegisterWindow.h"
#include "premises/DepartmentTreeWindow.h"
#include "premises/ReferenceDataWindow.h"
#include "queries/CheckInBrowseWindow.h"
#include "queries/CheckOutBrowseWindow.h"
#include "residents/CheckOutCorrectionDialog.h"
#include "residents/CheckOutWindow.h"
#include "residents/ResidentRegisterWindow.h"
#include "support/RentPeriods.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <cstdio>

using namespace PictureSteps;

namespace {

// Looks the action up by object name and stops the walk when the main window has none, so every
// later trigger gets a non-null action.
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
    // Selecting everything first makes the new text replace the previous search instead of being
    // appended to it.
    box->selectAll();
    // An empty text becomes a Delete over the selection, which clears the box.
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        typeText(box, text);
    clickOrStop(window, button);
    settle(50);
}

void clickTreeNode(DataTree* tree, const QString& text)
{
    // MatchRecursive searches nested nodes too. Exactly one match is required, so a name found in
    // two branches stops the walk just as a missing name does.
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    require(found.size() == 1, QStringLiteral("the tree has no single node %1").arg(text));
    // Scrolled into view first, so that the click at the item's centre lands inside the viewport.
    tree->scrollToItem(found.first());
    settle(50);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(found.first()).center());
    settle(50);
}

} // namespace

void WindowWalk::savePaper(const QString& name)
{
    // The last print job is taken as the paper from the button clicked just before. An empty job
    // list means that button showed no paper.
    require(!papers.jobs().isEmpty(), QStringLiteral("no paper was shown for ") + name);
    // Here the member folder is a plain prefix of the name, unlike outputFile, which inserts a
    // '/'.
    const QString pdf = folder + name + QStringLiteral(".pdf");
    QString error;
    require(Papers::writePdf(pdf, papers.jobs().last().papers, &error),
            QStringLiteral("cannot write %1: %2").arg(pdf, error));
    // The page as it prints, at 80 dots an inch.
    QString picture = outputFile(name);
    // With -singlefile, pdftoppm appends ".png" to the prefix it is given, so the four characters
    // are chopped first. For example, /out/receipt.png becomes /out/receipt, and pdftoppm writes
    // /out/receipt.png.
    picture.chop(4);
    QProcess render;
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-png"),
                                              QStringLiteral("-singlefile"), pdf, picture});
    // Waits up to 60 s. A timeout, a crash or a non-zero exit code each stop the walk, and the
    // message carries pdftoppm's stderr.
    require(render.waitForFinished(60000) && render.exitStatus() == QProcess::NormalExit && render.exitCode() == 0,
            QStringLiteral("pdftoppm (poppler-utils) could not render %1: %2")
                .arg(pdf, QString::fromLocal8Bit(render.readAllStandardError())));
    std::printf("%s\n", qPrintable(outputFile(name)));
}

void WindowWalk::loginAndHomePage()
{
    bool loggedIn = false;
    // Registered before frame.show(), so the handler is already waiting whenever the login dialog
    // opens.
    onModal<LoginDialog>([this, &loggedIn](LoginDialog* login) {
        require(childOf<QLineEdit>(login, QStringLiteral("operatorCodeEdit"))->text() == QStringLiteral("system"),
                QStringLiteral("the login does not offer the operator system"));
        // saveScreen of the main window's area, not savePicture of the dialog, so the picture
        // shows the dialog over the frame.
        saveScreen(&frame, QStringLiteral("login"));
        clickOrStop(login, QStringLiteral("loginButton"));
        loggedIn = true;
    });
    frame.show();
    // Both conditions must hold within 20 s: the login button was clicked, and the main window has
    // a child window open.
    require(QTest::qWaitFor([&] { return loggedIn && frame.currentChild() != nullptr; }, 20000),
            QStringLiteral("the home page did not open after the login"));
    // An empty list: the login must have shown no message at all.
    expectMessages(messages, {}, QStringLiteral("the login"));
    saveScreen(&frame, QStringLiteral("main-window"));
}

void WindowWalk::premises()
{
    runFunction<BedRegisterWindow>(function(frame, "bedsAction"), [](BedRegisterWindow* beds) {
        savePicture(beds, QStringLiteral("bed-register"));
        openFrom<BatchBedsDialog>(beds, QStringLiteral("batchAddButton"), [](BatchBedsDialog* batch) {
            auto* numbers = childOf<QPlainTextEdit>(batch, QStringLiteral("bedNumbersMemo"));
            numbers->setFocus(Qt::OtherFocusReason);
            typeText(numbers, QStringLiteral("D101-1,D101-2,D101-3,D101-4,D102-1,D102-2,D102-3,D102-4,"));
            const QList<std::pair<const char*, QString>> values = {
                {"depositEdit", QStringLiteral("100")},
                {"rentEdit", QStringLiteral("150")},
                {"charge1Edit", QStringLiteral("20")},
                {"charge2Edit", QStringLiteral("40")},
                {"charge3Edit", QStringLiteral("20")},
                {"charge4Edit", QStringLiteral("10")},
                {"descriptionEdit", QStringLiteral("新楼一层，四人间")}};
            for (const auto& [edit, value] : values)
                typeAndLeave(batch, QString::fromLatin1(edit), value);
            savePicture(batch, QStringLiteral("batch-beds"));
            // Only pictured: the beds are not created.
            batch->reject();
        });
        beds->close();
    });
    expectMessages(messages, {}, QStringLiteral("the bed register"));

    runFunction<DepartmentTreeWindow>(function(frame, "departmentsAction"), [](DepartmentTreeWindow* departments) {
        auto* tree = childOf<DataTree>(departments, QStringLiteral("departmentsTree"));
        // Everything is expanded before the search, so the node's branch is open and its row can
        // be clicked.
        tree->expandAll();
        clickTreeNode(tree, QStringLiteral("冲压一班"));
        // Scrolled back to the top after the click, so the picture starts at the root while the
        // clicked node stays selected.
        tree->scrollToTop();
        savePicture(departments, QStringLiteral("departments"));
        departments->close();
    });

    runFunction<ReferenceDataWindow>(function(frame, "eventsAction"), [](ReferenceDataWindow* events) {
        // Selects the row first, so the picture is taken with it current.
        clickRow(childOf<DataGrid>(events, QStringLiteral("eventsGrid")), QStringLiteral("eventTitleColumn"),
                 QStringLiteral("A栋电梯维修"));
        savePicture(events, QStringLiteral("events"));
        events->close();
    });
    runFunction<ReferenceDataWindow>(function(frame, "contactsAction"), [](ReferenceDataWindow* contacts) {
        clickRow(childOf<DataGrid>(contacts, QStringLiteral("contactsGrid")), QStringLiteral("contactNameColumn"),
                 QStringLiteral("宽带服务"));
        savePicture(contacts, QStringLiteral("contacts"));
        contacts->close();
    });
    expectMessages(messages, {}, QStringLiteral("the departments, events and contacts"));
}

void WindowWalk::residents()
{
    runFunction<ResidentRegisterWindow>(function(frame, "residentsAction"), [this](ResidentRegisterWindow* list) {
        savePicture(list, QStringLiteral("resident-register"));

        // The registration card of a resident found by the bed number.
        find(list, QStringLiteral("quickFindBedEdit"), office.cardResidentBed, QStringLiteral("searchButton"));
        clickOrStop(list, QStringLiteral("printCardButton"));
        savePaper(QStringLiteral("registration-card"));
        // An empty text with the show-all button clears the filter, so the check-in starts from
        // the full list.
        find(list, QStringLiteral("quickFindBedEdit"), QString(), QStringLiteral("showAllButton"));

        // A newcomer checked into a vacant bed, typed in the order of the fields: leaving the
        // identity number fills in the birth date, sex and household place.
        clickOrStop(list, QStringLiteral("checkInButton"));
        const QStringList& amounts = office.vacantBedAmounts; // deposit, rent, the four charges
        // Indexes 0 to 5 are read below, so anything other than six amounts stops the walk here.
        require(amounts.size() == 6, QStringLiteral("the vacant bed's amounts are missing"));
        const QList<std::pair<const char*, QString>> entry = {{"bedNumberEdit", office.vacantBed},
                                                              {"unitEdit", office.newcomerUnit},
                                                              {"nameEdit", office.newcomerName},
                                                              {"staffNumberEdit", office.newcomerStaffNumber},
                                                              {"identityNumberEdit", office.newcomerIdentityNumber},
                                                              {"phoneEdit", office.newcomerPhone},
                                                              {"depositEdit", amounts[0]},
                                                              {"rentEdit", amounts[1]},
                                                              {"charge1Edit", amounts[2]},
                                                              {"charge2Edit", amounts[3]},
                                                              {"charge3Edit", amounts[4]},
                                                              {"charge4Edit", amounts[5]}};
        for (const auto& [edit, value] : entry)
            typeAndLeave(list, QString::fromLatin1(edit), value);
        savePicture(list, QStringLiteral("resident-checkin"));
        clickOrStop(list, QStringLiteral("saveButton"));
        // The save must raise no message.
        expectMessages(messages, {}, QStringLiteral("the check-in"));

        // A resident who leaves today: the check-out window and the slip to sign.
        find(list, QStringLiteral("quickFindBedEdit"), office.leavingResidentBed, QStringLiteral("searchButton"));
        openFrom<CheckOutWindow>(list, QStringLiteral("checkOutButton"), [this](CheckOutWindow* checkOut) {
            savePicture(checkOut, QStringLiteral("checkout"));
            clickOrStop(checkOut, QStringLiteral("printSlipButton"));
            savePaper(QStringLiteral("settlement-slip"));
            clickOrStop(checkOut, QStringLiteral("saveButton"));
        });
        expectMessages(messages, {}, QStringLiteral("the check-out"));
        list->close();
    });
}

void WindowWalk::browse()
{
    runFunction<CheckInBrowseWindow>(function(frame, "checkInBrowseAction"), [](CheckInBrowseWindow* checkIns) {
        clickOrStop(checkIns, QStringLiteral("showAllButton"));
        // Scrolled to the check-ins of about a year ago, where the residents who still live
        // here and those who have left again are mixed.
        auto* grid = childOf<DataGrid>(checkIns, QStringLiteral("checkInsGrid"));
        // Three quarters of the way down: with 400 rows this is row 300. scrollToRow fetches rows
        // until that row is in the model.
        scrollToRow(grid, grid->totalRows() * 3 / 4);
        savePicture(checkIns, QStringLiteral("checkin-browse"));
        checkIns->close();
    });

    runFunction<CheckOutBrowseWindow>(function(frame, "checkOutBrowseAction"), [this](CheckOutBrowseWindow* checkOuts) {
        // From the month before to this one, where the former 张伟 left.
        const QDate from = office.namesakeCheckOut;
        // Only the start year and month are typed, in that order. The search then runs with
        // whatever end the window already shows.
        typeAndLeave(checkOuts, QStringLiteral("startYearSpin"), QString::number(from.year()));
        typeAndLeave(checkOuts, QStringLiteral("startMonthSpin"), QString::number(from.month()));
        clickOrStop(checkOuts, QStringLiteral("searchButton"));
        settle(50);
        auto* grid = childOf<DataGrid>(checkOuts, QStringLiteral("checkOutsGrid"));
        // If several rows show the name, clickRow picks the topmost one.
        clickRow(grid, QStringLiteral("nameColumn"), office.namesake);
        // Scrolled fully right so the picture shows the last columns with the clicked row
        // selected.
        scrollToRightEnd(grid);
        savePicture(checkOuts, QStringLiteral("checkout-browse"));
        openFrom<CheckOutCorrectionDialog>(checkOuts, QStringLiteral("editButton"),
                                           [](CheckOutCorrectionDialog* correction) {
                                               savePicture(correction, QStringLiteral("checkout-correction"));
                                               // Only pictured: rejected without saving a
                                               // correction.
                                               correction->reject();
                                           });
        checkOuts->close();
    });
    expectMessages(messages, {}, QStringLiteral("the browse windows"));
}

void WindowWalk::overview()
{
    runFunction<OverviewWindow>(function(frame, "overviewAction"), [](OverviewWindow* page) {
        savePicture(page, QStringLiteral("overview"));
        clickOrStop(page, QStringLiteral("closeButton"));
    });
    // The latest month whose period has ended, as the window opens.
    runFunction<ChargeSheetWindow>(function(frame, "chargeSheetAction"), [](ChargeSheetWindow* sheet) {
        // Polls every 50 ms, up to 200 times (about 10 s), until shownMonth has a value. The
        // require below stops the walk if it never does.
        for (int waited = 0; waited < 200 && !sheet->shownMonth(); ++waited)
            settle(50);
        require(sheet->shownMonth().has_value(), QStringLiteral("月度收费 shows no sheet"));
        savePicture(sheet, QStringLiteral("charges"));
        clickOrStop(sheet, QStringLiteral("closeButton"));
    });
    expectMessages(messages, {}, QStringLiteral("the overview and the charge sheet"));
}

void WindowWalk::maintenance()
{
    runFunction<MaintenanceDialog>(function(frame, "passwordAction"), [](MaintenanceDialog* form) {
        auto* operators = childOf<QComboBox>(form, QStringLiteral("operatorCombo"));
        // findText returns -1 when the name is absent, which the require turns into a stop.
        const int index = operators->findText(QStringLiteral("lijing"));
        require(index >= 0, QStringLiteral("the password page does not list the operator lijing"));
        operators->setCurrentIndex(index);
        typeAndLeave(form, QStringLiteral("oldPasswordEdit"), QStringLiteral("sushe2024"));
        typeAndLeave(form, QStringLiteral("newPasswordEdit"), QStringLiteral("Qt-2025-sushe"));
        typeAndLeave(form, QStringLiteral("confirmPasswordEdit"), QStringLiteral("Qt-2025-sushe"));
        savePicture(form, QStringLiteral("maintenance-password"));
        // Filled in only for the picture, then cancelled.
        clickOrStop(form, QStringLiteral("cancelButton"));
    });

    runFunction<MaintenanceDialog>(function(frame, "backupAction"), [this](MaintenanceDialog* form) {
        savePicture(form, QStringLiteral("maintenance-backup"));
        // Queues the path that the next file dialog answers with, so the backup goes to the folder
        // under a name built from today's date in yyyyMMdd form.
        files.answerNext(folder + QStringLiteral("backup-") +
                         QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".jbk"));
        // The running page is grabbed every few milliseconds while the backup runs: the first
        // picture past 40 % is kept, or the last one when the backup ends sooner.
        auto* progress = childOf<QProgressBar>(form, QStringLiteral("workProgress"));
        QPixmap running;
        bool settled = false;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, form, [&] {
            // No grab is taken before the bar shows a value or once it reaches 100, so neither an
            // idle page nor a finished one is kept.
            if (settled || !progress->isVisible() || progress->value() <= 0 || progress->value() >= 100)
                return;
            running = form->grab();
            // After the first grab at 40 or more, settled is true and later ticks return early.
            // For example, values 12, 35 and 47 keep the grab taken at 47.
            settled = progress->value() >= 40;
        });
        watch.start();
        clickOrStop(form, QStringLiteral("okButton"));
        // Stopped before running is checked, so no later tick can replace the kept picture.
        watch.stop();
        require(!running.isNull(), QStringLiteral("the backup ended before its running page could be pictured"));
        savePixmap(running, QStringLiteral("maintenance-backup-running"));
    });
    // Exactly this one message must have been shown by the backup, and nothing else.
    expectMessages(messages, {QStringLiteral("备份完毕！")}, QStringLiteral("the backup"));

    runFunction<MaintenanceDialog>(function(frame, "restoreAction"), [](MaintenanceDialog* form) {
        savePicture(form, QStringLiteral("maintenance-restore"));
        clickOrStop(form, QStringLiteral("cancelButton"));
    });
    // A list of a new building's beds, one of them already in the register: the preview marks it.
    const QString list = folder + QStringLiteral("新楼铺位.csv");
    QFile listFile(list);
    // Written as UTF-8 under a header row. The D102-2 row holds Chinese numerals where the others
    // hold digits. A failed open or a write of nothing stops the walk.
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
    // Queued before the import window opens, so the file dialog behind its browse button answers
    // with this list.
    files.answerNext(list);
    runFunction<ImportDialog>(function(frame, "importAction"), [](ImportDialog* form) {
        clickOrStop(form, QStringLiteral("browseButton"));
        savePicture(form, QStringLiteral("maintenance-import"));
        // Only the preview is pictured; the window is closed without any import step being
        // clicked.
        clickOrStop(form, QStringLiteral("closeButton"));
    });
    runFunction<SettingsDialog>(function(frame, "settingsAction"), [](SettingsDialog* form) {
        savePicture(form, QStringLiteral("maintenance-settings"));
        clickOrStop(form, QStringLiteral("cancelButton"));
    });
    runFunction<OperatorsDialog>(function(frame, "operatorsAction"), [](OperatorsDialog* form) {
        savePicture(form, QStringLiteral("maintenance-operators"));
        clickOrStop(form, QStringLiteral("closeButton"));
    });
    // What the walk changed as system (the office itself was written by no operator).
    runFunction<ChangesWindow>(function(frame, "changesAction"), [](ChangesWindow* changes) {
        auto* operators = childOf<QComboBox>(changes, QStringLiteral("operatorCombo"));
        const int system = operators->findText(QStringLiteral("system"));
        // An index above 0 is required, so "system" standing as the first entry also stops the
        // walk.
        require(system > 0, QStringLiteral("操作记录 offers no operator system"));
        operators->setCurrentIndex(system);
        clickOrStop(changes, QStringLiteral("searchButton"));
        settle(50);
        savePicture(changes, QStringLiteral("maintenance-changes"));
        changes->close();
    });
    expectMessages(messages, {}, QStringLiteral("the maintenance pages"));
}

void WindowWalk::payments()
{
    // A dozen residents pay in cash, two who left among them; the last three months whose
    // period has ended are posted, and some of them have paid part of it.
    Connection& connection = dataModule().connection;
    // ?1 binds the single value in the list. This marks the first ten rows with istrue = 1 in
    // fwcode order.
    connection.run(QStringLiteral("UPDATE client_into SET fkfs = ?1 WHERE id IN (SELECT id FROM client_into"
                                  " WHERE istrue = 1 ORDER BY fwcode LIMIT 10)"),
                   {QStringLiteral("现金")});
    // This marks the two rows with istrue = 0 that have the highest ids.
    connection.run(QStringLiteral("UPDATE client_into SET fkfs = ?1 WHERE id IN (SELECT id FROM client_into"
                                  " WHERE istrue = 0 ORDER BY id DESC LIMIT 2)"),
                   {QStringLiteral("现金")});
    // latestEnded is the period of tomorrow's date, less one. The loop below takes it and the two
    // periods before it, oldest first, and the same 25 goes to periodOf, compute and post.
    const int latestEnded = RentPeriods::periodOf(QDate::currentDate().addDays(1), 25) - 1;
    for (const int month : {latestEnded - 2, latestEnded - 1, latestEnded}) {
        ChargeSheet sheet = ChargeSheets::compute(connection, month, 25);
        // Sheets that are already posted are left alone, so a month posted earlier is not posted
        // again.
        if (!sheet.posted)
            ChargeSheets::post(connection, sheet, QStringLiteral("lijing"));
    }
    QList<qint64> payers;
    // The ids of all rows paying 现金, in fwcode order.
    StatementRows cash(connection, QStringLiteral("SELECT id FROM client_into WHERE fkfs = ?1 ORDER BY fwcode"),
                       {QStringLiteral("现金")});
    while (cash.next())
        payers << cash.integer(0);
    // Every third payer pays. i = 0, 3, 6 and 9 give the amounts 30000, 45000, 60000 and 75000,
    // dated 20, 17, 14 and 11 days before today.
    for (int i = 0; i < payers.size(); i += 3)
        Payments::record(connection, payers[i], 30000 + 5000 * i, QDate::currentDate().addDays(-20 + i), {},
                         QStringLiteral("lijing"));

    runFunction<ArrearsWindow>(function(frame, "arrearsAction"), [this](ArrearsWindow* list) {
        // The same polling as for the charge sheet: up to about 10 s until the list has been read.
        for (int waited = 0; waited < 200 && !list->listRead(); ++waited)
            settle(50);
        require(list->listRead(), QStringLiteral("欠费 shows no list"));
        auto* grid = childOf<QTableView>(list, QStringLiteral("arrearsGrid"));
        require(grid->model()->rowCount() > 2, QStringLiteral("欠费 lists fewer than three residents"));
        // Row 1, column 3 is made current, so that cell is selected both in the picture and when
        // the pay button is clicked. This is why at least three rows are required above.
        grid->setCurrentIndex(grid->model()->index(1, 3));
        savePicture(list, QStringLiteral("arrears"));
        openFrom<PaymentWindow>(list, QStringLiteral("payButton"), [this](PaymentWindow* payment) {
            // Waits up to about 10 s for the payment window's residents to be read before typing.
            for (int waited = 0; waited < 200 && !payment->residentsRead(); ++waited)
                settle(50);
            typeAndLeave(payment, QStringLiteral("amountEdit"), QStringLiteral("300"));
            typeAndLeave(payment, QStringLiteral("memoEdit"), QStringLiteral("本人交来现金"));
            clickOrStop(payment, QStringLiteral("payButton"));
            settle(300);
            // Exactly two messages are required after paying. They are cleared here, so the check
            // at the end of this method expects none.
            require(messages.shown().size() == 2, QStringLiteral("收款 asked no question or gave no receipt"));
            messages.clear();
            savePicture(payment, QStringLiteral("payments"));
            savePaper(QStringLiteral("receipt"));
            clickOrStop(payment, QStringLiteral("closeButton"));
        });
        // Lets the list settle after the payment window has closed, before the list is closed.
        settle(300);
        clickOrStop(list, QStringLiteral("closeButton"));
    });
    expectMessages(messages, {}, QStringLiteral("the arrears and the payment"));
}
