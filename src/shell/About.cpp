/*
 * Builds the about box in its constructor: the controls are children of the dialog, get object
 * names and are placed in a two-column grid. The OK button accepts the dialog.
 */
#include "shell/About.h"

#include "shell/SvgIcon.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About..."));
    // CustomizeWindowHint turns off the default title bar hints, so just the title and the close
    // button named here are asked for.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("Image1"));
    logo->setPixmap(svgIcon(QStringLiteral(":/icons/logo.svg")).pixmap(QSize(96, 96)));
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    icon->setPixmap(svgIcon(QStringLiteral(":/icons/default.svg")).pixmap(QSize(32, 32)));
    auto* name = new QLabel(QStringLiteral("Codicarta"), this);
    name->setObjectName(QStringLiteral("ProductName"));
    QFont big = name->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    name->setFont(big);
    auto* version = new QLabel(QStringLiteral("Version:3.62"), this);
    version->setObjectName(QStringLiteral("Version"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setHorizontalSpacing(18);
    // The logo spans rows 0 to 2 of the left column, beside the title and version; the OK button
    // sits below, in row 3.
    layout->addWidget(logo, 0, 0, 3, 1, Qt::AlignTop);
    auto* title = new QHBoxLayout;
    title->addWidget(icon);
    title->addWidget(name);
    title->addStretch();
    layout->addLayout(title, 0, 1);
    layout->addWidget(version, 1, 1);
    layout->addWidget(ok, 3, 1, Qt::AlignRight);
    // Keeps the dialog at its size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
