/*
 * Turns the 32-bit colour values stored for the highlighters into Qt colours and back. The top
 * byte of a value decides how it is read: as blue, green and red bytes, as an index looked up in
 * the table of palette roles, or as no colour at all. The way back writes plain RGB, so a system
 * colour that has passed through QColor becomes a fixed colour and no longer follows the palette.
 */
#include "editor/SynColorValue.h"

#include <QGuiApplication>
#include <QPalette>

#include <array>

namespace syncolor {

namespace {

// The group is stored with each entry because GrayText needs the disabled text colour, while the
// others use the active group.
struct SystemRole
{
    int index;
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// Each Windows system colour index with the palette colour that plays the same part on this desktop.
constexpr std::array systemRoles{
    SystemRole{ScrollBar, QPalette::Active, QPalette::Button},
    SystemRole{Desktop, QPalette::Active, QPalette::Dark},
    SystemRole{ActiveCaption, QPalette::Active, QPalette::Highlight},
    SystemRole{InactiveCaption, QPalette::Active, QPalette::Mid},
    SystemRole{Menu, QPalette::Active, QPalette::Window},
    SystemRole{Window, QPalette::Active, QPalette::Base},
    SystemRole{WindowFrame, QPalette::Active, QPalette::Shadow},
    SystemRole{MenuText, QPalette::Active, QPalette::WindowText},
    SystemRole{WindowText, QPalette::Active, QPalette::Text},
    SystemRole{CaptionText, QPalette::Active, QPalette::HighlightedText},
    SystemRole{ActiveBorder, QPalette::Active, QPalette::Window},
    SystemRole{InactiveBorder, QPalette::Active, QPalette::Window},
    SystemRole{AppWorkspace, QPalette::Active, QPalette::Mid},
    SystemRole{Highlight, QPalette::Active, QPalette::Highlight},
    SystemRole{HighlightText, QPalette::Active, QPalette::HighlightedText},
    SystemRole{ButtonFace, QPalette::Active, QPalette::Button},
    SystemRole{ButtonShadow, QPalette::Active, QPalette::Dark},
    SystemRole{GrayText, QPalette::Disabled, QPalette::Text},
    SystemRole{ButtonText, QPalette::Active, QPalette::ButtonText},
    SystemRole{InactiveCaptionText, QPalette::Active, QPalette::WindowText},
    SystemRole{ButtonHighlight, QPalette::Active, QPalette::Light},
    SystemRole{DarkShadow3D, QPalette::Active, QPalette::Shadow},
    SystemRole{Light3D, QPalette::Active, QPalette::Midlight},
    SystemRole{InfoText, QPalette::Active, QPalette::ToolTipText},
    SystemRole{InfoBackground, QPalette::Active, QPalette::ToolTipBase},
    SystemRole{HotLight, QPalette::Active, QPalette::Link},
    SystemRole{GradientActiveCaption, QPalette::Active, QPalette::Highlight},
    SystemRole{GradientInactiveCaption, QPalette::Active, QPalette::Mid},
    SystemRole{MenuHighlight, QPalette::Active, QPalette::Highlight},
    SystemRole{MenuBar, QPalette::Active, QPalette::Window},
};

// The top byte is ignored: 0x00FF8000 and 0x02FF8000 both give red 0, green 128, blue 255.
QColor fromBgr(quint32 bits)
{
    return QColor(int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF));
}

} // namespace

QColor toQColor(qint32 value, const QPalette& palette)
{
    // Unsigned, so that the shift brings in zeros: 0x8000000F is negative as qint32, and its
    // signed shift would give -128, which matches no case.
    const auto bits = quint32(value);
    switch (bits >> 24) {
    case 0x00: // plain RGB
    case 0x02: // palette-relative RGB: the same colour on a true-colour display
        return fromBgr(bits);
    case 0x80: {
        const int index = int(bits & 0x00FFFFFF);
        // Searched by the index field, not used as a position: there is no entry 25, so HotLight
        // (26) stands at position 25. A value of 0x8000000F gives index 15, ButtonFace, and so the
        // Button colour.
        for (const SystemRole& entry : systemRoles) {
            if (entry.index == index) {
                return palette.color(entry.group, entry.role);
            }
        }
        return {};
    }
    default: // clNone, clDefault, palette indexes and anything else carry no colour of their own
        return {};
    }
}

// The palette is read at each call; a colour kept by the caller does not follow a later palette
// change.
QColor toQColor(qint32 value)
{
    return toQColor(value, QGuiApplication::palette());
}

qint32 fromQColor(const QColor& color)
{
    // Tested first, because an invalid QColor reports 0 for red, green and blue and would
    // otherwise be stored as black.
    if (!color.isValid()) {
        return None;
    }
    return rgb(color.red(), color.green(), color.blue());
}

} // namespace syncolor
