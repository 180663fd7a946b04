#pragma once

#include <QString>
#include <QStringView>

class QUrl;

// True for an absolute http or https address with a host: the only kind of address the
// program opens, whether in its hidden browser or in the user's.
// The hidden browser's Navigate and the page-link test share this one check.
bool IsWebAddress(const QString &address);
bool IsWebAddress(const QUrl &url);

// A quick test for addresses that the engine has already made absolute: does it start with
// "http://" or "https://"? (No parsing, for the harvesting pass's hot loop.)
bool HasWebScheme(QStringView address);
