/*
 * Supplies the paper preview service: a print preview dialog held as the default by
 * DefaultService, which setPaperPreview can replace. saveJobAsPdf asks for a path and writes the
 * job's papers to PDF.
 */
#include "papers/PaperPreview.h"

#include "papers/PaperRenderer.h"
#include "support/DefaultService.h"
#include "support/FileDialogService.h"
#include "support/MessageService.h"

#include <QAction>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

namespace Papers {

namespace {

class PrintPreview : public PaperPreview {
public:
    void show(QWidget* parent, const PaperJob& job) override
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(job.title);
        // The page orientation is set from the papers before the dialog first paints.
        setUpPage(printer, orientationOf(job.papers));
        QPrintPreviewDialog dialog(&printer, parent);
        dialog.setObjectName(QStringLiteral("PaperPreviewDialog"));
        dialog.setWindowTitle(job.title);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [&job](QPrinter* device) { paintPapers(*device, job.papers); });
        // The PDF button is added only when the dialog's toolbar is found.
        if (auto* toolbar = dialog.findChild<QToolBar*>()) {
            toolbar->addSeparator();
            QAction* save = toolbar->addAction(QStringLiteral("保存为 PDF"));
            save->setObjectName(QStringLiteral("savePdfAction"));
            QObject::connect(save, &QAction::triggered, &dialog, [&job] { saveJobAsPdf(job); });
        }
        dialog.resize(900, 1000);
        dialog.exec();
    }
};

using Holder = DefaultService<PaperPreview, PrintPreview>;

} // namespace

PaperPreview& paperPreview()
{
    return Holder::get();
}

void setPaperPreview(PaperPreview* preview)
{
    Holder::set(preview);
}

bool saveJobAsPdf(const PaperJob& job)
{
    const QString path =
        fileDialogs().saveFileName(QStringLiteral("保存为 PDF"), job.fileName, QStringLiteral("PDF 文件 (*.pdf)"));
    // An empty path means the user cancelled: no message is shown.
    if (path.isEmpty())
        return false;
    QString error;
    // When writing fails, writePdf's error text is shown to the user and false is returned.
    if (!writePdf(path, job.papers, &error)) {
        showInfo(error);
        return false;
    }
    return true;
}

} // namespace Papers
