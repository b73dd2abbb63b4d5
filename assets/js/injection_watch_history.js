// Which film, season and episode this player page plays: answered to the
// host's poll through fetchData, and posted as "watched" once playback starts.
(function () {
  if (window.__vyxReadPlayerData) return;

  function text(value) {
    return value === undefined || value === null ? '' : String(value);
  }
  window.__vyxReadPlayerData = function () {
    var d = window.__vyxPlayerData;
    if (d && (d.collapse_id || d.collapseId)) {
      var own = { collapse_id: text(d.collapse_id || d.collapseId), season: text(d.season), episode: text(d.episode) };
      if (d.voice) own.voice = text(d.voice);
      return own;
    }
    var v = document.querySelector('video[data-collapse-id]');
    if (v) {
      return { collapse_id: text(v.getAttribute('data-collapse-id')), season: text(v.getAttribute('data-season')),
               episode: text(v.getAttribute('data-episode')) };
    }
    var m = location.pathname.match(/\/embed\/movie\/([^\/?#]+)/);
    if (m) {
      var q = new URLSearchParams(location.search);
      return { collapse_id: decodeURIComponent(m[1]), season: text(q.get('season')), episode: text(q.get('episode')) };
    }
    return null;
  };

  function report() {
    var data = window.__vyxReadPlayerData();
    if (!data) return;
    if (window.__vyxRelay) window.__vyxRelay.sendData(data);
    var message = { vyx: 'watched', collapse_id: data.collapse_id, season: data.season, episode: data.episode };
    try { window.chrome.webview.postMessage(JSON.stringify(message)); } catch (e) {}
  }
  report();
  document.addEventListener('playing', report, true);
})();
