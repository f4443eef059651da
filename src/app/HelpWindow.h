#pragma once

#include <QDialog>

class QTextBrowser;
class QToolButton;
class QUrl;

// The help window: the user manual's HTML pages in a browser of the program, with back,
// forward and the index. It is no modal window: it stays open beside the window it was opened
// over (and goes with it), so the operator can read and work at once.
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    // `manualFolder` holds the pages (ends with "/").
    HelpWindow(const QString& manualFolder, QWidget* parent);

    // Shows the page ("beds" for beds.html).
    void showPage(const QString& page);
    QTextBrowser* browser() const { return pageBrowser; }

private:
    void showTitle();

    QString m_folder;
    QTextBrowser* pageBrowser;
    QToolButton* backButton;
    QToolButton* forwardButton;
};
