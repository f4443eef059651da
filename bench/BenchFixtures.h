#pragma once

// Small stand-ins and baselines that several bench groups share.

#include "support/DocumentOpener.h"

#include <QEvent>
#include <QObject>
#include <QString>
#include <xlsxwriter.h>

// The export opens nothing here: the figures are about writing the file.
class NoProgramOpener : public DocumentOpener {
public:
    bool open(const QString&) override { return true; }
};

// Counts the paints of a grid's cells, so that a figure is known to include one.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A workbook written with libxlsxwriter alone, the export figures' baseline: constant memory,
// one sheet, a bold format for the captions and a date format. The caller closes it.
struct DirectWorkbook {
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* bold = nullptr;
    lxw_format* date = nullptr;
};

inline DirectWorkbook newDirectWorkbook(const QString& path)
{
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    DirectWorkbook book;
    book.workbook = workbook_new_opt(path.toUtf8().constData(), &options);
    book.sheet = workbook_add_worksheet(book.workbook, "Sheet1");
    book.bold = workbook_add_format(book.workbook);
    format_set_bold(book.bold);
    book.date = workbook_add_format(book.workbook);
    format_set_num_format(book.date, "yyyy-mm-dd");
    return book;
}
