#pragma once

// The addresses the publisher's buttons and links open, each naming the program and its version.

#include <QString>

// A shopping site's promotion, through its affiliate redirect.
QString PromotionAddress();

// The netdisk's invitation to join it, from the publisher's account.
QString InviteAddress(const QString &version);

// The publisher's home page.
QString PublisherHomeAddress(const QString &version);

// The publisher's second site.
QString SecondSiteAddress(const QString &version);

// The publisher's downloads.
QString PublisherDownloadsAddress(const QString &version);
