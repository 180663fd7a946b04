#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The program's one exception type: an error with a message meant for the user.
class AppError : public std::exception
{
public:
    explicit AppError(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8())
    {
    }

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The error of reading a list at an index it does not have.
inline AppError ListIndexError(qsizetype index)
{
    return AppError(QStringLiteral("List index out of bounds (%1)").arg(index));
}
