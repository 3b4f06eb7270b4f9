/*
 * Gives string-based access to live Qt objects: a property name, matched without regard to case,
 * is turned into the getter or setter of whichever widget type the object is. Work starts with the
 * named objects found below a window. The functions that read or write a property then ask
 * member() what kind of value it is, and their unchecked casts rely on that answer. A panel of a
 * status bar has no node object of its own: its node holds the bar, a collection name and an
 * index, and the label is looked up again at each access. No state is kept here between calls.
 */
#include "language/QtPropertyAccess.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>

namespace {

// Serves both as the property name compared in member() and as the key of the dynamic property on
// the status bar, so text() reads back what setText() stored.
const char* const kSimpleText = "SimpleText";

bool is(const QString& property, const char* name)
{
    return property.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0;
}

// The tab widget whose page this widget is, with the page's index.
QTabWidget* tabOf(QObject* object, int* index)
{
    // QTabWidget keeps its pages in an inner QStackedWidget, so the tab widget is the page's
    // grandparent, not its parent. The index is written only when such a grandparent exists, and
    // it is -1 when the widget is not one of its pages, which also gives null.
    auto* page = qobject_cast<QWidget*>(object);
    auto* stack = page ? qobject_cast<QStackedWidget*>(page->parentWidget()) : nullptr;
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    if (tabs)
        *index = tabs->indexOf(page);
    return tabs && *index >= 0 ? tabs : nullptr;
}

// Must accept the same types that the caption chains in text() and setText() handle. Both end in a
// cast to QWidget for the window title, so a type added here alone would reach that cast.
bool hasCaption(QObject* o)
{
    int index = -1;
    auto* widget = qobject_cast<QWidget*>(o);
    return (widget && widget->isWindow()) || qobject_cast<QAbstractButton*>(o) || qobject_cast<QLabel*>(o) ||
           qobject_cast<QGroupBox*>(o) || qobject_cast<QAction*>(o) || qobject_cast<QMenu*>(o) || tabOf(o, &index);
}

// Text boxes of several lines are reached line by line, through Lines.
bool hasText(QObject* o)
{
    return qobject_cast<QLineEdit*>(o) || qobject_cast<QComboBox*>(o);
}

// A status bar's panels: its labels, in the order they were made.
QList<QLabel*> panelsOf(QObject* bar)
{
    // Labels nested deeper in the bar are not panels. The position in this list is the panel's
    // index, so adding or removing a direct label can shift the indexes after it.
    return bar->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
}

// Empty lines are kept, so "a\n\nb" gives three entries and an empty box gives one empty entry.
// Other types give an empty list.
QStringList plainLines(QObject* o)
{
    if (auto* edit = qobject_cast<QPlainTextEdit*>(o))
        return edit->toPlainText().split(u'\n');
    if (auto* edit = qobject_cast<QTextEdit*>(o))
        return edit->toPlainText().split(u'\n');
    return {};
}

// A character of the script a Windows character set stands for, or none for the others.
char32_t sampleOf(int charset)
{
    switch (charset) {
    case 134: // GB2312
    case 136: // Big5
        // This character belongs to both simplified and traditional Chinese, so one sample serves
        // both sets.
        return U'\u4E2D';
    case 128: // Shift-JIS
        return U'\u3042';
    case 129: // Hangeul
    case 130: // Johab
        return U'\uAC00';
    default:
        return 0;
    }
}

// setFont() asks only for sets that have a sample character, so the default branch is reached
// there with 134 alone.
QFontDatabase::WritingSystem writingSystemOf(int charset)
{
    switch (charset) {
    case 136:
        return QFontDatabase::TraditionalChinese;
    case 128:
        return QFontDatabase::Japanese;
    case 129:
    case 130:
        return QFontDatabase::Korean;
    default:
        return QFontDatabase::SimplifiedChinese;
    }
}

} // namespace

namespace {

// Named objects below parent, depth first in the order they were made. Other windows (dialogs owned by
// this one) and their contents belong to those windows, while menus belong here; a tab bar's scroll
// buttons are Qt's own.
void collectComponents(QObject* parent, QList<QObject*>& result)
{
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // Skipping here also skips everything below the child. A menu counts as a window in Qt,
        // hence its exemption.
        if ((widget && widget->isWindow() && !qobject_cast<QMenu*>(widget)) || qobject_cast<QTabBar*>(child))
            continue;
        const QString name = child->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1StringView("qt_")))
            result << child;
        // Descends even when the child itself was left out: the inner stack of a QTabWidget has a
        // "qt_" name, and the named widgets on its pages are reached only through it.
        collectComponents(child, result);
    }
}

} // namespace

// The window itself is not in the list, and a null window gives an empty one.
QList<QObject*> QtPropertyAccess::components(QObject* window) const
{
    QList<QObject*> result;
    if (window)
        collectComponents(window, result);
    return result;
}

