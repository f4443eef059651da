// The file-dialog service: the dialog on screen (a name typed without a suffix gets the
// filter's, cancelling answers nothing) and the scripted stand-in the window tests answer with.
#include "common/ModalDriver.h"
#include "common/ScriptedFileDialogs.h"
#include "common/UserInput.h"
#include "common/WindowSteps.h"
#include "controls/WidgetFileDialogService.h"

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Types the name into the dialog's file name box and presses Enter, as a user would.
void typeName(QFileDialog* dialog, const QString& name)
{
    // The box is found by its object name and cleared first, because the dialog may already show a
    // name taken from the starting path, and typing onto it would add to that name.
    auto* edit = childOf<QLineEdit>(dialog, QStringLiteral("fileNameEdit"));
    edit->clear();
    typeText(edit, name);
    // Return accepts the dialog as a user would, so the service's own checks after acceptance
    // still run, such as the replace question.
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

class FileDialogsTest : public QObject {
    Q_OBJECT

private slots:
    // The suffix comes from the first pattern of the first filter. For example, "数据库 (*.mdb);;所有文件
    // (*)" gives "mdb". A pattern with no definite suffix gives an empty one: "*", "*.*" and
    // "book*" all do, as does an empty filter.
    void defaultSuffix_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("one pattern") << QStringLiteral("工作簿 (*.xlsx)") << "xlsx";
        QTest::newRow("first of several patterns") << QStringLiteral("备份文件 (*.bak *.mdb)") << "bak";
        QTest::newRow("first of several filters") << QStringLiteral("数据库 (*.mdb);;所有文件 (*)") << "mdb";
        QTest::newRow("pattern without a caption") << "*.ini"
                                                   << "ini";
        QTest::newRow("any file") << QStringLiteral("所有文件 (*)") << "";
        QTest::newRow("any name with any suffix") << QStringLiteral("所有文件 (*.*)") << "";
        QTest::newRow("a name, not a suffix") << "book*"
                                              << "";
        QTest::newRow("no filter") << ""
                                   << "";
    }

    void defaultSuffix()
    {
        QFETCH(QString, filter);
        QFETCH(QString, suffix);
        QCOMPARE(WidgetFileDialogService::defaultSuffix(filter), suffix);
    }

    void saveAddsTheSuffixOfTheFilter()
    {
        QTemporaryDir folder;
        WidgetFileDialogService dialogs;
        QString title;
        // The handler is registered before the saveFileName call, because that call blocks while
        // the dialog is open. The handler reads the title and types the name from inside the
        // dialog's modal loop.
        onModal<QFileDialog>([&title](QFileDialog* dialog) {
            title = dialog->windowTitle();
            typeName(dialog, QStringLiteral("宿舍名单"));
        });
        const QString chosen = dialogs.saveFileName(QStringLiteral("导出到"), folder.filePath("book1.xlsx"),
                                                    QStringLiteral("工作簿 (*.xlsx);;所有文件 (*)"));
        QCOMPARE(title, QStringLiteral("导出到"));
        // The filter's first pattern gives "xlsx", so the typed "宿舍名单" comes back as "宿舍名单.xlsx"
        // in the folder of the starting path.
        QCOMPARE(chosen, folder.filePath(QStringLiteral("宿舍名单.xlsx")));
    }

    // Each row picks the ReplaceQuestion value passed to saveFileName.
    void saveAsksBeforeReplacingUnlessTold_data()
    {
        QTest::addColumn<bool>("ask");
        QTest::newRow("asks before replacing") << true;
        QTest::newRow("leaves the existing file to the caller") << false;
    }
    void saveAsksBeforeReplacingUnlessTold()
    {
        QFETCH(bool, ask);
        QTemporaryDir folder;
        // An empty file with the name that will be typed turns the save into a replacement.
        QFile existing(folder.filePath("ss.jbk"));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        // Any question about the existing file is answered "yes" and counted.
        int questions = 0;
        // The timer polls every 5 ms because the question opens inside the dialog's modal loop,
        // where the test has no other way to act. Each visible QMessageBox is answered Yes, so the
        // save goes on, and the counter shows how many questions came.
        QTimer watch;
        watch.setInterval(5);
        connect(&watch, &QTimer::timeout, this, [&questions] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                    ++questions;
                    box->button(QMessageBox::Yes)->click();
                }
            }
        });
        watch.start();
        WidgetFileDialogService dialogs;
        onModal<QFileDialog>([](QFileDialog* dialog) { typeName(dialog, QStringLiteral("ss.jbk")); });
        const QString chosen = dialogs.saveFileName(
            QStringLiteral("数据备份"), folder.filePath("new.jbk"), QStringLiteral("*.jbk"),
            ask ? FileDialogService::ReplaceQuestion::Ask : FileDialogService::ReplaceQuestion::DontAsk);
        // In both rows the existing file's path is answered. With Ask it comes after the Yes; with
        // DontAsk it is left to the caller.
        QCOMPARE(chosen, folder.filePath("ss.jbk"));
        QCOMPARE(questions, ask ? 1 : 0);
    }

    // Rejecting stands for the user cancelling, and the answer is an empty string rather than the
    // starting folder.
    void cancelAnswersNothing()
    {
        QTemporaryDir folder;
        WidgetFileDialogService dialogs;
        onModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
        QCOMPARE(dialogs.openFileName(QStringLiteral("恢复"), folder.path(), QStringLiteral("备份文件 (*.bak)")),
                 QString());
    }

    // The file is created first, since it is opened by name and the test expects an existing file
    // to be answered.
    void openAnswersAnExistingFile()
    {
        QTemporaryDir folder;
        QFile backup(folder.filePath("ss.bak"));
        QVERIFY(backup.open(QIODevice::WriteOnly));
        backup.close();
        WidgetFileDialogService dialogs;
        onModal<QFileDialog>([](QFileDialog* dialog) { typeName(dialog, QStringLiteral("ss.bak")); });
        QCOMPARE(dialogs.openFileName(QStringLiteral("恢复"), folder.path(), QStringLiteral("备份文件 (*.bak)")),
                 folder.filePath("ss.bak"));
    }

    // Scripts nest, and the innermost live one answers. Each call takes the next queued answer,
    // and an empty answer or an empty queue reads as cancelled. Every call is recorded with its
    // kind, title, start and filter.
    void scriptedAnswersInTurnAndRecords()
    {
        QCOMPARE(fileDialogs().saveFileName("t", "s", "f"), QString()); // none installed: cancelled
        {
            ScriptedFileDialogs outer;
            outer.answerNext("/a/first.xlsx");
            {
                ScriptedFileDialogs inner;
                inner.answerNext("/b/one.bak");
                // This empty answer stands for a cancel in the queue.
                inner.answerNext("");
                QCOMPARE(fileDialogs().openFileName("恢复", "/b", "备份文件 (*.bak)"), QStringLiteral("/b/one.bak"));
                QCOMPARE(fileDialogs().saveFileName("备份", "ss.bak", "备份文件 (*.bak)"), QString());
                QCOMPARE(fileDialogs().saveFileName("备份", "ss.bak", "备份文件 (*.bak)"), QString()); // queue empty
                // The call made after the queue ran out is recorded as well.
                QCOMPARE(inner.asked().size(), 3);
                QCOMPARE(inner.asked().at(0).kind, ScriptedFileDialogs::Kind::Open);
                QCOMPARE(inner.asked().at(0).start, QStringLiteral("/b"));
                QCOMPARE(inner.asked().at(1).kind, ScriptedFileDialogs::Kind::Save);
                QCOMPARE(inner.asked().at(1).title, QStringLiteral("备份"));
                QCOMPARE(inner.asked().at(1).filter, QStringLiteral("备份文件 (*.bak)"));
            }
            // The outer script answers again once the inner one is gone.
            QCOMPARE(fileDialogs().saveFileName("导出", "book1.xlsx", "工作簿 (*.xlsx)"),
                     QStringLiteral("/a/first.xlsx"));
            // The outer script recorded only the call it answered. The three calls made while the
            // inner script lived are not in its list.
            QCOMPARE(outer.asked().size(), 1);
        }
        // With both scripts out of scope, no script is installed again.
        QCOMPARE(fileDialogs().openFileName("t", "s", "f"), QString());
    }
};

QTEST_MAIN(FileDialogsTest)
#include "tst_filedialogs.moc"
