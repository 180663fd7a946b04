#pragma once

#include "browser/Browser.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTimer>

class QListWidget;

// Visits the listed shares one by one in the background and adds what each visit finds to the
// record: a visit that tells (可打开, 需提取码, 已失效) sets the status; one that cannot tell leaves
// the engine's word standing (a record of which nobody said anything becomes 无法确定) and says
// why in the record's reason. Only records whose address is on the netdisk's share hosts are
// checked. One check at a time, and each starts at least FixedValues::ShareCheckSpacingMs after
// the one before was answered (so also after it started): the netdisk sees the visits that far
// apart however long each took. After PushbackLimit visits in a row that end in pushback or in
// no answer, checking pauses for this search: the records left keep the engine's words, marked
// as not checked and why, until Resume or a new search.
class ShareChecker : public QObject
{
    Q_OBJECT

public:
    static constexpr int PushbackLimit = 3;

    // Neither the browser nor the list is owned; either may go first.
    ShareChecker(Browser *browser, QListWidget *records, QObject *parent = nullptr);
    ~ShareChecker() override;

    // Queues the checkable records of rows first..last, in list order.
    void EnqueueRows(int first, int last);
    // Checks the record again, next, even while checking is paused.
    void Recheck(int row);
    // Lifts a pause: the records left are checked after all.
    void Resume();
    // Forgets every check (a new search): nothing queued is visited, and no answer still on
    // its way is applied.
    void Drop();
    // While the search walks its result pages, checks wait: the result pages come first, and a
    // check (above all the first, which starts the check page's process) would slow them.
    // Records found meanwhile stay queued. Checks begin once a search has walked its pages, so
    // a new checker waits for SetWalking(false).
    void SetWalking(bool walking);

    // Checks answered and checks asked for since the last Drop (the records a pause holds back
    // among them); Running() while a check runs or waits its turn.
    int Done() const { return m_done; }
    int Total() const { return m_total; }
    bool Running() const { return m_checking || !m_queue.isEmpty(); }
    bool Paused() const { return m_paused; }

Q_SIGNALS:
    // Done(), Total(), Running() or Paused() changed.
    void ProgressChanged();

private:
    void StartSoon();
    void StartNext();
    void Answer(const QPersistentModelIndex &record, const ShareVisit &visit);
    void Pause();
    void HoldBack(const QPersistentModelIndex &record);
    void LetGoWhenIdle();
    QString AddressOf(const QModelIndex &record) const;

    QPointer<Browser> m_browser;
    QPointer<QListWidget> m_records;
    QList<QPersistentModelIndex> m_queue;
    // The records a pause keeps from being checked, in list order.
    QList<QPersistentModelIndex> m_heldBack;
    QTimer m_startTimer;
    QElapsedTimer m_sinceLastCheck; // restarted when a check starts and when it is answered
    // Changes with every Drop, so that an answer can tell whether it still belongs.
    quint64 m_generation = 0;
    bool m_checking = false;
    bool m_walking = true;
    bool m_paused = false;
    int m_pushbackInRow = 0;
    int m_done = 0;
    int m_total = 0;
};
