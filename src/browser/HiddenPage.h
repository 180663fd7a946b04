#pragma once

#include <QWebEnginePage>

#include <functional>

// A page that never shows anything to the user and never leaves the engine: no new windows,
// no script dialogs, no file choosers, no permissions, no downloads, no certificate exceptions,
// no unknown schemes handed to the desktop, no local file access, no built-in error pages.
// (When the page is shown, its view refuses the choosers the engine asks the view for; see
// HiddenPageView.)
class HiddenPage : public QWebEnginePage
{
    Q_OBJECT

public:
    explicit HiddenPage(QWebEngineProfile *profile, QObject *parent = nullptr);

    // Where the page itself may go: a main-frame navigation (the program's own loads, links,
    // scripts, refreshes and redirects) to any other address is refused and leaves the document
    // as it is. Frames may load from anywhere. Without a rule, every address is allowed.
    using DestinationRule = std::function<bool(const QUrl &)>;
    void SetDestinationRule(DestinationRule allowed) { m_allowed = std::move(allowed); }

Q_SIGNALS:
    // A document asked for a new window; it is refused whatever the listeners do.
    void NewWindowRequested();

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg,
                          const QString &defaultValue, QString *result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                  int lineNumber, const QString &sourceID) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                            const QStringList &acceptedMimeTypes) override;

private:
    DestinationRule m_allowed;
};
