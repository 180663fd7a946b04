#include "DefaultBrowser.h"

#include "FixedValues.h"
#include "WebAddress.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

bool OpenInDefaultBrowser(QWidget *owner, const QString &address)
{
    if (!IsWebAddress(address)) {
        QMessageBox box(QMessageBox::Warning, FixedValues::AppTitle,
                        QStringLiteral("只能用浏览器打开 http 或 https 网页地址，这个链接没有打开：\n%1")
                            .arg(address),
                        QMessageBox::Ok, owner);
        box.exec();
        return false;
    }
    // The result of the desktop's handler is not examined: a failure to open is not reported.
    QDesktopServices::openUrl(QUrl(address));
    return true;
}
