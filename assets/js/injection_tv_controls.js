// Living-room behaviour: the video restarts muted when autoplay was refused,
// and the mouse pointer hides while it rests over the picture.
(function () {
  if (window.__vyxTvControls) return;
  window.__vyxTvControls = true;

  function kick(v) {
    if (!v || !v.paused || v.ended || v.__vyxKicked) return;
    v.__vyxKicked = true;
    var p = v.play();
    if (p && p.catch) {
      p.catch(function () {
        v.muted = true;
        var again = v.play();
        if (again && again.catch) again.catch(function () {});
      });
    }
  }
  var videos = document.getElementsByTagName('video');
  for (var i = 0; i < videos.length; i++) {
    if (videos[i].autoplay) kick(videos[i]);
  }

  var idle = null;
  document.addEventListener('mousemove', function () {
    document.documentElement.style.cursor = '';
    clearTimeout(idle);
    idle = setTimeout(function () { document.documentElement.style.cursor = 'none'; }, 3000);
  }, true);
})();
