/*
 * Shows either search pages or share checks in one progress bar; each call resets format, range
 * and value, then mirrors the drawn text into the accessible description.
 */
#include "StatusProgress.h"

StatusProgress::StatusProgress(QWidget *parent) : QProgressBar(parent)
{
    setAccessibleName(QStringLiteral("进度"));
    setMaximumSize(150, 15);
    hide();
}

void StatusProgress::ShowPages(int asked, int total)
{
    setFormat(QStringLiteral("查询 %v/%m"));
    setRange(0, total);
    setValue(asked);
    show();
    DescribeAsShown();
}

void StatusProgress::ShowChecks(int done, int total, bool running, bool paused)
{
    setFormat(paused ? QStringLiteral("检查已暂停") : QStringLiteral("检查 %v/%m"));
    // A total of 0 gives a range of 0 to 1 rather than 0 to 0, which QProgressBar would draw as
    // busy.
    setRange(0, qMax(1, total));
    setValue(done);
    setVisible(running || paused);
    DescribeAsShown();
}

void StatusProgress::DescribeAsShown()
{
    if (accessibleDescription() != text())
        setAccessibleDescription(text());
}
