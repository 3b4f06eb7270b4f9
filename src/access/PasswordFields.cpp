#include "access/PasswordFields.h"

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
        const QSignalBlocker quiet(entry);
        entry->clear();
    }
}

} // namespace passwordfields