QString QtPropertyAccess::name(const PropertyNode& node) const
{
    // A collection item holds its owner as object, so without the second test a panel would answer
    // with the name of its status bar.
    return node.object && node.collection.isEmpty() ? node.object->objectName() : QString();
}

// The casts also match subclasses, so a class derived from QListWidget still answers "TListBox".
// Objects outside the five kinds answer with their Qt meta-object class name.
QString QtPropertyAccess::className(const PropertyNode& node) const
{
    QObject* o = node.object;
    if (!o || !node.collection.isEmpty())
        return QString();
    if (qobject_cast<QListWidget*>(o))
        return QStringLiteral("TListBox");
    if (qobject_cast<QComboBox*>(o))
        return QStringLiteral("TComboBox");
    if (qobject_cast<QStatusBar*>(o))
        return QStringLiteral("TStatusBar");
    if (qobject_cast<QPlainTextEdit*>(o))
        return QStringLiteral("TMemo");
    if (qobject_cast<QTextEdit*>(o))
        return QStringLiteral("TRichEdit");
    return QString::fromLatin1(o->metaObject()->className());
}

bool QtPropertyAccess::isSeparator(const PropertyNode& node) const
{
    auto* action = qobject_cast<QAction*>(node.object);
    return action && action->isSeparator();
}

PropertyAccess::Member QtPropertyAccess::member(const PropertyNode& node, const QString& property) const
{
    QObject* o = node.object;
    if (!o)
        return Member::None;
    // Tested before the other names because the object here is the status bar: otherwise a panel
    // would also accept the bar's own properties, such as Hint.
    if (!node.collection.isEmpty())
        return is(node.collection, "Panels") && is(property, "Text") ? Member::String : Member::None;
    if (is(property, "Caption"))
        return hasCaption(o) ? Member::String : Member::None;
    if (is(property, "Hint"))
        return o->isWidgetType() ? Member::String : Member::None;
    if (is(property, "Text"))
        return hasText(o) ? Member::String : Member::None;
    if (is(property, kSimpleText))
        return qobject_cast<QStatusBar*>(o) ? Member::String : Member::None;
    if (is(property, "Items"))
        return qobject_cast<QListWidget*>(o) || qobject_cast<QComboBox*>(o) ? Member::StringList : Member::None;
    if (is(property, "Lines"))
        return qobject_cast<QPlainTextEdit*>(o) || qobject_cast<QTextEdit*>(o) ? Member::StringList : Member::None;
    if (is(property, "Panels"))
        return qobject_cast<QStatusBar*>(o) ? Member::Collection : Member::None;
    // Promised for any widget, whether or not a label points to it; object() gives an empty node
    // when none does.
    if (is(property, "EditLabel"))
        return o->isWidgetType() ? Member::Object : Member::None;
    return Member::None;
}

QString QtPropertyAccess::text(const PropertyNode& node, const QString& property) const
{
    QObject* o = node.object;
    if (member(node, property) != Member::String)
        return QString();
    if (!node.collection.isEmpty()) {
        const QList<QLabel*> panels = panelsOf(o);
        // The bar's labels may have changed since the node was made, so the index is checked
        // again.
        return node.index >= 0 && node.index < panels.size() ? panels.at(node.index)->text() : QString();
    }
    if (is(property, "Hint"))
        return static_cast<QWidget*>(o)->toolTip();
    if (is(property, kSimpleText))
        return o->property(kSimpleText).toString();
    if (is(property, "Text")) {
        if (auto* edit = qobject_cast<QLineEdit*>(o))
            return edit->text();
        return static_cast<QComboBox*>(o)->currentText();
    }
    // Caption
    int index = -1;
    // The tab comes first: a page that is itself a group box or label answers with its tab's text,
    // not its own. Menus must be caught before the last line, since they are windows too.
    if (QTabWidget* tabs = tabOf(o, &index))
        return tabs->tabText(index);
    if (auto* action = qobject_cast<QAction*>(o))
        return action->text();
    if (auto* menu = qobject_cast<QMenu*>(o))
        return menu->title();
    if (auto* button = qobject_cast<QAbstractButton*>(o))
        return button->text();
    if (auto* label = qobject_cast<QLabel*>(o))
        return label->text();
    if (auto* group = qobject_cast<QGroupBox*>(o))
        return group->title();
    return static_cast<QWidget*>(o)->windowTitle();
}

