#pragma once

#include <QUrl>

/// Hands an address to the desktop (the external player). Tests and the
/// command line record it instead.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    /// False when nothing could take the address.
    virtual bool open(const QUrl &url) = 0;
};

/// The system's URL handler.
class DesktopUrlOpener : public UrlOpener {
public:
    bool open(const QUrl &url) override;
};
