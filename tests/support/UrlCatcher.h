#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Stands in for the desktop's default browser: every address handed to
// QDesktopServices::openUrl, for any of the usual schemes, lands in `opened`.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    UrlCatcher();
    ~UrlCatcher() override;

    QList<QUrl> opened;

public Q_SLOTS:
    void Open(const QUrl &url) { opened.append(url); }
};
