#include "FakeBrowser.h"

#include "AppError.h"

void FakeBrowser::Navigate(const QString &address)
{
    if (failingNavigations > 0) {
        --failingNavigations;
        throw AppError(QStringLiteral("Navigation failed"));
    }
    navigations.append(address);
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

void FakeBrowser::ReleaseLinks()
{
    const auto held = std::exchange(m_heldReads, {});
    for (const HeldRead &read : held) {
        LinkSnapshot snapshot = read.snapshot;
        snapshot.late = read.gaveUp;
        read.callback(snapshot);
    }
}

void FakeBrowser::GiveUpLinks()
{
    // Answers may start new reads; those are not given up on here.
    const qsizetype count = m_heldReads.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (m_heldReads.at(i).gaveUp)
            continue;
        m_heldReads[i].gaveUp = true;
        const LinksCallback callback = m_heldReads.at(i).callback;
        LinkSnapshot unanswered{{}, false};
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
