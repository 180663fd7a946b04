/*
 * Runs the background share checks one at a time. EnqueueRows and Recheck add records to a queue
 * of persistent indexes. StartSoon arms a single-shot timer that keeps the spacing since the last
 * start or answer, and StartNext takes the front record and asks the browser to visit it. Answer
 * classifies the visit, writes status, reason and details into the record's roles, counts pushback
 * in a row, and then either schedules the next check or lets the browser go. m_checking keeps to
 * one visit at a time, m_generation lets Drop and the destructor disown late answers, and m_paused
 * diverts records into m_heldBack.
 */
#include "ShareChecker.h"

#include "FixedValues.h"
#include "RecordItem.h"
#include "ShareCheck.h"
#include "ShareDetails.h"
#include "ShareStatus.h"
#include "SiteFacts.h"

#include <QListWidget>

namespace {

// Resume compares reasons with this exact text, so it clears only what a pause wrote and leaves
// any later check's reason alone.
const QString PausedReason = QStringLiteral("未检查：网盘要求验证，已暂停检查");
const QString FailedPrefix = QStringLiteral("检查未成功：");

// Writes only when the role's value differs, so an unchanged answer makes no model write; the
// const_cast is needed because a persistent index hands out only a const model.
void SetRole(const QPersistentModelIndex &record, const QVariant &value, int role)
{
    if (record.data(role) != value)
        const_cast<QAbstractItemModel *>(record.model())->setData(record, value, role);
}

// Details are read only from a visit that found the share open; any other status, or open-page
// data that cannot be read, gives a null value that Answer stores to erase earlier details.
QVariant DetailsOfVisit(ShareStatus status, const ShareVisit &visit)
{
    if (status != ShareStatus::Open)
        return {};
    const std::optional<ShareDetails> details = ReadShareDetails(visit.dataScripts, visit.text);
    return details ? QVariant::fromValue(*details) : QVariant();
}

} // namespace

// The timer is single-shot because StartSoon re-arms it for each next check with the time still
// left.
ShareChecker::ShareChecker(Browser *browser, QListWidget *records, QObject *parent)
    : QObject(parent), m_browser(browser), m_records(records)
{
    m_startTimer.setSingleShot(true);
    // A coarse timer may fire a little early; the spacing is a promise.
    m_startTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_startTimer, &QTimer::timeout, this, &ShareChecker::StartNext);
}

ShareChecker::~ShareChecker()
{
    // Bumping the generation makes any answer still on its way a no-op even if the browser calls
    // back; the browser is told to drop checks only when one is in flight.
    ++m_generation;
    if (m_browser && m_checking)
        m_browser->DropShareChecks();
}

QString ShareChecker::AddressOf(const QModelIndex &record) const
{
    return record.data(RecordRoles::Address).toString();
}

void ShareChecker::EnqueueRows(int first, int last)
{
    if (!m_records)
        return;
    QAbstractItemModel *model = m_records->model();
    bool added = false;
    // The range is clamped to existing rows: first = -3, last = 100 over 5 rows reads rows 0 to 4.
    for (int row = qMax(0, first); row <= last && row < model->rowCount(); ++row) {
        const QPersistentModelIndex record(model->index(row, 0));
        if (!SiteFacts::IsShareHostAddress(AddressOf(record)))
            continue;
        // Records found during a pause are still counted in Total, so the progress shows them as
        // asked for but not done.
        if (m_paused)
            HoldBack(record);
        else
            m_queue.append(record);
        ++m_total;
        added = true;
    }
    if (added) {
        // The timer and the signal fire only when at least one row passed the share-host test.
        StartSoon();
        Q_EMIT ProgressChanged();
    }
}

void ShareChecker::Recheck(int row)
{
    if (!m_records || row < 0 || row >= m_records->count())
        return;
    const QPersistentModelIndex record(m_records->model()->index(row, 0));
    if (!SiteFacts::IsShareHostAddress(AddressOf(record)))
        return;
    // A record already queued or held back was counted once already; only a record asked for anew,
    // such as one already answered, grows Total. Prepending makes it next even while paused,
    // because a pause stops only what it moved aside.
    if (m_queue.removeAll(record) == 0 && m_heldBack.removeAll(record) == 0)
        ++m_total;
    m_queue.prepend(record);
    StartSoon();
    Q_EMIT ProgressChanged();
}

void ShareChecker::Resume()
{
    if (!m_paused)
        return;
    m_paused = false;
    m_pushbackInRow = 0;
    for (const QPersistentModelIndex &record : std::as_const(m_heldBack)) {
        if (record.isValid() && record.data(RecordRoles::Reason) == PausedReason)
            SetRole(record, QString(), RecordRoles::Reason);
    }
    // Held-back records go after anything Recheck queued meanwhile, in the order they were held.
    m_queue.append(m_heldBack);
    m_heldBack.clear();
    StartSoon();
    Q_EMIT ProgressChanged();
}

void ShareChecker::Drop()
{
    // The generation changes first so that an answer arriving after this call is ignored.
    // m_sinceLastCheck is kept, so the next search's first visit still keeps the spacing, and
    // m_walking is left as it was.
    ++m_generation;
    m_startTimer.stop();
    const bool wasChecking = m_checking;
    m_checking = false;
    m_paused = false;
    m_pushbackInRow = 0;
    m_queue.clear();
    m_heldBack.clear();
    m_done = 0;
    m_total = 0;
    if (wasChecking && m_browser)
        m_browser->DropShareChecks();
    Q_EMIT ProgressChanged();
}

