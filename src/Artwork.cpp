#include "Artwork.h"

#include "FirstFrame.h"

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

namespace {

// The pictures are PNG files in the program's resources, and are read as such: left to tell
// the format for itself, Qt's reader first loads every image format plugin installed to ask it,
// which took longer than reading the banner.
QImage ReadPng(const QString &path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace

namespace Artwork {

QIcon ProgramIcon()
{
    QIcon icon;
    for (const int size : { 16, 24, 32, 48, 64, 128, 256 })
        icon.addPixmap(QPixmap::fromImage(ReadPng(QStringLiteral(":/assets/icons/%1.png").arg(size))));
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
    QImage banner = ReadPng(dense ? QStringLiteral(":/assets/banner@2x.png")
                                  : QStringLiteral(":/assets/banner.png"));
    const QSize pixels = (QSizeF(Size) * (dense ? devicePixelRatio : 1.0)).toSize();
    if (banner.size() != pixels)
        banner = banner.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    banner.setDevicePixelRatio(dense ? devicePixelRatio : 1.0);
    return QPixmap::fromImage(banner);
}

} // namespace Artwork
