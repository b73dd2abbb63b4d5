/*
 * Builds a self-contained HTML page that plays one stream address, with hls.js either linked from
 * a configured address or pasted in from disk. The page is joined from head, library script and
 * body in that order, because the body's script looks for window.Hls as soon as it runs. The
 * address is escaped before it lands in a JavaScript string literal. Once loaded, the page is
 * driven through two functions it hangs on window, one to pause and one to swap the address, and
 * it answers by posting JSON messages to the host. Without a usable hls.js the video element plays
 * the address itself.
 */
#include "player/stream_player_html.h"
#include "vyx_build_paths.h"

#include "core/app_config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

// Tries the candidate directories in order and returns the first copy that opens, so one beside
// the executable wins over the installed data directory and the build-time default comes last. The
// result is empty when none of them opens.
QString readHlsJs()
{
    QStringList candidates;
    // applicationDirPath() needs a live application object; without one only the build-time
    // directory is tried.
    if (QCoreApplication::instance()) {
        candidates << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("node_modules"));
        candidates << QDir(AppConfig::installedDataDir()).filePath(QStringLiteral("node_modules"));
    }
    candidates << QStringLiteral(VYX_DEFAULT_NODE_MODULES);
    for (const QString &dir : candidates) {
        QFile file(QDir(dir).filePath(QStringLiteral("hls.js/dist/hls.min.js")));
        if (file.open(QIODevice::ReadOnly))
            return QString::fromUtf8(file.readAll());
    }
    return {};
}

QString escapeForStringLiteral(QString url)
{
    // Backslashes go first. Done after the quotes, this step would double the backslashes just
    // added there, and the quote would end the literal after all.
    url.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    url.replace(QLatin1Char('\''), QLatin1String("\\'"));
    url.replace(QLatin1Char('"'), QLatin1String("\\\""));
    // A raw line break is a syntax error inside a quoted literal, so line breaks are dropped
    // instead of escaped.
    url.remove(QLatin1Char('\n'));
    url.remove(QLatin1Char('\r'));
    // Keep the literal from closing the inline script element.
    url.replace(QLatin1String("</"), QLatin1String("<\\/"));
    return url;
}

// Turns quotes, ampersands and angle brackets into entities, so the configured address cannot end
// the double-quoted src attribute early.
QString escapeHtmlAttribute(QString text)
{
    return text.toHtmlEscaped();
}

} // namespace

QString localHlsJsSource()
{
    // The disk is read at the first call only. An empty result is kept as well, so a copy
    // installed later is seen after a restart.
    static const QString source = readHlsJs();
    return source;
}

