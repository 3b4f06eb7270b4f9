#include "access/PasswordFields.h"

#include "access/PasswordHash.h"

#include <QLineEdit>
#include <QSignalBlocker>

namespace passwordfields {

QLineEdit* make(QWidget* parent, const QString& objectName)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    // Password mode keeps the text off the clipboard and out of drags, and from input methods.
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    return edit;
}

void clearQuietly(std::initializer_list<QLineEdit*> entries)
{
    for (QLineEdit* entry : entries) {
        // Setting the text, unlike clear(), also drops the undo history with the typed characters. The entry's
        // own copy of the text is then held here alone and is overwritten.
        QString typed = entry->text();
        {
            const QSignalBlocker quiet(entry);
            entry->setText(QString());
        }
        passwordhash::wipe(typed);
    }
}

} // namespace passwordfields
