#pragma once

#include <QIcon>
#include <QString>

// An icon drawn from an SVG picture of the program's resources. The picture is read when the icon is first
// drawn or measured, not when it is made: a window makes dozens of icons, most of them only seen when a menu
// opens. Each size and mode is drawn once and kept. With a second picture, the icon shows it when selected;
// the disabled and active looks are made from the picture by the style, as for any icon.
QIcon svgIcon(const QString& path, const QString& selectedPath = QString());
