#pragma once

#include <QIcon>
#include <QPixmap>

// The program's pictures, drawn from their vector sources at build time in the sizes that
// ordinary and double-density screens need.
namespace Artwork {

// The program's icon in every size the menus get, so that title bars and task bars pick a
// drawn size instead of scaling one.
QIcon ProgramIcon();

// The banner at the top of the window, 683 × 97 device-independent pixels, for a screen of the
// given density: drawn at twice the size for double-density screens, scaled from that drawing
// for the densities in between.
QPixmap Banner(qreal devicePixelRatio);

} // namespace Artwork
