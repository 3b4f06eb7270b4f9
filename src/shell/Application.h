#pragma once

#include <QApplication>

class Prompts;

// Shows an error that no handler caught in the standard error box, then goes on with the next event.
class CodicartaApplication : public QApplication
{
    Q_OBJECT
public:
    CodicartaApplication(int& argc, char** argv);
    void setPrompts(Prompts* prompts) { prompts_ = prompts; }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    Prompts* prompts_ = nullptr;
};
