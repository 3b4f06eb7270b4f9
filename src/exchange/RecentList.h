#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QTreeWidget;
class QTreeWidgetItem;

// File > Recently: the last nine documents opened from the tree, newest first. The list lives in the
// captions of the nine entries ("&1 Title"; "&1" alone when unfilled).
class RecentList : public QObject
{
    Q_OBJECT
public:
    RecentList(QList<QAction*> entries, QTreeWidget& tree, std::function<bool(QTreeWidgetItem*)> openNode,
               QObject* parent = nullptr);

    // The title of a caption: from its fourth character on.
    static QString titleOf(const QString& caption);

    // A document made current from the tree: a title already listed keeps its place; another one comes
    // first and the oldest drops out.
    void RememberRecentDocument(const QTreeWidgetItem* node);
    // Shows every document of that title in catalogue order; the last stays shown.
    void OpenRecentDocument(const QString& caption);

    QStringList captions() const;
    void setCaptions(const QStringList& captions);

private:
    QList<QAction*> entries_;
    QTreeWidget& tree_;
    std::function<bool(QTreeWidgetItem*)> openNode_;
};
