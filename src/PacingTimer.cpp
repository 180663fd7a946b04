/*
 * Wraps a QTimer so that each real change of interval or enabled state stops it and starts a
 * fresh, full countdown.
 */
#include "PacingTimer.h"

PacingTimer::PacingTimer(int intervalMs, QObject *parent)
    : QObject(parent), m_interval(intervalMs)
{
    // Pages must not follow one another faster than the chosen pace.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &PacingTimer::Tick);
}

void PacingTimer::SetInterval(int intervalMs)
{
    if (intervalMs == m_interval)
        return;
    m_interval = intervalMs;
    Restart();
}

void PacingTimer::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    Restart();
}

void PacingTimer::Restart()
{
    m_timer.stop();
    // An interval of zero or less leaves the timer stopped even while enabled, so no Tick fires
    // without a pace.
    if (m_enabled && m_interval > 0)
        m_timer.start(m_interval);
}
