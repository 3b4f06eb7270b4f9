#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QObject;

// Something a property path of a language file can reach: a component of a window, or an item of one of
// its collections (the third panel of a status bar is {status bar, "Panels", 2}).
struct PropertyNode
{
    PropertyNode() = default;
    explicit PropertyNode(QObject* o, const QString& c = QString(), int i = -1) : object(o), collection(c), index(i) {}

    QObject* object = nullptr;
    QString collection;
    int index = -1;

    bool isNull() const { return object == nullptr; }
};

// The font a language file gives its windows.
struct LanguageFont
{
    QString name;
    int size = 0;    // points
    int charset = 0; // a Windows character set number
};

// How the language component reaches the windows' controls: by the property names of the language
// files (Caption, Hint, Text, Items, Lines, Panels, EditLabel, ...), matched without regard to letter
// case. The component works on names and texts only; an implementation maps them onto the program's
// widgets.
class PropertyAccess
{
public:
    enum class Member { None, String, Object, StringList, Collection };

    virtual ~PropertyAccess() = default;

    // The named components of a window, in the window's order; the window itself is not among them.
    virtual QList<QObject*> components(QObject* window) const = 0;
    // The component's name, empty for items of a collection.
    virtual QString name(const PropertyNode& node) const = 0;
    // The class name the generator's property lists are keyed by ("TListBox", "TStatusBar").
    virtual QString className(const PropertyNode& node) const = 0;
    // A menu separator, which is never saved.
    virtual bool isSeparator(const PropertyNode& node) const = 0;

    virtual Member member(const PropertyNode& node, const QString& property) const = 0;

    // Member::String
    virtual QString text(const PropertyNode& node, const QString& property) const = 0;
    virtual void setText(const PropertyNode& node, const QString& property, const QString& value) = 0;
    // Member::Object: the object the property holds, or a null node.
    virtual PropertyNode object(const PropertyNode& node, const QString& property) const = 0;
    // Member::StringList
    virtual QStringList lines(const PropertyNode& node, const QString& property) const = 0;
    virtual void setLine(const PropertyNode& node, const QString& property, int index, const QString& value) = 0;
    // Member::Collection
    virtual int itemCount(const PropertyNode& node, const QString& property) const = 0;
    virtual PropertyNode item(const PropertyNode& node, const QString& property, int index) const = 0;

    // Gives a window the font of a language file.
    virtual void setFont(QObject* window, const LanguageFont& font) = 0;
};
