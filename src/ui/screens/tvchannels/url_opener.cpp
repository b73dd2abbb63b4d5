/*
 * Passes an address to the handler the system has registered for it.
 */
#include "ui/screens/tvchannels/url_opener.h"

#include <QDesktopServices>

bool DesktopUrlOpener::open(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
