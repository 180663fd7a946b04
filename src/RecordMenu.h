#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

class QAction;
class QListWidget;
class QMenu;

// The result list's record menu, opened by a right-click, the Menu key or Shift+F10:
// 打开 (Enter), 复制链接 (Ctrl+C), 复制全部链接, 重新检查 and 隐藏已失效的资源. Ctrl+C on the list copies
// the selected record's address without the menu. Copies go to the clipboard only, never to the
// selection that a middle click pastes. Opening is the window's: the menu asks for it.
class RecordMenu : public QObject
{
    Q_OBJECT

public:
    explicit RecordMenu(QListWidget *list);

    QMenu *Menu() const { return m_menu; }
    QAction *OpenAction() const { return m_open; }
    QAction *CopyAction() const { return m_copy; }
    QAction *CopyAllAction() const { return m_copyAll; }
    QAction *HideGoneAction() const { return m_hideGone; }
    QAction *RecheckAction() const { return m_recheck; }

    // Copies the selected record's address as it opens; nothing when no record is selected.
    void CopySelected();
    // Copies every record that is not gone, shown or hidden, one a line.
    void CopyAll();
    // Hides the rows of dead records, or shows them again; they stay in the list.
    void HideGone(bool hide);

Q_SIGNALS:
    void OpenRequested();
    // 重新检查: the selected record's share is to be visited again, ahead of the others.
    void RecheckRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void PopUp(const QPoint &globalPos);
    void PopUpAtCurrentRow();
    void HideGoneRows(int first, int last);

    QListWidget *m_list;
    QMenu *m_menu;
    QAction *m_open;
    QAction *m_copy;
    QAction *m_copyAll;
    QAction *m_recheck;
    QAction *m_hideGone;
};

// What 复制全部链接 copies from the list: for each record that is not gone, in list order, its
// title, a blank and the address it opens, one a line.
QString AllLinksText(const QListWidget *list);
