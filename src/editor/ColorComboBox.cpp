#include "editor/ColorComboBox.h"

#include "editor/SynColorValue.h"

#include <QPainter>
#include <QPixmap>

namespace {

struct NamedColour
{
    const char* name;
    qint32 value;
};

const NamedColour kColours[] = {
    {"Black", syncolor::rgb(0, 0, 0)},
    {"Maroon", syncolor::rgb(128, 0, 0)},
    {"Green", syncolor::rgb(0, 128, 0)},
    {"Olive", syncolor::rgb(128, 128, 0)},
    {"Navy", syncolor::rgb(0, 0, 128)},
    {"Purple", syncolor::rgb(128, 0, 128)},
    {"Teal", syncolor::rgb(0, 128, 128)},
    {"Gray", syncolor::rgb(128, 128, 128)},
    {"Silver", syncolor::rgb(192, 192, 192)},
    {"Red", syncolor::rgb(255, 0, 0)},
    {"Lime", syncolor::rgb(0, 255, 0)},
    {"Yellow", syncolor::rgb(255, 255, 0)},
    {"Blue", syncolor::rgb(0, 0, 255)},
    {"Fuchsia", syncolor::rgb(255, 0, 255)},
    {"Aqua", syncolor::rgb(0, 255, 255)},
    {"White", syncolor::rgb(255, 255, 255)},
    {"Window Text", syncolor::system(syncolor::WindowText)},
    {"Window", syncolor::system(syncolor::Window)},
    {"Button Face", syncolor::system(syncolor::ButtonFace)},
    {"Highlight", syncolor::system(syncolor::Highlight)},
    {"Menu Highlight", syncolor::system(syncolor::MenuHighlight)},
};

QIcon swatch(qint32 value)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.setBrush(syncolor::toQColor(value));
    painter.drawRect(0, 0, 15, 11);
    return QIcon(pixmap);
}

} // namespace

ColorComboBox::ColorComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    for (const NamedColour& named : kColours)
        addColour(QString::fromLatin1(named.name), named.value);
    addItem(QStringLiteral("More..."));
    setCurrentIndex(0);
    connect(this, &QComboBox::activated, this, &ColorComboBox::entryActivated);
}

void ColorComboBox::addColour(const QString& name, qint32 value)
{
    // Before "More...", which stays last.
    const int at = count() > 0 && itemData(count() - 1).isNull() ? count() - 1 : count();
    insertItem(at, swatch(value), name, value);
}

qint32 ColorComboBox::colour() const
{
    const QVariant value = currentData();
    return value.isNull() ? 0 : value.toInt();
}

bool ColorComboBox::setColour(qint32 value)
{
    const int index = findData(value);
    if (index < 0)
        return false;
    setCurrentIndex(index);
    previous_ = index;
    return true;
}

void ColorComboBox::entryActivated(int index)
{
    if (!itemData(index).isNull()) {
        previous_ = index;
        emit colourChosen(colour());
        return;
    }
    // "More...": any colour; cancelling keeps the colour shown before.
    QColor chosen = syncolor::toQColor(itemData(previous_).toInt());
    if (!dialog_ || !dialog_(chosen)) {
        setCurrentIndex(previous_);
        return;
    }
    const qint32 value = syncolor::fromQColor(chosen);
    if (!setColour(value)) {
        addColour(chosen.name(QColor::HexRgb).toUpper(), value);
        setColour(value);
    }
    emit colourChosen(value);
}
