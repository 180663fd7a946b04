// How long one harvesting pass over a large result page takes, from the link snapshot to the
// updated lists and total, with the window on screen. Every share link comes with its result's
// text, which the pass reads for the share's status and code.
#include "BenchReport.h"
#include "FakeBrowser.h"
#include "Unit1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>

namespace {

constexpr int LinkCount = 10000;
constexpr int Runs = 25;
constexpr double TargetMs = 10.0;

LinkSnapshot LargePage()
{
    LinkSnapshot page;
    page.links.reserve(LinkCount);
    for (int i = 0; i < LinkCount; ++i) {
        switch (i % 10) {
        case 0:
            page.links.append({QStringLiteral("http://www.bing.com/search?q=site%3apan.baidu.com"
                                              "&first=%1&FORM=PERE").arg(i),
                               QString::number(i)});
            break;
        case 1:
        case 2:
            page.links.append({QStringLiteral("http://www.bing.com/help/%1").arg(i),
                               QStringLiteral("Help")});
            break;
        default: {
            // The result's text around the share, as the engine shows it: some quote a code,
            // some say the share is gone, most say neither.
            const QString title = QStringLiteral("共享文件 %1 资料合集.rar").arg(i);
            const QString says = i % 3 == 0   ? QStringLiteral("提取码：a%1").arg(i % 1000, 3, 10, QLatin1Char('0'))
                                 : i % 5 == 0 ? QStringLiteral("啊哦，分享的文件已经被取消了")
                                              : QString();
            page.links.append({QStringLiteral("http://pan.baidu.com/share/link?shareid=%1&uk=%2")
                                   .arg(i).arg(i * 7),
                               title, true,
                               QStringLiteral("百度网盘 https://pan.baidu.com › share ") + title
                                   + QStringLiteral(" 网盘分享的文件，分享者：用户%1，分享时间 2013-03-25，"
                                                    "文件大小 120 MB，包含 PDF 与习题答案，欢迎转存。")
                                         .arg(i * 7)
                                   + says});
        }
        }
    }
    return page;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    auto *browser = new FakeBrowser;
    TForm1 form(browser);
    form.show();
    QApplication::processEvents();
    auto *search = form.findChild<QPushButton *>(QStringLiteral("Button_Search1"));
    auto *titles = form.findChild<QListWidget *>(QStringLiteral("ListBox_Title"));
    const LinkSnapshot page = LargePage();

    QList<double> fresh;
    QList<double> repeated;
    for (int run = 0; run < Runs; ++run) {
        search->setEnabled(true);
        search->click();
        QApplication::processEvents();

        QElapsedTimer timer;
        timer.start();
        browser->Complete(page);
        fresh.append(timer.nsecsElapsed() / 1e6);

        // The same page again, as when a page reports several completed downloads.
        timer.restart();
        browser->Complete(page);
        repeated.append(timer.nsecsElapsed() / 1e6);
        QApplication::processEvents(); // let the list paint between runs
    }
    if (titles->count() != LinkCount * 7 / 10) {
        std::fprintf(stderr, "unexpected record count %d\n", titles->count());
        return 2;
    }

    bool met = Report("harvest 10,000 links, new search", fresh, TargetMs);
    met &= Report("harvest the same 10,000 links again", repeated, TargetMs);
    return met ? 0 : 1;
}
