/*
 * Offers the colours of a fixed table, each item holding its stored value as item data, and ends
 * with an entry that has no data. That missing data is how the other methods recognise "More...":
 * new colours go in front of it, and activating it runs the dialog callback. setColour and the
 * user's own choices note the index in previous_, which a cancelled dialog returns to.
 * colourChosen goes out for the user's choices, not for setColour.
 */
#include "editor/ColorComboBox.h"

#include "editor/SynColorValue.h"
#include "language/Texts.h"

#include <QPainter>
#include <QPixmap>

namespace {

struct NamedColour
{
    Text name;
    qint32 value;
};

const NamedColour kColours[] = {
    // No colour of its own: the editor's (or the window's) own colour shows.
    {Text::ColourDefault, syncolor::None},
    {Text::ColourBlack, syncolor::rgb(0, 0, 0)},
    {Text::ColourMaroon, syncolor::rgb(128, 0, 0)},
    {Text::ColourGreen, syncolor::rgb(0, 128, 0)},
    {Text::ColourOlive, syncolor::rgb(128, 128, 0)},
    {Text::ColourNavy, syncolor::rgb(0, 0, 128)},
    {Text::ColourPurple, syncolor::rgb(128, 0, 128)},
    {Text::ColourTeal, syncolor::rgb(0, 128, 128)},
    {Text::ColourGray, syncolor::rgb(128, 128, 128)},
    {Text::ColourSilver, syncolor::rgb(192, 192, 192)},
    {Text::ColourRed, syncolor::rgb(255, 0, 0)},
    {Text::ColourLime, syncolor::rgb(0, 255, 0)},
    {Text::ColourYellow, syncolor::rgb(255, 255, 0)},
    {Text::ColourBlue, syncolor::rgb(0, 0, 255)},
    {Text::ColourFuchsia, syncolor::rgb(255, 0, 255)},
    {Text::ColourAqua, syncolor::rgb(0, 255, 255)},
    {Text::ColourWhite, syncolor::rgb(255, 255, 255)},
    {Text::ColourWindowText, syncolor::system(syncolor::WindowText)},
    {Text::ColourWindow, syncolor::system(syncolor::Window)},
    {Text::ColourButtonFace, syncolor::system(syncolor::ButtonFace)},
    {Text::ColourHighlight, syncolor::system(syncolor::Highlight)},
    {Text::ColourMenuHighlight, syncolor::system(syncolor::MenuHighlight)},
};

QIcon swatch(qint32 value)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    const QColor colour = syncolor::toQColor(value);
    // A value that gives no valid QColor is drawn hatched, so that it is not taken for a real
    // gray.
    painter.setBrush(colour.isValid() ? QBrush(colour) : QBrush(Qt::gray, Qt::BDiagPattern));
    // A one-pixel outline reaches one pixel past the given size, so 15 by 11 fills the 16 by 12
    // pixmap.
    painter.drawRect(0, 0, 15, 11);
    return QIcon(pixmap);
}

} // namespace

ColorComboBox::ColorComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    // Items follow the table's order from index 0; setChineseNames relies on that to rename them
    // by index.
    for (const NamedColour& named : kColours)
        addColour(texts::in(UiLanguage::English, named.name), named.value);
    addItem(texts::in(UiLanguage::English, Text::ColourMore));
    setChineseNames(false);
    setCurrentIndex(0);
    connect(this, &QComboBox::activated, this, &ColorComboBox::entryActivated);
}

void ColorComboBox::setChineseNames(bool chinese)
{
    const UiLanguage language = chinese ? UiLanguage::Chinese : UiLanguage::English;
    // Colours added through the dialog lie behind the table's entries and keep their hex names.
    for (int i = 0; i < int(std::size(kColours)); ++i) {
        const NamedColour& named = kColours[i];
        setItemText(i, texts::in(language, named.name));
    }
    setItemText(count() - 1, texts::in(language, Text::ColourMore));
}

void ColorComboBox::addColour(const QString& name, qint32 value)
{
    // Before "More...", which stays last.
    const int at = count() > 0 && itemData(count() - 1).isNull() ? count() - 1 : count();
    // Inserting behind all other colours leaves their indexes, and so previous_, valid.
    insertItem(at, swatch(value), name, value);
}

qint32 ColorComboBox::colour() const
{
    const QVariant value = currentData();
    // "More..." has no data either, so this gives 0 while that entry is the current one.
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
    // With no callback set, "More..." acts as if cancelled.
    if (!dialog_ || !dialog_(chosen)) {
        setCurrentIndex(previous_);
        return;
    }
    const qint32 value = syncolor::fromQColor(chosen);
    // A colour already listed is selected again instead of being added twice.
    if (!setColour(value)) {
        addColour(chosen.name(QColor::HexRgb).toUpper(), value);
        setColour(value);
    }
    emit colourChosen(value);
}
