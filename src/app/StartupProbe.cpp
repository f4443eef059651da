/*
 * Attaches a probe, owned by the dialog, only when the probe variable is set; the probe watches
 * the dialog's paint events.
 */
#include "app/StartupProbe.h"

#include "app/LoginDialog.h"

#include <QEvent>
#include <QTimer>
#include <cstdio>

namespace {

// Waits for the dialog's first paint; once that is done, reports and cancels the login.
class FirstPaintProbe : public QObject {
public:
    explicit FirstPaintProbe(LoginDialog& form) : QObject(&form), m_form(form) { form.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &m_form || event->type() != QEvent::Paint)
            return false;
        // Removed at once, so later paints neither report nor cancel again.
        m_form.removeEventFilter(this);
        // Deferred so the paint completes first; because it is bound to the form, it is dropped if
        // the form is gone.
        QTimer::singleShot(0, &m_form, [form = &m_form] {
            std::fputs("login dialog shown\n", stdout);
            std::fflush(stdout);
            form->cancel();
        });
        return false;
    }

private:
    LoginDialog& m_form;
};

} // namespace

void probeLoginShown(LoginDialog& form)
{
    if (qEnvironmentVariableIsSet("QITANG_STARTUP_PROBE"))
        new FirstPaintProbe(form);
}
