// Remote-control commands and the page data API. A document without a video
// (the watch page) passes commands on to its frames and answers fetchData
// with what the player frame reported.
(function () {
  if (window.__davEzCommand && window._VYX_app_injected_API) return;
  var relay = window.__vyxRelay || { data: null, broadcast: function () {} };
  var SEEK_SECONDS = 10;
  var VOLUME_STEP = 0.1;
  var CONTROLS_HIDE_MS = 5000;
  var controlsActive = false;
  var hideTimer = null;

  function post(message) {
    try { window.chrome.webview.postMessage(JSON.stringify(message)); } catch (e) {}
  }
  function video() {
    var list = document.getElementsByTagName('video');
    for (var i = 0; i < list.length; i++) {
      if (list[i].id === 'player') return list[i];
    }
    return list.length ? list[0] : null;
  }
  function setControls(active) {
    var v = video();
    if (v) v.controls = active;
    clearTimeout(hideTimer);
    if (active) hideTimer = setTimeout(function () { setControls(false); }, CONTROLS_HIDE_MS);
    if (controlsActive !== active) {
      controlsActive = active;
      post({ vyx: 'controls', active: active });
    }
  }
  function togglePlay(v) {
    if (v.paused) {
      var p = v.play();
      if (p && p.catch) p.catch(function () {});
    } else {
      v.pause();
    }
  }

  window.__davEzCommand = function (word) {
    var v = video();
    if (!v) {
      relay.broadcast(word);
      return false;
    }
    switch (word) {
      case 'left': v.currentTime = Math.max(0, v.currentTime - SEEK_SECONDS); break;
      case 'right':
        v.currentTime = isFinite(v.duration) ? Math.min(v.duration, v.currentTime + SEEK_SECONDS) : v.currentTime + SEEK_SECONDS;
        break;
      case 'up': v.muted = false; v.volume = Math.min(1, v.volume + VOLUME_STEP); break;
      case 'down': v.volume = Math.max(0, v.volume - VOLUME_STEP); break;
      case 'ok':
        if (controlsActive) togglePlay(v);
        setControls(true);
        return true;
      case 'media': togglePlay(v); break;
      case 'back': setControls(false); return true;
      default: return false;
    }
    if (controlsActive) setControls(true);
    return true;
  };

  // Where the main video is: read by the host's poll, passed up from frames.
  function playbackOf(v) {
    return { position: v.currentTime, duration: isFinite(v.duration) ? v.duration : 0, paused: v.paused, ended: v.ended };
  }
  window.__vyxPlayback = function () {
    var v = video();
    return v ? playbackOf(v) : relay.playback || null;
  };
  var lastSent = 0;
  function reportPlayback(event) {
    var v = video();
    if (!v || (event && event.target !== v)) return;
    var now = Date.now();
    if (event && event.type === 'timeupdate' && now - lastSent < 1000) return;
    lastSent = now;
    if (relay.sendPlayback) relay.sendPlayback(playbackOf(v));
  }
  ['timeupdate', 'pause', 'play', 'seeked', 'ended', 'loadedmetadata'].forEach(function (type) {
    document.addEventListener(type, reportPlayback, true);
  });
  // A frame also reports on a beat: a video that never plays sends no events.
  if (window !== window.top) setInterval(function () { reportPlayback(null); }, 1000);
  // Seeks once the video knows its length; frames without one pass it on.
  window.__vyxSeek = function (seconds) {
    var v = video();
    if (!v) {
      if (relay.broadcastSeek) relay.broadcastSeek(seconds);
      return false;
    }
    var go = function () { try { v.currentTime = Math.max(0, seconds); } catch (e) {} };
    if (v.readyState >= 1) go();
    else v.addEventListener('loadedmetadata', go, { once: true });
    return true;
  };

  window._VYX_app_injected_API = window._VYX_app_injected_API || {};
  window._VYX_app_injected_API.fetchData = function () {
    if (window.__vyxReadPlayerData) {
      var own = window.__vyxReadPlayerData();
      if (own) return own;
    }
    var data = relay.data || null;
    // Data a frame sent says which frames it passed, so the host can judge it.
    if (data && typeof data === 'object' && relay.dataOrigins && relay.dataOrigins.length) {
      var copy = {};
      for (var k in data) copy[k] = data[k];
      copy.__vyxRelayedFrom = relay.dataOrigins;
      return copy;
    }
    return data;
  };
})();
