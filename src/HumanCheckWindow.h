#pragma once

#include <QDialog>
#include <QPointer>
#include <QRect>

class QLabel;
class QPushButton;
class QVBoxLayout;

// The window that shows the search engine's human check: a line telling the user what to do,
// the hidden browser's own page (so that what the check leaves behind, its cookies, stays with
// the search), and two buttons. It borrows the browser's view while it is shown and puts it back
// where it was, as it was, when it goes.
class HumanCheckWindow : public QDialog
{
    Q_OBJECT

public:
    explicit HumanCheckWindow(QWidget *owner);
    ~HumanCheckWindow() override;

    // Shows the window with the view in it (nullptr: without a page); a view already shown stays.
    void ShowPage(QWidget *view);
    // Closes the window without stopping anything and gives the view back.
    void Dismiss();

    QPushButton *StopButton() const { return m_stop; }
    QPushButton *OpenButton() const { return m_open; }
    QPushButton *BackButton() const { return m_back; }

Q_SIGNALS:
    // "停止查询", the close box or Esc: the user gives up the check.
    void StopRequested();
    // "在浏览器中打开": the user wants the check's page in the default browser.
    void OpenInBrowserRequested();
    // "返回" or Alt+Left: back to the page before (the check) from a page the user went to.
    // The owner keeps the button enabled only while there is such a page.
    void BackRequested();

protected:
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ReturnPage();

    QLabel *m_line;
    QVBoxLayout *m_layout;
    QPushButton *m_back;
    QPushButton *m_open;
    QPushButton *m_stop;

    // The borrowed view and where it came from.
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_viewParent;
    QRect m_viewGeometry;
    Qt::FocusPolicy m_viewFocusPolicy = Qt::NoFocus;
    bool m_viewWasHidden = false;
    QString m_viewAccessibleName;
};
