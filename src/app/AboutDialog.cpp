/*
 * Builds the fixed-size about window, with a picture on the left and, on the right, the title, two
 * version texts side by side and a one-line description, plus a right-aligned OK button that
 * accepts the dialog. Each widget is created with the dialog as parent, so it is deleted with the
 * dialog. The layouts nest as a vertical outer box, a horizontal top row, and a vertical text
 * column inside that row.
 */
#include "app/AboutDialog.h"

#include "app/ProgramVersion.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSvgWidget>
#include <QVBoxLayout>

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutDialog"));
    setWindowTitle(QStringLiteral("关于..."));
    // Only a title and a close button, with no minimise, maximise or resize. The fixed-size hint
    // asks Windows for a frame that cannot be dragged to a new size.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* picture = new QSvgWidget(QStringLiteral(":/pictures/about.svg"), this);
    picture->setObjectName(QStringLiteral("picture"));
    // A fixed size keeps the layout from stretching or squeezing the SVG, whatever the text column
    // needs.
    picture->setFixedSize(96, 96);
    auto* titleLabel = new QLabel(QStringLiteral("栖棠居务"), this);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    // Copies the label's inherited font so that only the size and weight change and the family
    // stays the program's.
    QFont big = titleLabel->font();
    big.setPointSize(18);
    big.setBold(true);
    titleLabel->setFont(big);
    titleLabel->setStyleSheet(QStringLiteral("color: #2b4c6f;"));
    auto* versionLabel = new QLabel(QStringLiteral("Version 2010.8"), this);
    versionLabel->setObjectName(QStringLiteral("versionLabel"));
    // The release this program is, beside the historic text above.
    auto* releaseLabel = new QLabel(QStringLiteral("版本 ") + QStringLiteral(QITANG_VERSION), this);
    releaseLabel->setObjectName(QStringLiteral("releaseLabel"));
    // Makes the release text selectable with the mouse, so it can be copied.
    releaseLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* versions = new QHBoxLayout;
    versions->addWidget(versionLabel);
    versions->addSpacing(12);
    versions->addWidget(releaseLabel);
    versions->addStretch();
    auto* descriptionLabel = new QLabel(QStringLiteral("宿舍床位、住户入住与退房管理"), this);
    descriptionLabel->setObjectName(QStringLiteral("descriptionLabel"));
    auto* okButton = new QPushButton(QStringLiteral("确定"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    // As the default button it is pressed by Enter. The close button rejects the dialog through
    // QDialog's own handling.
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* texts = new QVBoxLayout;
    texts->addWidget(titleLabel);
    texts->addLayout(versions);
    texts->addWidget(descriptionLabel);
    texts->addStretch();
    auto* top = new QHBoxLayout;
    // AlignTop keeps the picture at the top of the row when the text column is taller than 96
    // pixels.
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(texts);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 12);
    layout->addLayout(top);
    layout->addWidget(okButton, 0, Qt::AlignRight);
    // Set after the layout is built: the window never resizes, so everything must fit in 360 by
    // 180 pixels minus the margins.
    setFixedSize(360, 180);
}
