#include "Artwork.h"

namespace Artwork {

QIcon ProgramIcon()
{
    QIcon icon;
    for (const int size : { 16, 24, 32, 48, 64, 128, 256 })
        icon.addFile(QStringLiteral(":/assets/icons/%1.png").arg(size), QSize(size, size));
    return icon;
}

QPixmap Banner(qreal devicePixelRatio)
{
    static constexpr QSize Size(683, 97);
    QIcon banner;
    banner.addFile(QStringLiteral(":/assets/banner.png"), Size);
    banner.addFile(QStringLiteral(":/assets/banner@2x.png"), Size * 2);
    return banner.pixmap(Size, devicePixelRatio);
}

} // namespace Artwork