QString buildInAppStreamPlayerHtml(const QString &url)
{
    const QString configured = AppConfig::instance().hlsJsUrl.trimmed();
    QString hlsScript;
    // A configured address wins, and the local copy is not read at all then.
    if (!configured.isEmpty()) {
        hlsScript = QStringLiteral("<script src=\"%1\"></script>").arg(escapeHtmlAttribute(configured));
    } else {
        QString inlineSource = localHlsJsSource();
        // The HTML parser ends a script element at the first closing script tag, even one inside a
        // JavaScript string. The added backslash hides it from the parser, while within a string
        // the escaped slash still has the same value.
        inlineSource.replace(QLatin1String("</script"), QLatin1String("<\\/script"), Qt::CaseInsensitive);
        hlsScript = QStringLiteral("<script>") + inlineSource + QStringLiteral("</script>");
    }

    static const QString head = QStringLiteral(R"(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<style>
html, body { margin: 0; padding: 0; width: 100%; height: 100%; background: #000; overflow: hidden; }
#player { width: 100%; height: 100%; object-fit: contain; background: #000; display: block; }
</style>
)");
    // Holds the one %1 marker, filled with the address at the end. Playback starts muted because
    // browsers commonly refuse autoplay with sound; kick() unmutes once play() succeeds and stays
    // muted when it is refused. The first-frame report compares its address with the current one,
    // so a frame of an address swapped out meanwhile is not reported. A swap between playlists
    // reuses the hls.js instance; otherwise the instance is destroyed and start() chooses again.
    // The check of hls against own keeps errors of a replaced instance from disturbing its
    // successor.
    static const QString body = QStringLiteral(R"(</head>
<body>
<video id="player" playsinline webkit-playsinline muted autoplay></video>
<script>
(function () {
  var src = "%1";
  var video = document.getElementById('player');
  var hls = null;
  function post(message) {
    if (window.chrome && window.chrome.webview && window.chrome.webview.postMessage)
      window.chrome.webview.postMessage(JSON.stringify(message));
  }
  // The host times channel switches by the first picture actually decoded.
  function awaitFirstFrame() {
    var source = src;
    var report = function () { if (source === src) post({ vyx: 'firstFrame' }); };
    if (video.requestVideoFrameCallback)
      video.requestVideoFrameCallback(report);
    else
      video.addEventListener('loadeddata', report, { once: true });
  }
  // The host's pause: the picture stands still; resuming may jump to the live edge.
  window.__vyxPaused = false;
  window.__vyxSetPaused = function (paused, toLive) {
    window.__vyxPaused = !!paused;
    if (paused) {
      try { video.pause(); } catch (e) {}
      // Resuming plays another address or the live edge, never what would
      // be fetched meanwhile: no downloads while the picture stands still.
      if (hls)
        try { hls.stopLoad(); } catch (e) {}
      return true;
    }
    if (hls)
      try { hls.startLoad(); } catch (e) {}
    if (toLive && hls && isFinite(hls.liveSyncPosition) && hls.liveSyncPosition > 0)
      video.currentTime = hls.liveSyncPosition;
    kick();
    return true;
  };
  function kick() {
    if (window.__vyxPaused)
      return;
    video.muted = true;
    var p;
    try { p = video.play(); } catch (e) { p = null; }
    if (p && p.then) {
      p.then(function () { video.muted = false; }, function () {
        video.muted = true;
        try { var again = video.play(); if (again && again.catch) again.catch(function () {}); } catch (e) {}
      });
    }
  }
  function playNative() {
    video.src = src;
    video.addEventListener('loadeddata', kick, { once: true });
    kick();
  }
  function start() {
    awaitFirstFrame();
    if (window.Hls && window.Hls.isSupported() && /\.m3u8(\?|$)/i.test(src)) {
      var own = new window.Hls({
        enableWorker: true,
        lowLatencyMode: true,
        // hls.js keeps what was played for ever by default: on a channel left
        // running for hours that is the browser's memory. Time shift asks for
        // another address, so half a minute behind the picture is plenty.
        backBufferLength: 30,
        xhrSetup: function (xhr) { xhr.withCredentials = false; },
        fetchSetup: function (context, init) { init.credentials = 'omit'; return new Request(context.url, init); }
      });
      hls = own;
      own.on(window.Hls.Events.MANIFEST_PARSED, kick);
      own.on(window.Hls.Events.ERROR, function (event, data) {
        if (data && data.fatal && hls === own) {
          window.__vyxStreamError = data.type + ': ' + data.details;
          try { own.destroy(); } catch (e) {}
          hls = null;
          playNative();
        }
      });
      own.loadSource(src);
      own.attachMedia(video);
    } else {
      playNative();
    }
  }
  // Another address in the same page: hls.js stays loaded, the picture goes
  // black only until the new stream's first frame.
  window.__vyxSwapSource = function (url) {
    if (typeof url !== 'string' || url === src)
      return true;
    window.__vyxStreamError = undefined;
    src = url;
    if (hls && /\.m3u8(\?|$)/i.test(url)) {
      // The same hls.js instance and worker: it detaches and re-attaches the video itself.
      awaitFirstFrame();
      hls.loadSource(url);
      return true;
    }
    if (hls) {
      try { hls.destroy(); } catch (e) {}
      hls = null;
    }
    video.removeAttribute('src');
    try { video.load(); } catch (e) {}
    start();
    return true;
  };
  start();
  function leaveFullscreen() {
    try { if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen(); } catch (e) {}
    try { if (document.webkitFullscreenElement && document.webkitExitFullscreen) document.webkitExitFullscreen(); } catch (e) {}
    try { if (video.webkitDisplayingFullscreen && video.webkitExitFullscreen) video.webkitExitFullscreen(); } catch (e) {}
  }
  document.addEventListener('fullscreenchange', leaveFullscreen);
  document.addEventListener('webkitfullscreenchange', leaveFullscreen);
  video.addEventListener('webkitbeginfullscreen', leaveFullscreen);
  window.addEventListener('keydown', function (e) {
    if (e.key === 'Escape' || e.keyCode === 27) {
      e.preventDefault();
      e.stopPropagation();
      post({ vyx: 'escape' });
    }
  }, true);
})();
</script>
</body>
</html>
)");
    // arg() runs on the body alone. The library text is joined outside it, so a percent sign
    // followed by a digit in that code is not taken for a marker.
    return head + hlsScript + body.arg(escapeForStringLiteral(url));
}
