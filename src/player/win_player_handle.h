/*
 * Adapts a browser view to the player handle interface without owning it, so the view may be
 * destroyed first.
 */
#pragma once

#include "player/desktop_player_handle.h"

#include <QPointer>

class BrowserView;

/// DesktopPlayerHandle over one browser view.
class WinPlayerHandle : public DesktopPlayerHandle {
    Q_OBJECT
public:
    explicit WinPlayerHandle(BrowserView *view, QObject *parent = nullptr);

    QCoro::Task<std::optional<QJsonValue>> executeScript(QString script) override;

private:
    QPointer<BrowserView> m_view;
};
