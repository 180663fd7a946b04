#include "ParsePoll.h"

#include "PageClock.h"

#include <QDateTime>
#include <QWebEnginePage>
#include <QWebEngineScript>

namespace {

// Whether the document is parsed: its time origin once it is, else 0. Reading the state is
// all it does, so it runs in the program's own script world like the link read.
const QString ParsedScript
    = QStringLiteral("document.readyState === 'loading' ? 0 : performance.timeOrigin");

} // namespace

ParsePoll::ParsePoll(QWebEnginePage *page, std::function<bool()> loading, QObject *parent)
    : QObject(parent), m_page(page), m_loading(std::move(loading))
{
    m_timer.setInterval(IntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &ParsePoll::Ask);
}

void ParsePoll::Start()
{
    m_startedAtMs = QDateTime::currentMSecsSinceEpoch();
    m_reported = false;
    m_asked = false;
    m_timer.start();
}

void ParsePoll::Stop()
{
    m_timer.stop();
}

void ParsePoll::Ask()
{
    if (m_asked)
        return; // a page too busy to answer is asked once, not again and again
    m_asked = true;
    const quint64 document = m_document;
    m_page->runJavaScript(
        ParsedScript, QWebEngineScript::ApplicationWorld, [this, document](const QVariant &result) {
            m_asked = false;
            if (document != m_document || m_reported || !m_loading())
                return;
            bool known = false;
            const double began = result.toDouble(&known);
            // The document of before answers until the new one has come.
            if (!known || began <= 0 || began < double(m_startedAtMs - PageClock::SlackMs))
                return;
            m_reported = true;
            m_timer.stop();
            Q_EMIT Parsed();
        });
}
