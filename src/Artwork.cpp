#include "Artwork.h"

#include "FirstFrame.h"

#include <QGuiApplication>
#include <QImage>

namespace Artwork {

QIcon ProgramIcon()
{
    QIcon icon;
    for (const int size : { 16, 24, 32, 48, 64, 128, 256 })
        icon.addFile(QStringLiteral(":/assets/icons/%1.png").arg(size), QSize(size, size));
    return icon;
}

void GiveProgramIconAfterFirstFrame(QWidget *window)
{
    if (!QGuiApplication::windowIcon().isNull())
        return;
    FirstFrame::Then(window, [] {
        if (QGuiApplication::windowIcon().isNull())
            QGuiApplication::setWindowIcon(ProgramIcon());
    });
}

QPixmap Banner(qreal devicePixelRatio)
{
    static constexpr QSize Size(683, 97);
    // Only the drawing this density needs is read: reading a picture takes a good part of the
    // window's start.
    const bool dense = devicePixelRatio > 1.0;
    QImage banner(dense ? QStringLiteral(":/assets/banner@2x.png")
                        : QStringLiteral(":/assets/banner.png"));
    const QSize pixels = (QSizeF(Size) * (dense ? devicePixelRatio : 1.0)).toSize();
    if (banner.size() != pixels)
        banner = banner.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    banner.setDevicePixelRatio(dense ? devicePixelRatio : 1.0);
    return QPixmap::fromImage(banner);
}

} // namespace Artwork
