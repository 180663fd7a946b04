#pragma once

#include "browser/Browser.h"

#include <QStringList>

// A browser the test scripts: it records where it was sent, answers link reads with the
// document the test set, and reports downloads when the test says so. It keeps a history as
// an engine does: every completed document is an entry, the program's blank page too, and
// going back loads the entry before again.
class FakeBrowser : public Browser
{
    Q_OBJECT

public:
    using Browser::Browser;

    void Navigate(const QString &address) override;
    void ReadLinks(LinksCallback callback) override;
    bool Busy() const override { return busy; }
    QWidget *View() override { return view; }
    void SetLoadLimitEnabled(bool enabled) override { loadLimit = enabled; }
    void GoBack() override;
    bool CanGoBack() const override { return m_current > 0; }
    void ClearHistory() override;

    // Sets the loaded document and reports a completed download of it.
    void Complete(const LinkSnapshot &loaded);
    void Begin() { Q_EMIT DownloadBegin(); }
    // Sets the document of the load under way and reports it parsed.
    void Parsed(const LinkSnapshot &loading);
    // Asks for a new window as a page would; returns the cancel flag the listeners left.
    bool AskForNewWindow();
    // Answers the link reads held back while holdLinks was set, with the documents they read;
    // reads given up on before are answered `late`.
    void ReleaseLinks();
    // Answers only the last read held back.
    void ReleaseLastLinks();
    // Gives up on the held reads as a page too busy to answer would: each gets an unreadable
    // snapshot now and stays held for its late answer.
    void GiveUpLinks();

    QStringList navigations; // every address handed to Navigate, in order
    LinkSnapshot document;   // the loaded document, as ReadLinks sees it
    bool busy = false;
    bool holdLinks = false;      // hold ReadLinks answers until ReleaseLinks()
    int failingNavigations = 0;  // the next n Navigate calls throw
    QWidget *view = nullptr;     // the page's widget, if the test gives it one (not owned)
    bool loadLimit = true;       // as last set by SetLoadLimitEnabled
    int backs = 0;               // calls of GoBack
    int historyClears = 0;       // calls of ClearHistory

private:
    struct HeldRead
    {
        LinksCallback callback;
        LinkSnapshot snapshot;
        bool gaveUp = false;
    };
    QList<HeldRead> m_heldReads;
    static void Answer(const HeldRead &read);
    void Enter(const LinkSnapshot &entry);

    QList<LinkSnapshot> m_history;
    qsizetype m_current = -1;
};

// Builds a snapshot from (href, text) pairs.
LinkSnapshot Links(std::initializer_list<std::pair<const char *, const char *>> links,
                   bool complete = true);
