#pragma once

#include <QString>

#include <exception>
#include <utility>

class QWidget;

// The application's standard error box: the error's message, with a period added unless the
// message already ends in "." or a character that sorts below it (")" for instance).
QString ErrorBoxText(const QString &message);

// Shows the modal error box over `parent`; the program carries on when it is closed.
void ShowErrorBox(QWidget *parent, const QString &message);

// Runs a handler and reports any exception that leaves it in the error box, so that no
// exception ever travels through Qt's event loop.
template <typename Handler>
void RunGuarded(QWidget *parent, Handler &&handler)
{
    QString message;
    try {
        std::forward<Handler>(handler)();
        return;
    } catch (const std::exception &error) {
        message = QString::fromUtf8(error.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
    ShowErrorBox(parent, message);
}
