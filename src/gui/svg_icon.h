// SPDX-License-Identifier: MIT
// Icons drawn from their SVG sources at the size and scale they are shown
// at, so that they stay sharp at any screen scale. On a dark palette the navy
// strokes are drawn in light blues, so that they keep their contrast.
#pragma once

#include <QIcon>
#include <QString>

namespace korv {

// `resource` names an SVG in the program's resources (":/toolbar/add.svg").
QIcon SvgIcon(const QString& resource);

// True when the application's window background is dark.
bool DarkPalette();

}  // namespace korv
