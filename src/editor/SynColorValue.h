#pragma once

#include <QColor>
#include <QtGlobal>

class QPalette;

// Colours of the highlighter attributes are kept as the signed 32-bit values that the colour file stores:
// 0x00BBGGRR is an RGB colour (red in the low byte), 0x80000000 + index is a system colour, and
// 0x1FFFFFFF means "no colour of its own" (the lexer's default is used).
namespace syncolor {

inline constexpr qint32 None = 0x1FFFFFFF;    // clNone
inline constexpr qint32 Default = 0x20000000; // clDefault
inline constexpr qint32 SystemFlag = qint32(0x80000000u);

// Windows system colour indexes that the stored values use.
enum SystemColor : int {
    ScrollBar = 0,
    Desktop = 1,
    ActiveCaption = 2,
    InactiveCaption = 3,
    Menu = 4,
    Window = 5,
    WindowFrame = 6,
    MenuText = 7,
    WindowText = 8,
    CaptionText = 9,
    ActiveBorder = 10,
    InactiveBorder = 11,
    AppWorkspace = 12,
    Highlight = 13,
    HighlightText = 14,
    ButtonFace = 15,
    ButtonShadow = 16,
    GrayText = 17,
    ButtonText = 18,
    InactiveCaptionText = 19,
    ButtonHighlight = 20,
    DarkShadow3D = 21,
    Light3D = 22,
    InfoText = 23,
    InfoBackground = 24,
    HotLight = 26,
    GradientActiveCaption = 27,
    GradientInactiveCaption = 28,
    MenuHighlight = 29,
    MenuBar = 30,
};

constexpr qint32 system(int index)
{
    return qint32(0x80000000u | quint32(index));
}

constexpr qint32 rgb(int red, int green, int blue)
{
    return qint32((quint32(blue & 0xFF) << 16) | (quint32(green & 0xFF) << 8) | quint32(red & 0xFF));
}

// The colour a stored value stands for, system colours taken from the palette. An invalid QColor means
// "none": the caller falls back to the lexer's own default.
QColor toQColor(qint32 value, const QPalette& palette);
// The same with the application's palette.
QColor toQColor(qint32 value);

// The stored value of a plain RGB colour (alpha is dropped).
qint32 fromQColor(const QColor& color);

} // namespace syncolor
