#include "app/HelpWindow.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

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
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("帮助"));

    auto* index = navigationButton(QStringLiteral("btnIndex"), QStringLiteral("目录"), this);
    m_back = navigationButton(QStringLiteral("btnBack"), QStringLiteral("后退"), this);
    m_forward = navigationButton(QStringLiteral("btnForward"), QStringLiteral("前进"), this);
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("browser"));
    m_browser->setOpenLinks(true);
    m_browser->setOpenExternalLinks(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(index);
    buttons->addWidget(m_back);
    buttons->addWidget(m_forward);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(buttons);
    layout->addWidget(m_browser);
    QSize size(880, 640);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    resize(size);

    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    connect(index, &QToolButton::clicked, this, [this] { showPage(QStringLiteral("index")); });
    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] { showTitle(); });
}

void HelpWindow::showPage(const QString& page)
{
    m_browser->setSource(QUrl::fromLocalFile(m_folder + page + QStringLiteral(".html")));
}

void HelpWindow::showTitle()
{
    QString title = m_browser->documentTitle();
    // The pages' titles end with the manual's name, which the window's title need not repeat.
    title = title.section(QStringLiteral(" - "), 0, 0);
    setWindowTitle(title.isEmpty() ? QStringLiteral("帮助") : QStringLiteral("帮助：") + title);
}
