/*
 * Plays the browser for tests. Navigate records each address and can be made to throw, ReadLinks
 * answers with the test's document at once or holds the read, and Complete, Parsed and the release
 * methods let a test decide when loads finish and when held reads are answered. A history list
 * with a current index stands in for an engine's: Enter drops the entries after the current one
 * before appending, and GoBack steps the index down and replays the earlier entry as a download.
 */
#include "FakeBrowser.h"

#include "AppError.h"

void FakeBrowser::Navigate(const QString &address)
{
    if (failingNavigations > 0) {
        --failingNavigations;
        throw AppError(QStringLiteral("Navigation failed"));
    }
    navigations.append(address);
    // The engine loads its blank page quietly; it is an entry all the same.
    if (address == u"about:blank") {
        LinkSnapshot blank;
        blank.address = address;
        document = blank;
        Enter(blank);
    }
}

void FakeBrowser::Enter(const LinkSnapshot &entry)
{
    // Drops the entries ahead of the current one: with history [A, B, C] at index 1 after going
    // back, entering D gives [A, B, D] at index 2; on an empty history the index is -1 and nothing
    // stays.
    m_history.resize(m_current + 1);
    m_history.append(entry);
    m_current = m_history.size() - 1;
    Q_EMIT HistoryChanged();
}

void FakeBrowser::GoBack()
{
    ++backs;
    // CanGoBack needs an index above 0; the call is counted even when there is nothing to go back
    // to.
    if (!CanGoBack())
        return;
    --m_current;
    document = m_history.at(m_current);
    Q_EMIT HistoryChanged();
    // Going back is reported as a begin and a completion, as the engine reloading the entry would.
    Q_EMIT DownloadBegin();
    Q_EMIT DownloadComplete();
}

void FakeBrowser::ClearHistory()
{
    ++historyClears;
    // Only the current entry stays; on an empty history the index stays -1.
    if (m_current >= 0)
        m_history = {m_history.at(m_current)};
    m_current = m_history.size() - 1;
    Q_EMIT HistoryChanged();
}

void FakeBrowser::ReadLinks(LinksCallback callback)
{
    if (holdLinks)
        m_heldReads.append({std::move(callback), document, false});
    else
        callback(document);
}

void FakeBrowser::Complete(const LinkSnapshot &loaded)
{
    document = loaded;
    Enter(loaded);
    Q_EMIT DownloadComplete();
}

void FakeBrowser::Parsed(const LinkSnapshot &loading)
{
    document = loading;
    Q_EMIT DocumentParsed();
}

bool FakeBrowser::AskForNewWindow()
{
    bool cancel = false;
    Q_EMIT NewWindow(&cancel);
    return cancel;
}

void FakeBrowser::Answer(const HeldRead &read)
{
    LinkSnapshot snapshot = read.snapshot;
    snapshot.late = read.gaveUp;
    read.callback(snapshot);
}

void FakeBrowser::ReleaseLinks()
{
    // The list is emptied before any callback runs, so reads started from a callback are held
    // afresh and not answered in this pass.
    const auto held = std::exchange(m_heldReads, {});
    for (const HeldRead &read : held)
        Answer(read);
}

void FakeBrowser::ReleaseLastLinks()
{
    if (!m_heldReads.isEmpty())
        Answer(m_heldReads.takeLast());
}

void FakeBrowser::GiveUpLinks()
{
    // Answers may start new reads; those are not given up on here.
    const qsizetype count = m_heldReads.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (m_heldReads.at(i).gaveUp)
            continue;
        m_heldReads[i].gaveUp = true;
        // Copied before the call: a callback that starts a read appends to the list, which can
        // move its elements.
        const LinksCallback callback = m_heldReads.at(i).callback;
        LinkSnapshot unanswered{{}, false};
        // The read stays held with gaveUp set, so ReleaseLinks later answers it again marked late.
        unanswered.givenUp = true;
        callback(unanswered);
    }
}

LinkSnapshot Links(std::initializer_list<std::pair<const char *, const char *>> links,
                   bool complete)
{
    LinkSnapshot snapshot;
    for (const auto &[href, text] : links)
        snapshot.links.append({QString::fromUtf8(href), QString::fromUtf8(text)});
    snapshot.complete = complete;
    return snapshot;
}
