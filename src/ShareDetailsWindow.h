#pragma once

#include <QDialog>
#include <QPersistentModelIndex>
#include <QPointer>

class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;

// The window 查看详情 opens: what one record's share holds, as far as its check read it (every
// entry with its kind and size, when it was shared, until when it lasts, who shared it), with
// 打开 and 复制链接. Everything from a page shows as plain text. While it shows a record it
// follows the record's changes, so a check that ends meanwhile shows at once; a record that
// leaves the list (a new search) stays shown as it was.
class ShareDetailsWindow : public QDialog
{
    Q_OBJECT

public:
    explicit ShareDetailsWindow(QWidget *owner);

    // Shows the record in the list's row, brings the window up and puts the focus in it.
    void ShowRecord(QListWidget *list, int row);

    QTreeWidget *Entries() const { return m_entries; }
    QPushButton *OpenButton() const { return m_open; }
    QPushButton *CopyButton() const { return m_copy; }

private:
    void Refresh();
    void Open();
    void CopyLink();

    QPointer<QListWidget> m_list;
    QPersistentModelIndex m_record;
    QString m_address; // as the record opens it

    QLabel *m_title;
    QLabel *m_summary;
    QLabel *m_sharedOn;
    QLabel *m_expiry;
    QLabel *m_sharer;
    QTreeWidget *m_entries;
    QLabel *m_note;
    QPushButton *m_open;
    QPushButton *m_copy;
    QPushButton *m_close;
};
