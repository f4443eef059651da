#pragma once

#include <functional>

class QPrinter;
class QWidget;

// Printing a page of the overview. Choosing the printer goes through one seam: the program asks
// with the print dialog, a test answers in its place (a PDF file, or a refusal).
namespace OverviewPrinting {

using Chooser = std::function<bool(QPrinter& printer, QWidget* parent)>;

// Replaces the print dialog; an empty chooser brings the dialog back.
void setChooser(Chooser chooser);
// Lets the user (or the test) set the printer up; false when cancelled.
bool choosePrinter(QPrinter& printer, QWidget* parent);
// Draws the widget on one page, scaled to fit and centred at the top; false when the printer
// could not start.
bool printWidget(QPrinter& printer, QWidget* page);

} // namespace OverviewPrinting
