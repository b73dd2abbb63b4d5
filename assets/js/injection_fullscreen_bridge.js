// Tells the host when the page enters or leaves HTML full screen, and asks it
// to toggle the window on a double click on the video.
(function () {
  if (window.__vyxFullscreenBridge) return;
  window.__vyxFullscreenBridge = true;

  function post(message) {
    try { window.chrome.webview.postMessage(JSON.stringify(message)); } catch (e) {}
  }
  function changed() {
    var on = !!(document.fullscreenElement || document.webkitFullscreenElement);
    post({ vyx: 'htmlFullscreen', value: on });
  }
  document.addEventListener('fullscreenchange', changed);
  document.addEventListener('webkitfullscreenchange', changed);
  document.addEventListener('dblclick', function (event) {
    if (event.target && event.target.tagName === 'VIDEO') {
      event.preventDefault();
      event.stopPropagation();
      post({ vyx: 'toggleFullscreen' });
    }
  }, true);
})();
