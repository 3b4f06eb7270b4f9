/*
 * Shows a fixed-size picture in the middle of the primary screen and closes itself through a
 * single-shot timer.
 */
#include "shell/Logo.h"

#include "shell/SvgIcon.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

TLogoForm::TLogoForm(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("LogoForm"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/default.svg")));
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(svgIcon(QStringLiteral(":/icons/splash.svg")).pixmap(QSize(400, 300)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture);
    setFixedSize(400, 300);
    // On an available area of 1920x1080 at the origin the centres are (959, 539) and (199, 149),
    // which puts the window at (760, 390).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    Timer1_ = new QTimer(this);
    Timer1_->setObjectName(QStringLiteral("Timer1"));
    Timer1_->setSingleShot(true);
    Timer1_->setInterval(1000);
    connect(Timer1_, &QTimer::timeout, this, &TLogoForm::Timer1Timer);
    // The time runs from construction, not from the moment the window is shown.
    Timer1_->start();
}

void TLogoForm::Timer1Timer()
{
    Timer1_->stop();
    close();
}
