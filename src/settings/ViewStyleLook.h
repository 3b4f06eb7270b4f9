#pragma once

#include "editor/SynColorValue.h"
#include "settings/Settings.h"

#include <QColor>
#include <QFont>
#include <algorithm>

// How a view's stored style (tree, gutter, editor) looks on screen.
namespace viewstyle {

inline QFont fontOf(const ViewStyle& style)
{
    QFont font(style.fontName);
    font.setPointSize(std::clamp(style.fontSize, ViewStyle::MinFontSize, ViewStyle::MaxFontSize));
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    font.setStrikeOut(style.strikeOut);
    return font;
}

// A stored colour value, or fallback where it names none (a system colour of the Windows version).
inline QColor colourOf(qint32 value, const QColor& fallback)
{
    const QColor colour = syncolor::toQColor(value);
    return colour.isValid() ? colour : fallback;
}

} // namespace viewstyle
