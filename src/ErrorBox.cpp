/*
 * Adds a period to error messages and shows them in a modal critical box.
 */
#include "ErrorBox.h"

#include "FixedValues.h"

#include <QMessageBox>

QString ErrorBoxText(const QString &message)
{
    // Characters are compared by code: "failed" gains a period, while "(404)" and "done!" stay as
    // they are.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void ShowErrorBox(QWidget *parent, const QString &message)
{
    QMessageBox box(QMessageBox::Critical, FixedValues::AppTitle, ErrorBoxText(message),
                    QMessageBox::Ok, parent);
    box.exec();
}
