#include "Artwork.h"

#include "FirstFrame.h"

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QResource>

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

// A picture decoded at build time, or a null image when the resource is missing or was made
// for another size or byte order. The image reads the program's data in place, as 32-bit words.
QImage ReadPixels(const QString &path, QSize size)
{
    const QResource resource(path);
    const auto *words = reinterpret_cast<const std::uint32_t *>(resource.data());
    const qint64 pixelBytes = qint64(size.width()) * size.height() * 4;
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression
        || reinterpret_cast<quintptr>(words) % alignof(std::uint32_t) != 0
        || resource.size() != 4 * qint64(sizeof(std::uint32_t)) + pixelBytes
        || words[0] != Artwork::PixelsMagic || words[1] != std::uint32_t(size.width())
        || words[2] != std::uint32_t(size.height()))
        return {};
    return QImage(reinterpret_cast<const uchar *>(words + 4), size.width(), size.height(),
                  QImage::Format_ARGB32_Premultiplied);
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
    // Only the drawing this density needs is read: decoding a picture took a good part of the
    // window's start, so the ordinary one was decoded at build time and is shown as it stands.
    const bool dense = devicePixelRatio > 1.0;
    QImage banner;
    if (!dense)
        banner = ReadPixels(QStringLiteral(":/assets/banner.pixels"), Size);
    if (banner.isNull())
        banner = ReadPng(QStringLiteral(":/assets/banner@2x.png"));
    const QSize pixels = (QSizeF(Size) * (dense ? devicePixelRatio : 1.0)).toSize();
    if (banner.size() != pixels)
        banner = banner.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    banner.setDevicePixelRatio(dense ? devicePixelRatio : 1.0);
    return QPixmap::fromImage(banner);
}

} // namespace Artwork
