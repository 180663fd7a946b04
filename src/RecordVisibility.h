#pragma once

#include "RecordFilter.h"

#include <QHash>
#include <QObject>

class QListWidget;
class QListWidgetItem;

// Which of the result list's records are shown. Two rules hide rows, 隐藏已失效的资源 and the
// filter, and only this decides, from both at once, so that neither undoes the other. It follows
// the list: records that arrive, and records whose status, text or share details change, are
// shown or hidden at once. A hidden record is never the selected one, so that whatever acts on
// the selection (open, copy, the record menu) acts on a shown record.
class RecordVisibility : public QObject
{
    Q_OBJECT

public:
    explicit RecordVisibility(QListWidget *list);

    void SetHideGone(bool hide);
    bool HidesGone() const { return m_hideGone; }

    void SetFilter(const RecordFilter &filter);
    const RecordFilter &Filter() const { return m_filter; }
    bool FilterOn() const { return m_filter.IsOn(); }

    int Shown() const;
    int Total() const;

Q_SIGNALS:
    // The number of records shown, or of all records, changed.
    void CountChanged(int shown, int total);
    // The filter was turned on or off.
    void FilterOnChanged(bool on);

private:
    void Apply(int first, int last);
    bool Shows(int row);
    const FilterFacts &FactsOf(const QListWidgetItem *item);
    void Forget(int first, int last);
    void TellCount();

    QListWidget *m_list;
    bool m_hideGone = false;
    RecordFilter m_filter;
    int m_hidden = 0; // rows hidden now
    int m_toldShown = -1;
    int m_toldTotal = -1;
    // The facts of the records the filter has read, worked out once for each (folding a text
    // and its entries' names at every key stroke would cost more than the comparing).
    QHash<const QListWidgetItem *, FilterFacts> m_facts;
};
