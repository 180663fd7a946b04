#pragma once

#include "RecordFilter.h"

#include <QFrame>
#include <QList>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class RecordVisibility;

// The filter bar, shown on demand over the result list's last rows as a browser's find bar is:
// a text field, the kind toggles 视频 音频 图片 文档 压缩包 软件, 只看可打开, the count ("显示 12 /
// 共 57") and a close button. The list keeps its place and size; its rows scroll above the bar,
// its scroll bars beside and below it.
// What the user sets applies as it changes; Esc or the close button clears it and hides the
// bar. "/" in the list opens it; Down or Enter in its text field goes to the first record shown.
class FilterBar : public QFrame
{
    Q_OBJECT

public:
    // Made hidden, as a child of the list's parent.
    FilterBar(QListWidget *list, RecordVisibility *shown);

    // Shows the bar if it is hidden, and puts the focus in its text field with its text selected.
    void Open();
    // Clears the filter and hides the bar; the focus, if it was in the bar, goes to the list.
    void Close();

    QLineEdit *Field() const { return m_field; }
    QPushButton *KindButton(FileKind kind) const;
    QPushButton *OpenOnlyButton() const { return m_openOnly; }
    QLabel *Count() const { return m_count; }
    QPushButton *CloseButton() const { return m_close; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct KindButtonOf
    {
        FileKind kind;
        QPushButton *button;
    };

    QPushButton *AddToggle(const QString &caption);
    void Apply();
    void ShowCount();
    void Place();
    void FitToText();
    void GoToFirstShown();

    QListWidget *m_list;
    RecordVisibility *m_shown;
    QLineEdit *m_field;
    QList<KindButtonOf> m_kinds;
    QPushButton *m_openOnly;
    QLabel *m_count;
    QPushButton *m_close;
    bool m_placing = false;
    bool m_fitted = false;
};
