/*
 * Provides small window helpers: a one-shot watcher that runs steps on a window's first show,
 * centring a window over another window or over the screen, and a right-aligned caption label. The
 * watcher is a child of its window, so it is destroyed with the window if that goes before it is
 * ever shown.
 */
#include "controls/WindowHelpers.h"

#include "controls/Guarded.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

// Watches its window for the first show, runs the steps, and goes.
class FirstShowWatcher : public QObject {
public:
    FirstShowWatcher(QWidget* window, std::function<void()> steps, FirstShow timing)
        : QObject(window), m_window(window), m_steps(std::move(steps)), m_timing(timing)
    {
        // The filter is installed on the window only, so only the window's own events reach it.
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window || event->type() != QEvent::Show)
            return false;
        // The filter is removed and the watcher scheduled for deletion before the steps run, so a
        // later Show never runs them again.
        m_window->removeEventFilter(this);
        deleteLater();
        if (m_timing == FirstShow::AfterPaint)
            QTimer::singleShot(0, m_window, [steps = std::move(m_steps)] { runGuarded(steps); });
        else
            runGuarded(m_steps); // the window is visible already; its own show handling follows
        // Returning false lets the Show event continue to the window itself.
        return false;
    }

private:
    QWidget* m_window;
    std::function<void()> m_steps;
    FirstShow m_timing;
};

} // namespace

void runOnFirstShow(QWidget* window, std::function<void()> steps, FirstShow timing)
{
    new FirstShowWatcher(window, std::move(steps), timing);
}

void centreOver(QWidget* window, const QWidget* over)
{
    if (!window)
        return;
    // WA_Resized stays unset while no explicit size has been given, so such a window takes
    // adjustSize first and is centred by its real size.
    if (!window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    QRect area;
    if (over)
        area = over->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // With neither a window to centre over nor a primary screen, area stays invalid and the window
    // is not moved.
    if (area.isValid())
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

QLabel* captionLabel(const QString& text, QWidget* parent, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Using the label's mnemonic then moves the focus to the buddy.
    if (buddy)
        label->setBuddy(buddy);
    return label;
}
