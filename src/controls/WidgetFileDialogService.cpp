/*
 * Implements the file dialog service with one modal QFileDialog built on the stack for each call.
 * Each call returns the first selected path, or an empty string when the dialog is cancelled.
 * saveFileName also derives a default suffix from the filter, so a name typed without a suffix
 * gets one.
 */
#include "controls/WidgetFileDialogService.h"

#include <QApplication>
#include <QFileDialog>
#include <QRegularExpression>

namespace {

QString ask(QFileDialog& dialog)
{
    // value(0) yields an empty string rather than failing if an accepted dialog reports no file.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

} // namespace

QString WidgetFileDialogService::defaultSuffix(const QString& filter)
{
    // The patterns of the first filter are inside its parentheses, or the whole text without them.
    const QString first = filter.section(QStringLiteral(";;"), 0, 0);
    // Static, so the expression is compiled once and reused across calls.
    static const QRegularExpression inParentheses(QStringLiteral("\\(([^)]*)\\)"));
    const QRegularExpressionMatch match = inParentheses.match(first);
    // A filter without parentheses, such as "*.csv", is taken as its own pattern list.
    const QString patterns = match.hasMatch() ? match.captured(1) : first;
    // simplified() collapses runs of spaces so that section() picks the first real pattern:
    // "*.xlsx *.xls" gives "*.xlsx".
    const QString pattern = patterns.simplified().section(QLatin1Char(' '), 0, 0);
    // Only "*." followed by a suffix with no wildcard, dot or bracket matches, so "*.tar.gz" and
    // "*.x?s" give no suffix.
    static const QRegularExpression singleSuffix(QStringLiteral("^\\*\\.([^*?.\\[\\]]+)$"));
    const QRegularExpressionMatch suffix = singleSuffix.match(pattern);
    return suffix.hasMatch() ? suffix.captured(1) : QString();
}

QString WidgetFileDialogService::saveFileName(const QString& title, const QString& suggested, const QString& filter,
                                              ReplaceQuestion replace)
{
    QFileDialog dialog(QApplication::activeWindow(), title, suggested, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, replace == ReplaceQuestion::DontAsk);
    dialog.setDefaultSuffix(defaultSuffix(filter));
    // selectFile puts the suggested name in the name field; an empty suggestion leaves the
    // dialog's own default.
    if (!suggested.isEmpty())
        dialog.selectFile(suggested);
    return ask(dialog);
}

QString WidgetFileDialogService::openFileName(const QString& title, const QString& folder, const QString& filter)
{
    QFileDialog dialog(QApplication::activeWindow(), title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return ask(dialog);
}

QString WidgetFileDialogService::folderName(const QString& title, const QString& folder)
{
    QFileDialog dialog(QApplication::activeWindow(), title, folder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    // ShowDirsOnly hides files, so only folders can be picked.
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return ask(dialog);
}
