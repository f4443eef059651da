#include "controls/ControlRoutines.h"

#include "controls/BitButton.h"
#include "controls/DataGrid.h"
#include "controls/Tagged.h"
#include "controls/TaggedGroupBox.h"
#include "data/dataset/Dataset.h"
#include "support/MessageService.h"
#include "support/SharedValues.h"

#include <QMenu>

namespace {

// A button, a grid or a tagged group box: one walk up the class chain instead of one cast for
// each kind, as every widget of a window is asked at each switch.
bool isSwitchedKind(const QObject* object)
{
    for (const QMetaObject* kind = object->metaObject(); kind; kind = kind->superClass())
        if (kind == &BitButton::staticMetaObject || kind == &DataGrid::staticMetaObject ||
            kind == &TaggedGroupBox::staticMetaObject)
            return true;
    return false;
}

void toggleUnder(const QObject* parent, bool byFunctionCode, int code)
{
    const QObjectList children = parent->children(); // shared, not copied
    for (QObject* child : children) {
        if (!child->isWidgetType())
            continue;
        auto* widget = static_cast<QWidget*>(child);
        // A window the window owns (a dialog, a menu, a calendar or list that pops up) has
        // controls of its own: they are not switched, nor walked through.
        if (widget->isWindow())
            continue;
        const bool switched = isSwitchedKind(widget);
        if (switched && (!byFunctionCode || tagOf(widget) == code)) {
            auto* box = qobject_cast<TaggedGroupBox*>(widget);
            if (box && box->staysReadable()) {
                box->setSwitchedOn(!box->isSwitchedOn()); // read-only while off, not greyed
            } else {
                // The widget's own flag, not isEnabled(): a control inside a disabled box is still
                // switched, and comes back right when the box is enabled again.
                widget->setEnabled(widget->testAttribute(Qt::WA_ForceDisabled));
            }
        }
        // Of the switched kinds only a group box holds controls; a grid's or a button's children
        // are its own parts.
        if (!switched || qobject_cast<const TaggedGroupBox*>(widget))
            toggleUnder(widget, byFunctionCode, code);
    }
}

} // namespace

void toggleControls(QWidget* window, bool byFunctionCode)
{
    if (!window)
        return;
    toggleUnder(window, byFunctionCode, toInt(Shared().currentFunctionCode));
}

void setPopupMenuEnabled(QMenu* menu, bool enabled)
{
    if (!menu)
        return;
    const QList<QAction*> actions = menu->actions();
    for (QAction* action : actions)
        action->setEnabled(enabled);
}

void confirmDelete(Dataset& query, const QString& noun)
{
    if (!askYesNo(QStringLiteral("是否要删除该") + noun))
        return;
    if (!query.isEmpty())
        query.deleteRecord();
}
