#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class QWebEnginePage;

// Asks a page's load under way, every so often, whether its new document has been parsed yet,
// and says so once per load: the engine itself only tells when the whole load has ended.
class ParsePoll : public QObject
{
    Q_OBJECT

public:
    // `loading` says whether the page's load is still under way: an answer after its end is not
    // reported.
    ParsePoll(QWebEnginePage *page, std::function<bool()> loading, QObject *parent = nullptr);

    static constexpr int IntervalMs = 200;

    // A load began: it is asked from now on until it is parsed or Stop.
    void Start();
    void Stop();
    // The page's document may have changed: an answer to a question asked before describes
    // another document.
    void DocumentChanged() { ++m_document; }

Q_SIGNALS:
    void Parsed();

private:
    void Ask();

    QWebEnginePage *m_page;
    std::function<bool()> m_loading;
    QTimer m_timer;
    quint64 m_document = 0;
    bool m_asked = false;
    bool m_reported = false;
    qint64 m_startedAtMs = 0;
};