void QtPropertyAccess::setText(const PropertyNode& node, const QString& property, const QString& value)
{
    QObject* o = node.object;
    if (member(node, property) != Member::String)
        return;
    if (!node.collection.isEmpty()) {
        const QList<QLabel*> panels = panelsOf(o);
        if (node.index >= 0 && node.index < panels.size())
            panels.at(node.index)->setText(value);
        return;
    }
    if (is(property, "Hint")) {
        static_cast<QWidget*>(o)->setToolTip(value);
        return;
    }
    if (is(property, kSimpleText)) {
        o->setProperty(kSimpleText, value);
        return;
    }
    if (is(property, "Text")) {
        // In a combo box that is not editable, the value selects the entry with that text; when
        // there is none, the selection stays as it was.
        if (auto* edit = qobject_cast<QLineEdit*>(o))
            edit->setText(value);
        else if (auto* box = static_cast<QComboBox*>(o); box->isEditable())
            box->setEditText(value);
        else
            box->setCurrentText(value);
        return;
    }
    // Caption
    int index = -1;
    // Same order of types as in text(), so that a caption is written to the place it is read from.
    if (QTabWidget* tabs = tabOf(o, &index))
        tabs->setTabText(index, value);
    else if (auto* action = qobject_cast<QAction*>(o))
        action->setText(value);
    else if (auto* menu = qobject_cast<QMenu*>(o))
        menu->setTitle(value);
    else if (auto* button = qobject_cast<QAbstractButton*>(o))
        button->setText(value);
    else if (auto* label = qobject_cast<QLabel*>(o))
        label->setText(value);
    else if (auto* group = qobject_cast<QGroupBox*>(o))
        group->setTitle(value);
    else
        static_cast<QWidget*>(o)->setWindowTitle(value);
}

PropertyNode QtPropertyAccess::object(const PropertyNode& node, const QString& property) const
{
    if (member(node, property) != Member::Object)
        return {};
    // EditLabel: the label that names this widget.
    auto* widget = static_cast<QWidget*>(node.object);
    // The search covers the whole window because a label is normally a sibling of its buddy, not a
    // child. The first match wins.
    const QWidget* window = widget->window();
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->buddy() == widget)
            return PropertyNode{label};
    }
    return {};
}

QStringList QtPropertyAccess::lines(const PropertyNode& node, const QString& property) const
{
    QObject* o = node.object;
    if (member(node, property) != Member::StringList)
        return {};
    QStringList result;
    if (auto* list = qobject_cast<QListWidget*>(o)) {
        for (int i = 0; i < list->count(); ++i)
            result << list->item(i)->text();
    } else if (auto* box = qobject_cast<QComboBox*>(o)) {
        for (int i = 0; i < box->count(); ++i)
            result << box->itemText(i);
    } else {
        result = plainLines(o);
    }
    return result;
}

void QtPropertyAccess::setLine(const PropertyNode& node, const QString& property, int index, const QString& value)
{
    QObject* o = node.object;
    // An index out of range is ignored here and below: existing entries are replaced, none are
    // appended.
    if (member(node, property) != Member::StringList || index < 0)
        return;
    if (auto* list = qobject_cast<QListWidget*>(o)) {
        if (index < list->count())
            list->item(index)->setText(value);
    } else if (auto* box = qobject_cast<QComboBox*>(o)) {
        if (index < box->count())
            box->setItemText(index, value);
    } else {
        // Text boxes are rewritten as a whole: with "a\nb", index 1 and value "c", the box is set
        // to "a\nc". This clears the undo history, and a value containing a line break shifts the
        // indexes of the lines after it.
        QStringList text = plainLines(o);
        if (index >= text.size())
            return;
        text[index] = value;
        if (auto* plain = qobject_cast<QPlainTextEdit*>(o))
            plain->setPlainText(text.join(u'\n'));
        else if (auto* rich = qobject_cast<QTextEdit*>(o))
            rich->setPlainText(text.join(u'\n'));
    }
}

int QtPropertyAccess::itemCount(const PropertyNode& node, const QString& property) const
{
    return member(node, property) == Member::Collection ? static_cast<int>(panelsOf(node.object).size()) : 0;
}

PropertyNode QtPropertyAccess::item(const PropertyNode& node, const QString& property, int index) const
{
    // Also covers properties that are not collections, since itemCount() gives 0 for them.
    if (index < 0 || index >= itemCount(node, property))
        return {};
    return PropertyNode{node.object, QStringLiteral("Panels"), index};
}

void QtPropertyAccess::setFont(QObject* object, const LanguageFont& font)
{
    auto* window = qobject_cast<QWidget*>(object);
    if (!window)
        return;
    // Starting from the window's current font keeps its weight and style, and its size when the
    // requested one is out of range: 5 or 49 changes nothing.
    QFont chosen = window->font();
    chosen.setFamily(QFontDatabase::hasFamily(font.name) ? font.name : QApplication::font().family());
    if (font.size >= 6 && font.size <= 48)
        chosen.setPointSize(font.size);
    // The interface must stay readable: a family that cannot show the file's script gives way to one that can.
    const char32_t sample = sampleOf(font.charset);
    // Checked after the family is chosen, so the fallback family is tested too. For set 129, a
    // family without U+AC00 is replaced by the first one listed for Korean; if none is listed, the
    // choice stands. Sets without a sample skip the test.
    if (sample && !QFontMetrics(chosen).inFontUcs4(sample)) {
        const QStringList families = QFontDatabase::families(writingSystemOf(font.charset));
        if (!families.isEmpty())
            chosen.setFamily(families.first());
    }
    // Qt passes the font on to child widgets, except for attributes they have set themselves.
    window->setFont(chosen);
}
