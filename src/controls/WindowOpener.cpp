#include "controls/WindowOpener.h"

#include "controls/WindowHelpers.h"

void WindowOpener::centre(QWidget* form) const
{
    centreOver(form, m_mainWindow);
}

int WindowOpener::showWindow(std::unique_ptr<QDialog> form, const QString& caption)
{
    if (!form)
        return QDialog::Rejected;
    // The opener owns the window: it is freed here, never by closing.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    if (!caption.isEmpty())
        form->setWindowTitle(caption);
    centre(form.get());
    return form->exec();
}
