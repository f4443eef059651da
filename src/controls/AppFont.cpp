/*
 * Picks the program's font: the first installed family from a fixed list of faces that cover
 * Chinese, at 9 points. If none is installed, it uses the application's current font set to 9
 * points. applyProgramFont installs the result as the application's default font.
 */
#include "controls/AppFont.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

QFont programFont()
{
    // Built once. The list's order is the order of preference, and the first installed family
    // wins.
    static const QStringList preferred = {QStringLiteral("宋体"),
                                          QStringLiteral("SimSun"),
                                          QStringLiteral("NSimSun"),
                                          QStringLiteral("Noto Sans CJK SC"),
                                          QStringLiteral("Noto Serif CJK SC"),
                                          QStringLiteral("WenQuanYi Micro Hei"),
                                          QStringLiteral("Droid Sans Fallback")};
    const QStringList families = QFontDatabase::families();
    for (const QString& family : preferred) {
        // Matched without regard to case against the families QFontDatabase reports.
        if (families.contains(family, Qt::CaseInsensitive)) {
            QFont font(family, 9);
            return font;
        }
    }
    QFont font = QApplication::font();
    font.setPointSize(9);
    return font;
}

void applyProgramFont(QApplication& app)
{
    app.setFont(programFont());
}
