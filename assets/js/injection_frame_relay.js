// Message plumbing between frames: postMessage from any frame reaches the
// host with the origins of the frames it passed, remote commands reach the frame that holds the video, and player
// data flows up to the top document. Safe to run more than once.
(function () {
  if (window.__vyxRelay) return;
  var relay = window.__vyxRelay = { data: null };
  var isTop = window === window.top;

  window.chrome = window.chrome || {};
  if (!window.chrome.webview || !window.chrome.webview.postMessage) {
    // Frames without the host channel hand their messages to the parent.
    window.chrome.webview = window.chrome.webview || {};
    if (!isTop) {
      window.chrome.webview.postMessage = function (value) {
        try { window.parent.postMessage({ __vyxRelay: value }, '*'); } catch (e) {}
      };
    }
  }

  // origins: the frames the data came through, innermost first; none for
  // this document's own.
  relay.sendData = function (data, origins) {
    origins = origins || [];
    relay.data = data;
    relay.dataOrigins = origins;
    if (!isTop) {
      try { window.parent.postMessage({ __vyxData: data, __vyxOrigins: origins }, '*'); } catch (e) {}
    }
  };

  function toFrames(message) {
    var frames = document.getElementsByTagName('iframe');
    for (var i = 0; i < frames.length; i++) {
      try { frames[i].contentWindow.postMessage(message, '*'); } catch (e) {}
    }
  }
  relay.broadcast = function (word) { toFrames({ __vyxCommand: word }); };
  relay.broadcastSeek = function (seconds) { toFrames({ __vyxSeek: seconds }); };

  // The video's position and duration flow up like the player data.
  relay.playback = null;
  relay.sendPlayback = function (state) {
    relay.playback = state;
    if (!isTop) {
      try { window.parent.postMessage({ __vyxPlayback: state }, '*'); } catch (e) {}
    }
  };

  window.addEventListener('message', function (event) {
    var m = event.data;
    if (!m || typeof m !== 'object') return;
    if ('__vyxRelay' in m) {
      // Every frame a message passes adds the origin the browser reports for
      // its sender; the host trusts the message only if it trusts them all.
      var origins = (Array.isArray(m.__vyxOrigins) ? m.__vyxOrigins : []).concat([String(event.origin)]);
      if (isTop) {
        if (window.chrome.webview.postMessage)
          window.chrome.webview.postMessage({ __vyxRelayedFrom: origins, message: m.__vyxRelay });
      } else {
        try { window.parent.postMessage({ __vyxRelay: m.__vyxRelay, __vyxOrigins: origins }, '*'); } catch (e) {}
      }
    } else if ('__vyxData' in m) {
      relay.sendData(m.__vyxData,
                     (Array.isArray(m.__vyxOrigins) ? m.__vyxOrigins : []).concat([String(event.origin)]));
    } else if ('__vyxPlayback' in m) {
      relay.sendPlayback(m.__vyxPlayback);
    } else if ('__vyxCommand' in m && event.source === window.parent && window.__davEzCommand) {
      window.__davEzCommand(String(m.__vyxCommand));
    } else if ('__vyxSeek' in m && event.source === window.parent && window.__vyxSeek) {
      window.__vyxSeek(Number(m.__vyxSeek));
    }
  });
})();
