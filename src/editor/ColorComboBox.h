#pragma once

#include <QComboBox>
#include <QtGlobal>
#include <functional>

// A list of named colours, each with a swatch, and a last entry "More..." that asks for any other colour.
// Values are the stored colour values of the highlighter attributes (see SynColorValue.h): the sixteen basic
// colours and a few system colours. A colour chosen through "More..." joins the list under its hex name.
class ColorComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ColorComboBox(QWidget* parent = nullptr);

    // Asks for a colour when "More..." is chosen: true when one was chosen, which is then in the argument.
    void setColourDialog(std::function<bool(QColor&)> dialog) { dialog_ = std::move(dialog); }

    // The value of the colour shown (black when nothing is).
    qint32 colour() const;
    // Shows the entry of this value; a value the list does not offer leaves the previous choice in place and
    // returns false.
    bool setColour(qint32 value);
    // Names the colours in Chinese or in English.
    void setChineseNames(bool chinese);
    // Named entries, "More..." not counted.
    int colourCount() const { return count() - 1; }

signals:
    // The user chose a colour from the list or through "More...".
    void colourChosen(qint32 value);

private:
    void addColour(const QString& name, qint32 value);
    void entryActivated(int index);

    std::function<bool(QColor&)> dialog_;
    int previous_ = 0;
};
