/*
 * A help window that is not modal: three text buttons above a QTextBrowser that loads the manual's
 * HTML files from a folder. showPage sets the browser's source. The browser's history signals
 * enable the back and forward buttons, and its sourceChanged signal retitles the window from the
 * loaded page.
 */
#include "app/HelpWindow.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Makes a flat, text-only tool button owned by the given parent.
QToolButton* navigationButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    return button;
}

} // namespace

HelpWindow::HelpWindow(const QString& manualFolder, QWidget* parent) : QDialog(parent), m_folder(manualFolder)
{
    setObjectName(QStringLiteral("HelpWindow"));
    // A window of its own with the usual title buttons, over the window it was opened from.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    // Closing the window deletes it, so a caller must not use a plain pointer to it after it
    // closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("帮助"));

    auto* indexButton = navigationButton(QStringLiteral("indexButton"), QStringLiteral("目录"), this);
    backButton = navigationButton(QStringLiteral("backButton"), QStringLiteral("后退"), this);
    forwardButton = navigationButton(QStringLiteral("forwardButton"), QStringLiteral("前进"), this);
    pageBrowser = new QTextBrowser(this);
    pageBrowser->setObjectName(QStringLiteral("pageBrowser"));
    // Links between pages open inside the browser. With external links turned on, Qt hands links
    // to outside targets to the system's handler instead.
    pageBrowser->setOpenLinks(true);
    pageBrowser->setOpenExternalLinks(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(indexButton);
    buttons->addWidget(backButton);
    buttons->addWidget(forwardButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(buttons);
    layout->addWidget(pageBrowser);
    // The preferred 880 by 640 is capped at nine tenths of the primary screen's free area on each
    // axis. Example: a free area of 800 by 600 gives 720 by 540, while a large screen leaves 880
    // by 640.
    QSize size(880, 640);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    resize(size);

    // Both buttons start disabled because the history is empty. The browser's backwardAvailable
    // and forwardAvailable signals switch them on from then on.
    backButton->setEnabled(false);
    forwardButton->setEnabled(false);
    connect(indexButton, &QToolButton::clicked, this, [this] { showPage(QStringLiteral("index")); });
    connect(backButton, &QToolButton::clicked, pageBrowser, &QTextBrowser::backward);
    connect(forwardButton, &QToolButton::clicked, pageBrowser, &QTextBrowser::forward);
    connect(pageBrowser, &QTextBrowser::backwardAvailable, backButton, &QToolButton::setEnabled);
    connect(pageBrowser, &QTextBrowser::forwardAvailable, forwardButton, &QToolButton::setEnabled);
    // Fires after every page change, including back and forward, so the title always matches the
    // shown page.
    connect(pageBrowser, &QTextBrowser::sourceChanged, this, [this] { showTitle(); });
}

void HelpWindow::showPage(const QString& page)
{
    // A plain concatenation, so the folder must end with "/". Example: "beds" becomes
    // <folder>beds.html.
    pageBrowser->setSource(QUrl::fromLocalFile(m_folder + page + QStringLiteral(".html")));
}

void HelpWindow::showTitle()
{
    QString title = pageBrowser->documentTitle();
    // The pages' titles end with the manual's name, which the window's title need not repeat.
    title = title.section(QStringLiteral(" - "), 0, 0);
    // A page without a title leaves just "帮助".
    setWindowTitle(title.isEmpty() ? QStringLiteral("帮助") : QStringLiteral("帮助：") + title);
}
