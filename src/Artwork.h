#pragma once

#include <QIcon>
#include <QPixmap>

#include <cstdint>

class QWidget;

// The program's pictures, drawn from their vector sources at build time in the sizes that
// ordinary and double-density screens need.
namespace Artwork {

// The program's icon in every size the menus get, so that title bars and task bars pick a
// drawn size instead of scaling one.
QIcon ProgramIcon();

// Gives the application the program's icon (every window's, the title bar's and the task
// bar's), unless it has one, once `window`, the first window shown, has drawn its first frame:
// reading the pictures and handing them to the window system would otherwise hold up its start.
void GiveProgramIconAfterFirstFrame(QWidget *window);

// The banner at the top of the window, 683 × 97 device-independent pixels, for a screen of the
// given density: drawn at twice the size for double-density screens, scaled from that drawing
// for the densities in between.
QPixmap Banner(qreal devicePixelRatio);

// The first word of a picture decoded at build time (tools/png_to_pixels.cpp): "SFPX" in the
// byte order of the machine that made it.
inline constexpr std::uint32_t PixelsMagic = 0x58504653;

} // namespace Artwork
