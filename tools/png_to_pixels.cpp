// Build-time tool: decodes a PNG picture into the pixels a window shows, so that the program does
// not decode it as it starts.
//
//   png_to_pixels <picture.png> <picture.pixels>
//
// The output is four 32-bit words (Artwork::PixelsMagic, width, height, zero) in the building
// machine's byte order, then the lines of premultiplied ARGB32 pixels, top to bottom, with no
// padding. The program checks the words, and scales its double-density drawing down instead
// when they are not what it expects (a file made on a machine of the other byte order, say).

#include "Artwork.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include <cstdint>
#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: png_to_pixels <picture.png> <picture.pixels>\n");
        return 2;
    }
    QImageReader reader(QString::fromLocal8Bit(argv[1]), "png");
    const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        std::fprintf(stderr, "png_to_pixels: cannot read %s: %s\n", argv[1],
                     qPrintable(reader.errorString()));
        return 1;
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "png_to_pixels: cannot write %s\n", argv[2]);
        return 1;
    }
    const std::uint32_t header[4] = { Artwork::PixelsMagic, std::uint32_t(image.width()),
                                      std::uint32_t(image.height()), 0 };
    bool written
        = out.write(reinterpret_cast<const char *>(header), sizeof header) == qint64(sizeof header);
    const qsizetype line = qsizetype(image.width()) * 4;
    for (int y = 0; written && y < image.height(); ++y)
        written = out.write(reinterpret_cast<const char *>(image.constScanLine(y)), line) == line;
    if (!written || !out.flush()) {
        std::fprintf(stderr, "png_to_pixels: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
