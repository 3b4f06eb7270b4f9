#pragma once

#include <QGroupBox>
#include <QLineEdit>
#include <QList>
#include <QString>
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

// A titled group with the given controls one below the other.
inline QGroupBox* group(QWidget* parent, const char* name, const QString& title, const QList<QWidget*>& members)
{
    auto* box = make<QGroupBox>(parent, name, title);
    auto* layout = new QVBoxLayout(box);
    for (QWidget* member : members) {
        member->setParent(box);
        layout->addWidget(member);
    }
    layout->addStretch();
    return box;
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
