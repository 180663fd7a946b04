#pragma once

#include <QObject>
#include <QPoint>
#include <QString>

class QAction;
class QListWidget;
class QMenu;
class RecordVisibility;

// The result list's record menu, opened by a right-click, the Menu key or Shift+F10:
// 打开 (Enter), 查看详情 (Space), 复制链接 (Ctrl+C), 复制全部链接 (复制显示的链接 while a filter is on),
// 重新检查, 继续检查 (only while the checks are paused), 筛选… (Ctrl+F) and 隐藏已失效的资源. Ctrl+C
// and Space on the list act on the selected record without the menu. Copies go to the clipboard
// only, never to the selection that a middle click pastes. Opening, the details, filtering and
// going on with the checks are the window's: the menu asks for them. Which rows are shown is
// `shown`'s to decide; the menu only turns 隐藏已失效的资源 on and off there.
class RecordMenu : public QObject
{
    Q_OBJECT

public:
    RecordMenu(QListWidget *list, RecordVisibility *shown);

    QMenu *Menu() const { return m_menu; }
    QAction *OpenAction() const { return m_open; }
    QAction *DetailsAction() const { return m_details; }
    QAction *CopyAction() const { return m_copy; }
    QAction *CopyAllAction() const { return m_copyAll; }
    QAction *HideGoneAction() const { return m_hideGone; }
    QAction *RecheckAction() const { return m_recheck; }
    QAction *FilterAction() const { return m_filter; }
    QAction *ResumeAction() const { return m_resume; }

    // Copies the selected record's address as it opens; nothing when no record is selected.
    void CopySelected();
    // Copies every shown record that is not gone, one a line: with no filter on, every record
    // that is not gone.
    void CopyAll();
    // Hides the rows of dead records, or shows them again; they stay in the list.
    void HideGone(bool hide);
    // Offers 继续检查 while the checks are paused, and only then.
    void OfferResume(bool paused);

Q_SIGNALS:
    void OpenRequested();
    // 重新检查: the selected record's share is to be visited again, ahead of the others.
    void RecheckRequested();
    // 筛选…: the filter bar is asked for.
    void FilterRequested();
    // 继续检查: the paused checks are to go on.
    void ResumeRequested();
    // 查看详情: what the selected record's share holds is to be shown.
    void DetailsRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void PopUp(const QPoint &globalPos);
    void PopUpAtCurrentRow();
    void NameCopyAll(bool filterOn);

    QListWidget *m_list;
    RecordVisibility *m_shown;
    QMenu *m_menu;
    QAction *m_open;
    QAction *m_details;
    QAction *m_copy;
    QAction *m_copyAll;
    QAction *m_recheck;
    QAction *m_filter;
    QAction *m_resume;
    QAction *m_hideGone;
};

// What 复制全部链接 (复制显示的链接) copies from the list: for each shown record that is not gone,
// in list order, its title, what the share holds when known ("（12 个文件 · 3.2 GB）"), a blank
// and the address it opens, one a line.
QString AllLinksText(const QListWidget *list);
