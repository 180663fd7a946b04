#pragma once

#include <QString>

// True for an absolute http or https address with a host: the only kind of address the
// program opens, whether in its hidden browser or in the user's.
bool IsWebAddress(const QString &address);
