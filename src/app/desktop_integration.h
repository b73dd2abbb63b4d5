#pragma once

class AppRouter;
class MovieDownloadManager;
class QQmlApplicationEngine;

/// The client's place on the desktop: media controls and media keys
/// (MPRIS), and notifications of finished and failed downloads that open
/// the downloads screen. Where the platform has no session bus, nothing.
namespace DesktopIntegration {

/// Once, after the window was built; everything lives as long as downloads.
void install(QQmlApplicationEngine &engine, MovieDownloadManager *downloads, AppRouter *router);

} // namespace DesktopIntegration
