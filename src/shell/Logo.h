#pragma once

#include <QWidget>

class QTimer;

// The splash window: a borderless picture on top of everything, closed by its timer after a second.
class TLogoForm : public QWidget
{
    Q_OBJECT
public:
    explicit TLogoForm(QWidget* parent = nullptr);
    QTimer* timer() const { return Timer1_; }

private:
    void Timer1Timer();
    QTimer* Timer1_;
};
