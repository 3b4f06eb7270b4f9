#include "editor/ColorComboBox.h"

#include "editor/SynColorValue.h"

#include <QPainter>
#include <QPixmap>

namespace {

struct NamedColour
{
    const char* name;
    qint32 value;
    const char* chinese; // UTF-8
};

const NamedColour kColours[] = {
    {"Black", syncolor::rgb(0, 0, 0), "黑色"},
    {"Maroon", syncolor::rgb(128, 0, 0), "褐红色"},
    {"Green", syncolor::rgb(0, 128, 0), "绿色"},
    {"Olive", syncolor::rgb(128, 128, 0), "橄榄色"},
    {"Navy", syncolor::rgb(0, 0, 128), "藏青色"},
    {"Purple", syncolor::rgb(128, 0, 128), "紫色"},
    {"Teal", syncolor::rgb(0, 128, 128), "蓝绿色"},
    {"Gray", syncolor::rgb(128, 128, 128), "灰色"},
    {"Silver", syncolor::rgb(192, 192, 192), "银色"},
    {"Red", syncolor::rgb(255, 0, 0), "红色"},
    {"Lime", syncolor::rgb(0, 255, 0), "亮绿色"},
    {"Yellow", syncolor::rgb(255, 255, 0), "黄色"},
    {"Blue", syncolor::rgb(0, 0, 255), "蓝色"},
    {"Fuchsia", syncolor::rgb(255, 0, 255), "紫红色"},
    {"Aqua", syncolor::rgb(0, 255, 255), "青色"},
    {"White", syncolor::rgb(255, 255, 255), "白色"},
    {"Window Text", syncolor::system(syncolor::WindowText), "窗口文字"},
    {"Window", syncolor::system(syncolor::Window), "窗口"},
    {"Button Face", syncolor::system(syncolor::ButtonFace), "按钮表面"},
    {"Highlight", syncolor::system(syncolor::Highlight), "高亮"},
    {"Menu Highlight", syncolor::system(syncolor::MenuHighlight), "菜单高亮"},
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
    setChineseNames(false);
    setCurrentIndex(0);
    connect(this, &QComboBox::activated, this, &ColorComboBox::entryActivated);
}

void ColorComboBox::setChineseNames(bool chinese)
{
    for (int i = 0; i < int(std::size(kColours)); ++i) {
        const NamedColour& named = kColours[i];
        setItemText(i, chinese ? QString::fromUtf8(named.chinese) : QString::fromLatin1(named.name));
    }
    setItemText(count() - 1, chinese ? QStringLiteral("更多...") : QStringLiteral("More..."));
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
