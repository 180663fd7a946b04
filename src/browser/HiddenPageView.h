#pragma once

#include <QWebEngineView>

// The view that shows a hidden page to the user (the search page in the human check's window).
// The engine asks the view, not the page, for some of its choosers (the colour dialog, and the
// view's own file and script dialogs should the page leave them to it). None of them is ever
// shown: every dialog the engine makes on the view is kept off the screen and closed as soon as
// it is opened, which answers the page "nothing chosen".
class HiddenPageView : public QWebEngineView
{
    Q_OBJECT

public:
    explicit HiddenPageView(QWidget *parent = nullptr);

protected:
    void childEvent(QChildEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
