#pragma once

#include "browser/Browser.h"

#include <QList>
#include <QString>

// Reading the links of a search engine's result page: which of them are further result pages,
// which are shares, and what a share link is really an address of.

// The engine sends every click on a result through a tracking address on its own host, path
// "/ck/a", whose "u" parameter is "a1" followed by the target address's UTF-8 bytes in
// base64url. Returns that target when it is a web address; any other link, and a wrapper that
// does not decode to a web address, is returned as it is.
QString UnwrapResultLink(const QString &href);

// True for a further result page of the search: the address contains the page-link marker,
// its host is the engine's, and the hidden browser would load it (a web address).
bool IsPageLink(const QString &address);

// A share found on a page: the text it is listed under and the address it opens.
struct ResultRecord
{
    QString text;
    QString address;
    // The text of the search result the record's title came from (see DocumentLink).
    QString resultText = {};

    // The record as listed: the text, the record separator and the address.
    QString ListedText() const;
};

// The shares of one page, in the order of their first link. Links to the same share (the same
// address after unwrapping, letter case included: share ids are case-sensitive) give one
// record, titled by the first of them that sits in a heading, else by the first. Only web
// addresses become records. A title longer than RecordTextLimit is cut, ending in "…".
QList<ResultRecord> PageRecords(const QList<DocumentLink> &links);
