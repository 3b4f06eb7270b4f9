/*
 * Keeps a list of recently opened documents with the menu captions as its only storage.
 * Remembering a tree node shifts the captions down by one, and opening takes the title out of a
 * caption and looks it up in the tree. captions() and setCaptions() carry the list out and back
 * in.
 */
#include "exchange/RecentList.h"

#include <QAction>
#include <QTreeWidget>

RecentList::RecentList(QList<QAction*> entries, QTreeWidget& tree, std::function<bool(QTreeWidgetItem*)> openNode,
                       QObject* parent)
    : QObject(parent), entries_(std::move(entries)), tree_(tree), openNode_(std::move(openNode))
{
}

QString RecentList::titleOf(const QString& caption)
{
    // "&2 Notes" gives "Notes", and an unfilled "&2" gives an empty title. The fixed cut needs
    // one-digit numbers.
    return caption.mid(3);
}

void RecentList::RememberRecentDocument(const QTreeWidgetItem* node)
{
    const QString title = node->text(0);
    for (const QAction* entry : std::as_const(entries_)) {
        if (titleOf(entry->text()) == title)
            return;
    }
    // From the end up, so that each caption is read before it is overwritten: A, B, C plus D
    // becomes D, A, B.
    for (qsizetype n = entries_.size() - 1; n >= 1; --n)
        entries_[n]->setText(QStringLiteral("&%1 ").arg(n + 1) + titleOf(entries_[n - 1]->text()));
    entries_.first()->setText(QStringLiteral("&1 ") + title);
}

void RecentList::OpenRecentDocument(const QString& caption)
{
    const QString title = titleOf(caption);
    for (int i = 0; i < tree_.topLevelItemCount(); ++i) {
        QTreeWidgetItem* language = tree_.topLevelItem(i);
        for (int j = 0; j < language->childCount(); ++j) {
            QTreeWidgetItem* category = language->child(j);
            for (int k = 0; k < category->childCount(); ++k) {
                if (category->child(k)->text(0) == title)
                    openNode_(category->child(k));
            }
        }
    }
}

QStringList RecentList::captions() const
{
    QStringList list;
    for (const QAction* entry : entries_)
        list << entry->text();
    return list;
}

void RecentList::setCaptions(const QStringList& captions)
{
    for (qsizetype n = 0; n < entries_.size() && n < captions.size(); ++n)
        entries_[n]->setText(captions.at(n));
}
