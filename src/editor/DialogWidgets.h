#pragma once

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

#include <type_traits>

// Small builders for the controls of the find and replace dialogs: each control carries its name.
namespace dialogwidgets {

template <class Widget> Widget* make(QWidget* parent, const char* name, const QString& caption = QString())
{
    auto* widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    if constexpr (std::is_same_v<Widget, QGroupBox>)
        widget->setTitle(caption);
    else if constexpr (!std::is_same_v<Widget, QLineEdit> && requires { widget->setText(caption); })
        widget->setText(caption);
    return widget;
}

// A titled group with the given controls one below the other (or side by side).
inline QGroupBox* group(QWidget* parent, const char* name, const QString& title, const QList<QWidget*>& members,
                        Qt::Orientation orientation = Qt::Vertical)
{
    auto* box = make<QGroupBox>(parent, name, title);
    QBoxLayout* layout = orientation == Qt::Vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(box))
                                                     : static_cast<QBoxLayout*>(new QHBoxLayout(box));
    for (QWidget* member : members) {
        member->setParent(box);
        layout->addWidget(member);
    }
    layout->addStretch();
    return box;
}

// The platform's gap between two push buttons side by side (a style sheet may leave the style without one).
inline int buttonSpacing(const QWidget& dialog)
{
    const int spacing = dialog.style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal);
    return spacing > 0 ? spacing : 6;
}

// A row of buttons at the right, the platform's gap between them.
inline QHBoxLayout* buttonRow(const QWidget& dialog, const QList<QWidget*>& buttons)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(buttonSpacing(dialog));
    row->addStretch();
    for (QWidget* button : buttons)
        row->addWidget(button);
    return row;
}

// The title bar of a dialog: a title and a close button, nothing else.
inline void dialogFrame(QWidget& dialog, const char* name, const QString& title)
{
    dialog.setObjectName(QString::fromLatin1(name));
    dialog.setWindowTitle(title);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

} // namespace dialogwidgets
