#pragma once

// The status bar's progress: the result pages of a search, then the checks of their shares.

#include <QProgressBar>

// Screen readers read the same words as its description. Hidden until it is given something
// that runs.
class StatusProgress : public QProgressBar
{
    Q_OBJECT

public:
    explicit StatusProgress(QWidget *parent = nullptr);

    // A search walks its result pages: `asked` of `total` (those asked for and those queued).
    void ShowPages(int asked, int total);
    // The checks of the shares found: shown while they run, and while they are paused, saying so.
    void ShowChecks(int done, int total, bool running, bool paused);

private:
    void DescribeAsShown();
};
