// The start-up bench's baselines: a Qt Widgets program that shows an empty dialog, or with
// --chinese a dialog with a caption and a button in Noto Sans CJK (what any window with Chinese
// text costs besides), prints "dialog shown" once it has first painted, and ends.
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

namespace {

class FirstPaintProbe : public QObject {
public:
    explicit FirstPaintProbe(QDialog& dialog) : m_dialog(dialog) { dialog.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &m_dialog || event->type() != QEvent::Paint)
            return false;
        m_dialog.removeEventFilter(this);
        QTimer::singleShot(0, &m_dialog, [] {
            std::fputs("dialog shown\n", stdout);
            std::fflush(stdout);
            QCoreApplication::quit();
        });
        return false;
    }

private:
    QDialog& m_dialog;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QDialog dialog;
    if (app.arguments().contains(QStringLiteral("--chinese"))) {
        const QString family = QStringLiteral("Noto Sans CJK SC");
        if (QFontDatabase::families().contains(family))
            app.setFont(QFont(family, 9));
        (new QLabel(QStringLiteral("操作员："), &dialog))->setGeometry(10, 14, 56, 22);
        (new QPushButton(QStringLiteral("确定"), &dialog))->setGeometry(70, 114, 70, 25);
        dialog.resize(315, 147);
    }
    FirstPaintProbe probe(dialog);
    dialog.show();
    return app.exec();
}
