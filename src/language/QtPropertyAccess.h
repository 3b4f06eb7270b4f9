#pragma once

#include "language/PropertyAccess.h"

// Maps the property names of the language files onto Qt widgets:
// - Caption: a window's title, a button's, label's or action's text, a menu's or group box's title, a tab
//   page's tab text;
// - Hint: a widget's tool tip;
// - Text: the text of a line edit, combo box or plain-text box;
// - Items (list and combo boxes) and Lines (text boxes): string lists;
// - Panels (status bar): a collection whose items have Text; SimpleText (status bar): a string kept on it;
// - EditLabel (any widget): the object that is the label whose buddy the widget is.
// A component is a named object owned by the window, Qt's own parts ("qt_...") excepted. The editor of the
// documents has no Text here: no language file can replace a document.
class QtPropertyAccess : public PropertyAccess
{
public:
    QList<QObject*> components(QObject* window) const override;
    QString name(const PropertyNode& node) const override;
    QString className(const PropertyNode& node) const override;
    bool isSeparator(const PropertyNode& node) const override;
    Member member(const PropertyNode& node, const QString& property) const override;
    QString text(const PropertyNode& node, const QString& property) const override;
    void setText(const PropertyNode& node, const QString& property, const QString& value) override;
    PropertyNode object(const PropertyNode& node, const QString& property) const override;
    QStringList lines(const PropertyNode& node, const QString& property) const override;
    void setLine(const PropertyNode& node, const QString& property, int index, const QString& value) override;
    int itemCount(const PropertyNode& node, const QString& property) const override;
    PropertyNode item(const PropertyNode& node, const QString& property, int index) const override;

    // The named family when it is installed, else the desktop's standard one; when the character set is a
    // Chinese, Japanese or Korean one that the family cannot show, a family that can. Sizes outside 6 to
    // 48 points keep the window's size.
    void setFont(QObject* window, const LanguageFont& font) override;
};
