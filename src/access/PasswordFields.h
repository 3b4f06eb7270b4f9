#pragma once

#include <QString>
#include <initializer_list>

class QLineEdit;
class QWidget;

namespace passwordfields {

// A password entry: every character shown as "*", nothing of it copied, cut or dragged out.
QLineEdit* make(QWidget* parent, const QString& objectName);

// Empties entries without telling their change handlers, and overwrites what they held where Qt lets us.
void clearQuietly(std::initializer_list<QLineEdit*> entries);

} // namespace passwordfields
