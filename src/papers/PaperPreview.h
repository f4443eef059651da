#pragma once

#include "papers/Paper.h"

#include <QList>
#include <QString>

class QWidget;

namespace Papers {

// Papers waiting to be shown: the window title of the preview, the file name offered when
// saving as PDF, and the pages.
struct PaperJob {
    QString title;
    QString fileName;
    QList<Paper> papers;
};

// Shows papers for printing or saving. The one in use is Qt's print preview (modal) with a
// "保存为 PDF" button; tests install one that records the papers instead.
class PaperPreview {
public:
    virtual ~PaperPreview() = default;
    virtual void show(QWidget* parent, const PaperJob& job) = 0;
};

PaperPreview& paperPreview();
// Installs a preview; nullptr brings back Qt's print preview.
void setPaperPreview(PaperPreview* preview);

// Saves the job as a PDF file where the user chooses (through the file dialog service); a
// failure is reported in a message. True when a file was written.
bool saveJobAsPdf(const PaperJob& job);

} // namespace Papers
