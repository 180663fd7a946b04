#include "WindowLook.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QStatusBar>
#include <QWidget>

// A song-style face whose Latin letters are half as wide as its ideographs (the search caption
// relies on that width to place its second word), and a clear sans face for the results.
void SubstituteWindowsFonts()
{
    static const bool once = [] {
        for (const QString &song : {QStringLiteral("宋体"), QStringLiteral("SimSun")})
            QFont::insertSubstitutions(song, {QStringLiteral("WenQuanYi Zen Hei Mono"),
                                              QStringLiteral("WenQuanYi Micro Hei Mono")});
        for (const QString &yahei : {QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei")})
            QFont::insertSubstitutions(yahei, {QStringLiteral("WenQuanYi Micro Hei"),
                                               QStringLiteral("WenQuanYi Zen Hei")});
        return true;
    }();
    Q_UNUSED(once);
}

namespace {

// A design font: in pixels because the design's file keeps font sizes in points only.
QFont DesignFont(const QString &family, int pixels)
{
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

} // namespace

// Set as fonts and colours rather than as style sheets: a style sheet over the window restyles
// every control in it, and made the window's start half as slow again; one on a single list
// still cost its start a few milliseconds.
void SetWindowFont(QWidget *window)
{
    window->setFont(DesignFont(QStringLiteral("宋体"), 15));
}

void SetDesignFonts(const QList<QWidget *> &captions, QWidget *resultList)
{
    const QFont caption = DesignFont(QStringLiteral("宋体"), 12);
    for (QWidget *control : captions)
        control->setFont(caption);

    resultList->setFont(DesignFont(QStringLiteral("微软雅黑"), 19));
    QPalette black = resultList->palette();
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text})
        black.setColor(role, Qt::black);
    resultList->setPalette(black);
}

void FitLabelsToText(QWidget *window)
{
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (label->pixmap().isNull() && label->parentWidget() != nullptr
            && !qobject_cast<QStatusBar *>(label->parentWidget()))
            label->resize(label->size().expandedTo(QSize(label->sizeHint().width(), 0)));
    }
}

void PlaceAsDesigned(QWidget *window)
{
    window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
                           | Qt::MSWindowsFixedSizeDialogHint);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}
