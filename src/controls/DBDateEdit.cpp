/*
 * Builds a date field from a read-only line edit, an arrow button and a calendar in a pop-up
 * window, all owned by this widget. A refresh from the link shows the field as yyyy-MM-dd.
 * editableChanged opens the edit and enables the button. flush parses the trimmed text and writes
 * it as that day at midnight. A day picked in the calendar is written at once. Typed text is
 * written on Return, on leaving the edit (seen through an event filter), and when the link asks
 * before posting. Alt+Down opens the calendar, the same as the button.
 */
#include "controls/DBDateEdit.h"

#include "data/dataset/Field.h"
#include "data/engine/ValueConversion.h"

#include <QCalendarWidget>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

DBDateEdit::DBDateEdit(QWidget* parent)
    : QWidget(parent), DataControl(this), m_edit(new QLineEdit(this)), m_button(new QToolButton(this)),
      m_popup(new QWidget(this, Qt::Popup)), m_calendar(new QCalendarWidget(m_popup))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_edit);
    layout->addWidget(m_button);
    m_edit->setReadOnly(true);
    m_edit->installEventFilter(this);
    // Focus given to this widget goes to the line edit, so the filter on m_edit sees every
    // focus-out.
    setFocusProxy(m_edit);
    setFocusPolicy(m_edit->focusPolicy());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_button->setArrowType(Qt::DownArrow);
    // The button never takes the focus, so clicking it does not make the edit lose focus and
    // flush. It stays disabled until editableChanged enables it.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setEnabled(false);
    m_button->setObjectName(QStringLiteral("calendarButton"));

    auto* popupLayout = new QVBoxLayout(m_popup);
    popupLayout->setContentsMargins(0, 0, 0, 0);
    popupLayout->addWidget(m_calendar);
    m_calendar->setGridVisible(true);

    connect(m_button, &QToolButton::clicked, this, &DBDateEdit::showCalendar);
    connect(m_calendar, &QCalendarWidget::clicked, this, &DBDateEdit::pick);
    connect(m_calendar, &QCalendarWidget::activated, this, &DBDateEdit::pick);
    connect(&m_link, &FieldLink::refreshNeeded, this, &DBDateEdit::showValue);
    connect(&m_link, &FieldLink::editableChanged, this, [this](bool editable) {
        m_edit->setReadOnly(!editable);
        m_button->setEnabled(editable);
    });
    connect(&m_link, &FieldLink::flushNeeded, this, [this] { flush(true); });
    connect(m_edit, &QLineEdit::textChanged, &m_link, &FieldLink::noteChange);
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { flush(false); });
}

DBDateEdit::DBDateEdit(DataSource* source, const QString& fieldName, QWidget* parent) : DBDateEdit(parent)
{
    bind(source, fieldName);
}

QString DBDateEdit::text() const
{
    return m_edit->text();
}

void DBDateEdit::setText(const QString& text)
{
    m_edit->setText(text);
}

QDate DBDateEdit::date() const
{
    // Text that parseDateTime cannot read gives an invalid date-time, so date() is null in that
    // case.
    return ValueConversion::parseDateTime(m_edit->text()).date();
}

void DBDateEdit::setDate(const QDate& date)
{
    m_edit->setText(date.isValid() ? date.toString(kDateFormat) : QString());
}

void DBDateEdit::showValue()
{
    const QVariant value = m_link.value();
    QString shown;
    if (!value.isNull()) {
        // A date-time value is used as it is; any other type is parsed from its text.
        const QDateTime moment = value.typeId() == QMetaType::QDateTime
                                     ? value.toDateTime()
                                     : ValueConversion::parseDateTime(ValueConversion::toText(value));
        // A value that cannot be read as a date is shown as its raw text, so a bad stored value
        // stays visible rather than blank.
        shown = moment.isValid() ? moment.date().toString(kDateFormat) : ValueConversion::toText(value);
    }
    m_link.show([&] { m_edit->setText(shown); });
}

bool DBDateEdit::flush(bool duringPost)
{
    const QString typed = m_edit->text().trimmed();
    return m_link.writePending(
        [&typed](Field& field) {
            // When fromText gives a null result, the field is set to null, which clears the date.
            const QVariant parsed = ValueConversion::fromText(FieldType::DateTime, typed, field.name());
            // Only the day counts: the time of a typed date-time is dropped.
            field.setValue(parsed.isNull() ? QVariant() : QVariant(QDateTime(parsed.toDateTime().date(), QTime(0, 0))));
        },
        duringPost);
}

void DBDateEdit::showCalendar()
{
    if (!m_link.editable())
        return;
    const QDate shown = date();
    m_calendar->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
    m_popup->adjustSize();
    // The pop-up opens below the edit. If it would pass the bottom of the screen's available area,
    // it opens above the edit instead.
    QPoint below = mapToGlobal(QPoint(0, height()));
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        if (below.y() + m_popup->height() > area.bottom())
            below.setY(mapToGlobal(QPoint(0, 0)).y() - m_popup->height());
        // x is clamped so the pop-up's right edge stays on screen. std::max keeps the range valid
        // when the pop-up is wider than the area. For example, an area from 0 to 799 with a
        // 900-wide pop-up gives clamp(x, 0, 0) = 0.
        below.setX(std::clamp(below.x(), area.left(), std::max(area.left(), area.right() - m_popup->width())));
    }
    m_popup->move(below);
    m_popup->show();
    // The pop-up is already visible here, so the edit's focus-out when the calendar takes focus is
    // not treated as leaving the control.
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void DBDateEdit::pick(const QDate& date)
{
    // The pop-up is hidden first, so the calendar closes even if the link stopped being editable
    // while it was open.
    m_popup->hide();
    if (!m_link.editable())
        return;
    setDate(date);
    flush(false);
    // Focus returns to the edit with PopupFocusReason, which the filter does not treat as leaving.
    m_edit->setFocus(Qt::PopupFocusReason);
}

bool DBDateEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus that went to a pop-up, to another window, or to the open calendar is not leaving
        // the control: nothing is written and exited is not emitted.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !m_popup->isVisible()) {
            flush(false);
            emit exited();
        }
    } else if (watched == m_edit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Alt+Down opens the calendar. The key is consumed so the line edit does not handle it
        // too.
        if ((key->modifiers() & Qt::AltModifier) && key->key() == Qt::Key_Down) {
            showCalendar();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
