// Desktop glue inside player pages: Escape goes to the host, and the host
// hears whether an advertisement is playing.
(function () {
  if (window.__vyxDesktopBridge) return;
  window.__vyxDesktopBridge = true;

  function post(message) {
    try { window.chrome.webview.postMessage(JSON.stringify(message)); } catch (e) {}
  }

  window.addEventListener('keydown', function (event) {
    if (event.key === 'Escape' || event.keyCode === 27) {
      event.preventDefault();
      event.stopPropagation();
      post({ vyx: 'escape' });
    }
  }, true);

  // Players mark their advertisement video with data-ad or an ad container.
  var adActive = false;
  function checkAd() {
    var ads = document.querySelectorAll('video[data-ad], .vyx-ad video, [data-vyx-ad] video');
    var playing = false;
    for (var i = 0; i < ads.length; i++) {
      if (!ads[i].paused && !ads[i].ended) playing = true;
    }
    if (playing !== adActive) {
      adActive = playing;
      post({ vyx: 'ad', active: playing });
    }
  }
  document.addEventListener('play', checkAd, true);
  document.addEventListener('pause', checkAd, true);
  document.addEventListener('ended', checkAd, true);
})();
