#pragma once

#include <QString>

class QWidget;

// Asks the desktop to open the address in the user's default browser, without waiting for it.
// Anything but a web address (a result page may plant file:, smb: or custom-scheme links) is
// refused with a message box over `owner`. Returns whether the address was handed over.
bool OpenInDefaultBrowser(QWidget *owner, const QString &address);
