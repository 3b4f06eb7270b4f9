#pragma once

#include "language/IniFile.h"
#include "language/Mldesignutil.h"
#include "language/QtPropertyAccess.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWidget>

namespace languagechecks {

// Names that stay as they are in every language: the product's, the skins' and the syntaxes'.
inline const QStringList keptAsTheyAre = {
    QStringLiteral("Codicarta"), QStringLiteral("MacOS"),     QStringLiteral("WinXP"),  QStringLiteral("DeepBlue"),
    QStringLiteral("Protein"),   QStringLiteral("BlueGlass"), QStringLiteral("C/C++"),  QStringLiteral("Basic"),
    QStringLiteral("C#"),        QStringLiteral("Java"),      QStringLiteral("Pascal"), QStringLiteral("ASP"),
    QStringLiteral("PHP"),       QStringLiteral("JSP"),       QStringLiteral("HTML"),   QStringLiteral("XML"),
    QStringLiteral("SQL"),       QStringLiteral("ASM"),       QStringLiteral("Python"), QStringLiteral("Cobol"),
    QStringLiteral("CSS"),       QStringLiteral("Text")};

inline QStringList keysOf(const QList<IniFile::Entry>& entries)
{
    QStringList keys;
    for (const IniFile::Entry& entry : entries)
        keys << entry.key;
    return keys;
}

// Checks the shipped files <stem>Eng.lng and <stem>Chn.lng of lngFolder against a window showing its texts as
// built: every text of the window is in the English file as built, except those the program itself keeps
// current (the keys programsOwn matches), and the Chinese file translates the same keys. scratch is a file the
// window's texts are written to.
inline void checkAgainstWindow(QWidget* window, const QString& stem, const QString& lngFolder, const QString& scratch,
                               const QRegularExpression& programsOwn)
{
    const QString section = window->objectName();
    QtPropertyAccess access;
    TGenLangFile(access).SaveFormLanguage(window, scratch);
    const std::optional<IniFile> file = IniFile::load(QDir(lngFolder).filePath(stem + QStringLiteral("Eng.lng")));
    QVERIFY2(file, qPrintable(QStringLiteral("the English file of %1 is shipped").arg(stem)));
    const IniFile& english = *file;
    const QList<IniFile::Entry> built = IniFile::load(scratch)->entries(section);
    QVERIFY(!built.isEmpty());

    QStringList expected;
    for (const IniFile::Entry& entry : built) {
        if (entry.value.isEmpty() || programsOwn.match(entry.key).hasMatch())
            continue;
        expected << entry.key;
        QCOMPARE(english.value(section, entry.key, QStringLiteral("<missing>")), entry.value);
    }
    QStringList shipped = keysOf(english.entries(section));
    shipped.sort();
    expected.sort();
    QCOMPARE(shipped, expected);
    QCOMPARE(english.value(QStringLiteral("General"), QStringLiteral("Title")), QStringLiteral("English"));

    const std::optional<IniFile> chinese = IniFile::load(QDir(lngFolder).filePath(stem + QStringLiteral("Chn.lng")));
    QVERIFY2(chinese, qPrintable(QStringLiteral("the Chinese file of %1 is shipped").arg(stem)));
    QStringList translated = keysOf(chinese->entries(section));
    translated.sort();
    QCOMPARE(translated, shipped);
    // A translation, not a copy: only names stay as they are.
    for (const IniFile::Entry& entry : chinese->entries(section)) {
        if (!keptAsTheyAre.contains(entry.value))
            QVERIFY2(entry.value != english.value(section, entry.key), qPrintable(stem + u' ' + entry.key));
    }
}

// Every caption a user can read in a window and the menus it owns: the title, labels, buttons, group titles,
// tab titles, greyed words of boxes, the first item of lists, tool tips and menu entries. Keyed by the object
// and what it is, so that the same window can be read again after a switch. Widgets of other windows (dialogs
// the window owns) and those skip accepts (the program's own values) are left out.
template <class Skip> QMap<QString, QString> visibleCaptions(QWidget* window, Skip skip)
{
    QMap<QString, QString> captions;
    const auto key = [](const QObject* object, const char* what) {
        return QStringLiteral("%1 %2 (%3)")
            .arg(object->objectName(), QLatin1String(what))
            .arg(reinterpret_cast<quintptr>(object), 0, 16);
    };
    const auto put = [&captions](const QString& where, const QString& text) {
        if (!text.trimmed().isEmpty())
            captions.insert(where, text);
    };
    put(key(window, "title"), window->windowTitle());
    QList<QAction*> actions = window->actions();
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->window() != window && !qobject_cast<QMenu*>(widget))
            continue;
        if (skip(widget))
            continue;
        put(key(widget, "hint"), widget->toolTip());
        if (auto* label = qobject_cast<QLabel*>(widget))
            put(key(widget, "text"), label->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            // A tool button showing an action shows the action's texts, read with the actions.
            const auto* tool = qobject_cast<QToolButton*>(widget);
            if (!tool || !tool->defaultAction())
                put(key(widget, "text"), button->text());
        } else if (auto* group = qobject_cast<QGroupBox*>(widget))
            put(key(widget, "title"), group->title());
        else if (auto* tabs = qobject_cast<QTabWidget*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                put(key(tabs->widget(i), "tab"), tabs->tabText(i));
        } else if (auto* box = qobject_cast<QComboBox*>(widget); box && box->isEditable()) {
            put(key(widget, "greyed"), box->lineEdit()->placeholderText());
            if (box->count() > 0)
                put(key(widget, "first item"), box->itemText(0));
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget); edit && !qobject_cast<QComboBox*>(edit->parent()))
            put(key(widget, "greyed"), edit->placeholderText());
        else if (auto* menu = qobject_cast<QMenu*>(widget)) {
            QWidget* owner = menu;
            while (qobject_cast<QMenu*>(owner) && owner->parentWidget())
                owner = owner->parentWidget();
            if (owner->window() != window)
                continue;
            put(key(widget, "title"), menu->title());
            actions << menu->actions();
        }
        actions << widget->actions();
    }
    for (QAction* action : actions) {
        if (action->isSeparator() || skip(action))
            continue;
        put(key(action, "entry"), action->text());
        // A hint of its own, not the entry's text that Qt shows by default.
        const QString plain = QString(action->text()).remove(u'&').remove(QStringLiteral("...")).trimmed();
        if (QString(action->toolTip()).remove(QStringLiteral("...")).trimmed() != plain)
            put(key(action, "hint"), action->toolTip());
    }
    return captions;
}

} // namespace languagechecks
