#pragma once

#include <QDialog>

// The about box: logo, program icon, name and version, and an OK button.
class TAboutForm : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutForm(QWidget* parent = nullptr);
};
