#pragma once

#include "ShareStatus.h"

#include <QString>
#include <QStringView>

// What a search result says of its share before anybody visits it. The engine shows a share
// page's own title as the result's title, and its snippet often quotes the extraction code
// (提取码) or the page's complaint that the share is gone.

// A share's status and code as its search result gives them.
struct ShareClue
{
    ShareStatus status = ShareStatus::Unknown;
    QString code; // four letters or digits, or empty when none is known
};

// True for what the netdisk takes as a code: exactly four ASCII letters or digits.
bool IsShareCode(QStringView code);

// The one code a text gives next to a share-code label ("提取码: abcd", "提取码：abcd",
// "密码: abcd", "访问码：abcd", "提取密码：abcd", "pwd=abcd", and "code: abcd" right after a link or
// "提取"; labels in Latin letters in any letter case). An archive's password ("解压密码",
// "压缩包密码", "rar 密码" and the like) is no share's code. Empty when it gives none, or two
// different ones.
QString CodeInText(QStringView text);

// The status and code of a share from its address, its result's title (the link's text) and
// the text of the result it sits in (title and snippet; may be empty). Only an address on the
// netdisk's share hosts has any: every other is 未知, without a code. A result that shows two
// different codes gives none. In order: 可打开 when the title is that of a live share open to
// everyone (whatever the item's name in it says), 已失效 when the title or snippet says the share
// is gone, 有提取码 when a code is known, 需提取码 when the page asks for one, else 未知.
ShareClue ClueFromResult(const QString &address, QStringView title, QStringView resultText);

// The shared item's name in a result's title: a live share's title gives it before
// "_免费高速下载|百度网盘-分享无限制" (or what the engine left of that end); any other title is all
// name. Blanks at either end are dropped.
QStringView SharedItemName(QStringView title);

// The address that opens the share with its code filled in: on the netdisk's hosts, the address
// with its query's "pwd" set to the code (any other "pwd" item dropped, everything else kept as
// it is). Every other address, and any address without a valid code, is returned unchanged.
QString AddressWithCode(const QString &address, const QString &code);
