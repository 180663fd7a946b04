// How long the result filter takes to apply one key stroke to 1,000 records, with the window on
// screen: the rows shown or hidden and the count, and then with the list laid out and painted
// anew. Half of the records hold the entries a visit read of their share.
#include "BenchReport.h"
#include "FakeBrowser.h"
#include "FormAccess.h"
#include "ShareDetails.h"
#include "ShareStatus.h"
#include "Unit1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace {

// Each run times one first key stroke and six later ones, so the report gets 15 first samples and
// 90 later ones.
constexpr int RecordCount = 1000;
constexpr int EntriesPerShare = 20;
constexpr int Runs = 15;
constexpr double TargetMs = 3.0;

// Ends every title except those of records whose index leaves 3 when divided by 5.
const QString LiveEnd = QStringLiteral("_免费高速下载|百度网盘-分享无限制");

LinkSnapshot ResultPages()
{
    static const QString names[] = {
        QStringLiteral("高等数学 第七版 同济大学 习题全解.pdf"),
        QStringLiteral("阿凡达 2009 蓝光 1080P 中英双字.mkv"),
        QStringLiteral("周杰伦 全部专辑 无损音乐 合集.zip"),
        QStringLiteral("Ｐｙｔｈｏｎ 编程 从入门到实践 第二版.epub"),
        QStringLiteral("绿色软件 工具箱 2023 最新版.exe"),
        QStringLiteral("风景摄影 高清壁纸 4K 图片合集.rar"),
    };
    LinkSnapshot page;
    page.links.reserve(RecordCount);
    for (int i = 0; i < RecordCount; ++i) {
        // Every name holds "第", so the one-character filter matches each record by its name. For
        // example, i = 7 gives names[1] followed by " 第7部分".
        const QString name = names[i % 6] + QStringLiteral(" 第%1部分").arg(i);
        // Most live, some asking for a code, some gone, as a search's results are.
        const QString title = i % 5 == 3 ? QStringLiteral("百度网盘 请输入提取码") : name + LiveEnd;
        // Records 0, 7, 14 and so on end their text with this note, and the rest end with nothing.
        const QString says = i % 7 == 0 ? QStringLiteral(" 啊哦，分享的文件已经被取消了") : QString();
        // Each address carries the index, so all 1,000 records are distinct.
        page.links.append({QStringLiteral("https://pan.baidu.com/s/1Bench%1xYz").arg(i), title, true,
                           title + QStringLiteral(" 网盘分享的文件，分享者：用户%1，欢迎转存。").arg(i * 7)
                               + says});
    }
    return page;
}

ShareDetails Entries(int record)
{
    // Entry e takes kinds[e % 6], so the 20 entries cycle through the six kinds three times and
    // then take two more.
    static const char16_t *const kinds[] = {u".mp4", u".mp3", u".jpg", u".pdf", u".zip", u".exe"};
    ShareDetails details;
    for (int e = 0; e < EntriesPerShare; ++e) {
        ShareEntry entry;
        entry.name = QStringLiteral("资料 %1-%2 附件").arg(record).arg(e) + QString::fromUtf16(kinds[e % 6]);
        entry.kind = KindFromName(entry.name);
        details.entries.append(entry);
    }
    // Matches the number of entries appended above.
    details.entryCount = EntriesPerShare;
    return details;
}

double Ms(const QElapsedTimer &timer)
{
    // Nanoseconds to fractional milliseconds, so strokes under one millisecond still register.
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    auto *browser = new FakeBrowser;
    TForm1 form(browser);
    form.show();
    QApplication::processEvents();
    auto *titles = form.findChild<QListWidget *>(QStringLiteral("ListBox_Title"));
    auto *field = form.findChild<QLineEdit *>(QStringLiteral("FilterText"));
    const LinkSnapshot page = ResultPages();

    QList<double> first;
    QList<double> later;
    QList<double> laterPainted;
    // Stays -1 until the first run ends; only the last run's figure is checked.
    int shownAfterOneWord = -1;
    for (int run = 0; run < Runs; ++run) {
        // A new search: the filter reads every record afresh.
        QTest::keyClick(field, Qt::Key_Escape);
        PressSearch(form);
        browser->Complete(page);
        // Row numbers stand in for record numbers, so rows 0, 2, 4 and so on each get 20 entries
        // under RecordRoles::Details.
        for (int row = 0; row < titles->count(); row += 2)
            titles->item(row)->setData(RecordRoles::Details, QVariant::fromValue(Entries(row)));
        QTest::keyClick(&form, Qt::Key_F, Qt::ControlModifier);
        // Handles the events left by the completion and the shortcut here, so they fall outside
        // the timed stroke.
        QApplication::processEvents();

        QElapsedTimer timer;
        timer.start();
        // The timer covers only the work done within the call. Layout and painting wait for
        // processEvents below and are left out of first.
        TypeText(field, QStringLiteral("第"));
        first.append(Ms(timer));
        QApplication::processEvents();

        // Typing on, then taking it back, each a key stroke.
        for (const QString &key : {QStringLiteral("七"), QStringLiteral(" "), QStringLiteral("1"),
                                   QStringLiteral("\b"), QStringLiteral("\b"), QStringLiteral("\b")}) {
            timer.restart();
            if (key == u"\b")
                QTest::keyClick(field, Qt::Key_Backspace);
            else
                TypeText(field, key);
            // For each stroke, later is read before processEvents and laterPainted after it, on
            // the same timer. So each painted figure is at least its unpainted one.
            later.append(Ms(timer));
            QApplication::processEvents();
            laterPainted.append(Ms(timer));
        }
        // Shown rows are all rows minus the hidden ones. By now the three backspaces have taken
        // the field back to "第".
        shownAfterOneWord = titles->count() - [&] {
            int hidden = 0;
            for (int row = 0; row < titles->count(); ++row)
                hidden += titles->isRowHidden(row);
            return hidden;
        }();
    }
    // Checks the last run: all 1,000 rows are listed, the field reads "第", and 1000 * 4 / 5 = 800
    // rows are shown. The 200 hidden records are those titled without "第". Exit code 2 keeps a
    // wrong state apart from a missed target.
    if (titles->count() != RecordCount || field->text() != u"第"
        || shownAfterOneWord != RecordCount * 4 / 5) {
        std::fprintf(stderr, "unexpected state: %d records, field \"%s\", %d shown\n", titles->count(),
                     qPrintable(field->text()), shownAfterOneWord);
        return 2;
    }

    bool met = Report("filter 1,000 records: first key stroke", first, TargetMs);
    // The &= keeps met false once any report returns false.
    met &= Report("filter 1,000 records: a later key stroke", later, TargetMs);
    // Painting is allowed twice the budget, 6 ms.
    met &= Report("  the same, with the list laid out and painted", laterPainted, TargetMs * 2);
    return met ? 0 : 1;
}
