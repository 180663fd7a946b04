#pragma once

#include <QObject>
#include <QTimer>

// A repeating timer whose setters only act on real changes: setting the interval it already
// has, or enabling it while it is enabled, leaves the running countdown alone. (QTimer's
// setInterval and start both restart a running timer.)
class PacingTimer : public QObject
{
    Q_OBJECT

public:
    explicit PacingTimer(int intervalMs, QObject *parent = nullptr);

    int Interval() const { return m_interval; }
    bool Enabled() const { return m_enabled; }
    void SetInterval(int intervalMs);
    void SetEnabled(bool enabled);

    // Milliseconds left until the next tick, or -1 when not counting down.
    int RemainingTime() const { return m_timer.remainingTime(); }

Q_SIGNALS:
    void Tick();

private:
    void Restart();

    QTimer m_timer;
    int m_interval;
    bool m_enabled = false;
};
