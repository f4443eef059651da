#pragma once

#include <QString>
#include <QStringList>

class Dataset;

// Checks of typed values; each shows its message (title "提示信息") when it fails.
// The value, blanks removed, is not empty; otherwise label + "不能为空！".
bool checkNotEmpty(const QString& value, const QString& label);
// checkNotEmpty on each pair in turn, stopping at the first failure (one message at most).
bool checkAllNotEmpty(const QStringList& values, const QStringList& labels);
// A decimal number (sign, point and exponent allowed; empty counts as 0); otherwise
// "输入不正确，请输入数值型！".
bool checkNumeric(const QString& text);
// The number checkNumeric accepts, 0 for an empty text.
double numericValue(const QString& text);
// Whether checkNumeric accepts the text, without a message; the number goes to `value`.
bool parseNumeric(const QString& text, double* value);

// Query object steps shared by the windows.
void reopenQuery(Dataset& query);
void postQuery(Dataset& query);
void postAndReopen(Dataset& query);

// Date parts as eight digits or padded parts: kind 0 a year, 1 a month or day.
QString padDateParts(int partKind, const QString& text, bool wholeDate);