void ShareChecker::SetWalking(bool walking)
{
    m_walking = walking;
    if (m_walking)
        m_startTimer.stop();
    else
        StartSoon();
}

void ShareChecker::StartSoon()
{
    // With a spacing of S ms and the last start or answer 300 ms ago, the timer waits S - 300 ms;
    // with no check yet, it fires at once.
    if (m_walking || m_checking || m_queue.isEmpty() || m_startTimer.isActive())
        return;
    const qint64 since = m_sinceLastCheck.isValid() ? m_sinceLastCheck.elapsed()
                                                    : FixedValues::ShareCheckSpacingMs;
    m_startTimer.start(int(qMax<qint64>(0, FixedValues::ShareCheckSpacingMs - since)));
}

void ShareChecker::StartNext()
{
    if (m_walking || m_checking)
        return;
    // The timer may fire before the spacing has passed, and StartNext may also be reached by other
    // paths; in either case it re-arms for the remainder instead of starting.
    if (m_sinceLastCheck.isValid() && m_sinceLastCheck.elapsed() < FixedValues::ShareCheckSpacingMs) {
        StartSoon();
        return;
    }
    // Records that left the list meanwhile are no longer checked, nor counted.
    while (!m_queue.isEmpty() && !m_queue.first().isValid()) {
        m_queue.removeFirst();
        // A record removed from the list leaves Total too, so Done can still reach Total.
        --m_total;
    }
    // Without a browser the queue is left in place and nothing starts.
    if (m_queue.isEmpty() || !m_browser) {
        LetGoWhenIdle();
        Q_EMIT ProgressChanged();
        return;
    }
    const QPersistentModelIndex record = m_queue.takeFirst();
    // m_checking is set before the browser is asked, so an answer delivered from inside CheckShare
    // still passes Answer's guard.
    m_checking = true;
    // Restarted here and again in Answer, so the spacing holds from both the start and the end of
    // each visit.
    m_sinceLastCheck.start();
    const QPointer<ShareChecker> self(this);
    const quint64 generation = m_generation;
    const auto answer = [self, generation, record](const ShareVisit &visit) {
        // The checker may be gone, or a new search begun, by the time the answer comes.
        if (self && self->m_generation == generation)
            self->Answer(record, visit);
    };
    // If the browser throws, the answer is given at once with a visit that carries only the error
    // text, so the count, reason and pushback tally move as for any answer.
    try {
        m_browser->CheckShare(AddressOf(record), answer);
    } catch (const std::exception &error) {
        // A browser that cannot be made cannot visit: the record cannot be told.
        ShareVisit failed;
        failed.error = QString::fromUtf8(error.what());
        answer(failed);
    }
}

void ShareChecker::Answer(const QPersistentModelIndex &record, const ShareVisit &visit)
{
    // An answer with no check running is ignored, so Done is counted once per visit.
    if (!m_checking)
        return;
    m_checking = false;
    m_sinceLastCheck.start();
    // Done counts every answered visit, including those for records that have left the list.
    ++m_done;
    const ShareCheckResult result = ClassifyShareVisit(visit);
    if (record.isValid()) {
        if (result.Tells()) {
            ShareStatus status = result.status;
            // The page can only say that a code is needed; a record that already holds a code is
            // shown as having one.
            if (status == ShareStatus::NeedsCode && !record.data(RecordRoles::Code).toString().isEmpty())
                status = ShareStatus::HasCode;
            SetRole(record, int(status), RecordRoles::Status);
            SetRole(record, true, RecordRoles::Checked);
            SetRole(record, QString(), RecordRoles::Reason);
            // What the share holds comes from a visit that found it live; one that found it
            // otherwise makes what an earlier one read untrue.
            SetRole(record, DetailsOfVisit(result.status, visit), RecordRoles::Details);
        } else {
            // What was known stands: the engine's word, or an earlier visit's (and what it read
            // of the share's contents).
            if (RecordStatus(record.data(RecordRoles::Status)) == ShareStatus::Unknown)
                SetRole(record, int(ShareStatus::Undetermined), RecordRoles::Status);
            SetRole(record, FailedPrefix + result.reason, RecordRoles::Reason);
        }
    }
    // Any answer without pushback resets the tally; with a limit of 3, the answers pushback,
    // pushback, fine, pushback leave it at 1.
    m_pushbackInRow = result.pushback ? m_pushbackInRow + 1 : 0;
    // Pause moves whatever is still queued into m_heldBack, so the next StartSoon finds nothing to
    // start.
    if (m_pushbackInRow >= PushbackLimit && !m_paused)
        Pause();
    if (m_queue.isEmpty())
        LetGoWhenIdle();
    else
        StartSoon();
    Q_EMIT ProgressChanged();
}

void ShareChecker::Pause()
{
    m_paused = true;
    // Stopping the timer keeps a pending start from taking a record after the queue has been moved
    // aside.
    m_startTimer.stop();
    for (const QPersistentModelIndex &record : std::as_const(m_queue))
        HoldBack(record);
    m_queue.clear();
}

void ShareChecker::HoldBack(const QPersistentModelIndex &record)
{
    // Invalid records are held back too, so Resume returns them to the queue, where StartNext
    // removes them and takes them out of Total.
    m_heldBack.append(record);
    if (record.isValid())
        SetRole(record, PausedReason, RecordRoles::Reason);
}

void ShareChecker::LetGoWhenIdle()
{
    // Nothing left to visit: the browser frees its check page until the next check.
    if (!m_checking && m_queue.isEmpty() && m_browser)
        m_browser->DropShareChecks();
}
