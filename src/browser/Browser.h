#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// One link of a loaded document: its absolute address, its visible text, and whether it sits
// in a heading (h1 to h6), where result pages put a result's title.
// `resultText` is the text of the search result the link sits in (its title and snippet, white
// space collapsed, cut to a few hundred characters), or empty for a link outside any result.
struct DocumentLink
{
    QString href;
    QString text;
    bool inHeading = false;
    QString resultText = {};
};

// What a document shows of itself besides its links: enough to tell a result page from the
// search engine's human check. Read with the links, in the same pass.
struct DocumentFacts
{
    bool resultList = false;      // an element with the id "b_results" (the engine's result list)
    bool captchaBox = false;      // a div of class "captcha"
    bool challengeWidget = false; // an element with the id "turnstile-widget"
};

// The links of a document as read in one go, in document order.
// `complete` is false when reading stopped early (no document, or a link that could not be
// read); `links` then holds what was read before that point.
// `givenUp` marks the empty snapshot of a read the page did not answer in time, and `late` the
// page's own answer that may still follow it (see ReadLinks).
struct LinkSnapshot
{
    QList<DocumentLink> links;
    bool complete = true;
    // The document's own address; empty when no document could be read.
    QString address = {};
    DocumentFacts facts = {};
    bool late = false;
    bool givenUp = false;
};

// What a visit to a share page found: how its load ended and, when a document arrived, its
// final address (after redirects), its title and the few signs a share page gives of its state.
struct ShareVisit
{
    enum class Outcome {
        Loaded,    // a document arrived
        HttpError, // a document arrived with an HTTP error status
        TimedOut,  // nothing complete within the check's time limit
        Refused,   // the page went (or was sent) to an address outside the share hosts
        Failed,    // a network error, or the page went away
    };
    Outcome outcome = Outcome::Failed;
    int httpStatus = 0; // with HttpError
    QString error;      // with Failed: the engine's words
    QString address;
    QString title;
    bool accessCodeInput = false; // an input element with the id "accessCode"
    bool initPageType = false;    // a script of the page sets its page type to 'init'
    QString text;                 // the document's visible text, cut to a few thousand characters
    // The texts of the document's scripts that set its data (see ReadShareDetails), each from
    // its first data call on, together cut to ShareDataLimits::ScriptText characters.
    QStringList dataScripts;
};

// The hidden browser the search drives. It loads addresses, hands out a snapshot of the loaded
// document's links and reports its progress.
//
// Only the program's own move to "about:blank" (and the browser's own initial empty page) is
// silent: it produces no download notifications. A blank page that a document loads by itself
// is reported like any other page, as a document without links; otherwise a search whose page
// goes blank would wait for ever for the page's end.
//
// A load that a new Navigate replaces ends unreported: its end would be taken for the end of
// the new one. A load still going 15 s after it started is stopped and reported complete with
// the document as it stands, so that a page holding a part that never arrives cannot hold the
// search.
//
// The browser only ever shows the search engine's own pages: a document may navigate its frames
// anywhere, but the page itself only to the engine's hosts or to the blank page. A navigation
// elsewhere (a link, a script, a refresh, a redirect) is refused and leaves the document as it is.
class Browser : public QObject
{
    Q_OBJECT

public:
    using LinksCallback = std::function<void(const LinkSnapshot &)>;
    using ShareCheckCallback = std::function<void(const ShareVisit &)>;

    using QObject::QObject;
    ~Browser() override = default;

    // Starts loading the address; throws AppError when the address cannot be loaded at all.
    virtual void Navigate(const QString &address) = 0;

    // Reads the links of the document loaded now. The callback runs later, on the UI thread,
    // and may come after further navigations: callers check that the answer still matters.
    // A page too busy to answer within 5 s gets an unreadable snapshot marked `givenUp`, and
    // the callback runs once more later, marked `late`: with the page's own answer when it
    // comes, even after the browser has gone on to other pages, or with an unreadable snapshot
    // once that answer can no longer come (the page's process died, or what answered was a
    // later document than the one asked about).
    virtual void ReadLinks(LinksCallback callback) = 0;

    // Reads what the loaded document shows of itself (its address and facts) without its
    // links: cheap on a page of any size. Answered as ReadLinks is.
    virtual void ReadFacts(LinksCallback callback)
    {
        ReadLinks([callback = std::move(callback)](LinkSnapshot snapshot) {
            snapshot.links.clear();
            callback(snapshot);
        });
    }

    // True while anything is still loading.
    virtual bool Busy() const = 0;

    // The widget that renders the pages, or nullptr for a browser without one.
    virtual QWidget *View() { return nullptr; }

    // Whether a load still going after 15 s is stopped (on by default). A page the user works
    // in (the engine's human check) must be allowed to take its time.
    virtual void SetLoadLimitEnabled(bool enabled) { Q_UNUSED(enabled); }

    // Goes back to the previous page of the browser's history, if there is one.
    virtual void GoBack() {}
    // Whether there is a page to go back to (by GoBack or by the page's own ways back).
    virtual bool CanGoBack() const { return false; }
    // Forgets the pages before the loaded one: no way back leads further back than it.
    virtual void ClearHistory() {}

    // Visits a share page, apart from the search's own page, and reports what it found. The
    // callback runs once, later, on the UI thread (a browser that cannot visit shares answers
    // at once, as a failed visit); a check that a new one replaces, or that DropShareChecks
    // ends, is never answered.
    virtual void CheckShare(const QString &address, ShareCheckCallback callback)
    {
        ShareVisit visit;
        visit.address = address;
        visit.error = QStringLiteral("this browser does not visit shares");
        callback(visit);
    }

    // Ends the check under way, unanswered, and frees what checking holds.
    virtual void DropShareChecks() {}

Q_SIGNALS:
    void DownloadBegin();
    void DownloadComplete();
    // The document of the load under way has been parsed (its frames and pictures may still be
    // loading): what it says can be read before the load ends. At most once per load.
    void DocumentParsed();
    // A document asks for a new window; a slot sets *cancel to refuse it. Windows are never
    // opened whatever the answer, this only tells the owner.
    void NewWindow(bool *cancel);
    // CanGoBack() may have changed.
    void HistoryChanged();
};
