#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>
#include <functional>

// A modal dialog opened with exec() blocks the test until it closes, so its steps are queued
// before it opens: the step runs on the first visible top-level widget of type T. The watch
// belongs to the application, so it is freed even when the dialog never comes and the test
// ends before the watch gives up.
template <class T> void onModal(std::function<void(T*)> step, int timeoutMs = 10000)
{
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(5);
    const QDeadlineTimer deadline(timeoutMs);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step, deadline] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<T*>(widget); found && found->isVisible()) {
                timer->stop();
                timer->deleteLater();
                step(found);
                return;
            }
        }
        if (deadline.hasExpired()) {
            timer->stop();
            timer->deleteLater();
            qWarning("onModal: the expected window did not appear");
        }
    });
    timer->start();
}
