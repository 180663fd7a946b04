// The entry point of the web engine module (see BrowserModule.h).

#include "BrowserModule.h"
#include "WebEngineBrowser.h"

extern "C" Q_DECL_EXPORT Browser *SifterraCreateBrowser()
{
    return new WebEngineBrowser;
}
