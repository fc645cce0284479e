#include "engine/video/web/browser_video.h"

#include <emscripten/emscripten.h>

#include <algorithm>

namespace {

// Each element's state lives in Module.tideletVideos[id]: the element, its
// Blob URL, the canvas its pictures are copied through, and whether it shows
// a picture not copied yet ("fresh").
EM_JS(int, tidelet_video_open, (const char* path_text), {
  var all = Module.tideletVideos || (Module.tideletVideos = { next: 1, live: {} });
  var id = all.next++;
  var path = UTF8ToString(path_text);
  var v = { path: path, error: "", fresh: false, copiedAt: -1, el: null, url: "" };
  all.live[id] = v;
  var bytes;
  try {
    bytes = FS.readFile(path);
  } catch (e) {
    v.error = 'cannot read ' + path + ': ' + (e && e.code ? e.code : e);
    return id;
  }
  var type = path.toLowerCase().endsWith('.webm') ? 'video/webm' : 'video/mp4';
  v.url = URL.createObjectURL(new Blob([bytes], { type: type }));
  var el = document.createElement('video');
  v.el = el;
  el.preload = 'auto';
  el.playsInline = true;
  el.setAttribute('playsinline', "");
  el.disablePictureInPicture = true;
  // In the page and inside its view, under the app's canvas: browsers pause
  // videos they think nobody sees, and may stop handing out their pictures.
  el.style.cssText = 'position:fixed;left:0;top:0;width:2px;height:2px;z-index:-1;pointer-events:none;';
  document.body.appendChild(el);
  var reasons = { 1: 'loading was stopped', 2: 'a network error', 3: 'the picture or sound does not decode',
                  4: 'the browser cannot play this file' };
  // The element's own reason comes first; a refused play() may say less.
  el.addEventListener('error', function () {
    var e = el.error;
    v.error = 'cannot play ' + path + ': ' + (e ? (reasons[e.code] || 'error ' + e.code) + (e.message ? ' (' + e.message + ')' : "") : 'unknown error');
  });
  el.addEventListener('loadeddata', function () { v.fresh = true; });
  el.addEventListener('seeked', function () { v.fresh = true; });
  // Each picture the element shows; without this call the clock tells.
  if (el.requestVideoFrameCallback) {
    var onFrame = function () {
      if (!all.live[id]) return;
      v.fresh = true;
      el.requestVideoFrameCallback(onFrame);
    };
    el.requestVideoFrameCallback(onFrame);
    v.frameCallbacks = true;
  }
  el.src = v.url;
  return id;
});

EM_JS(void, tidelet_video_close, (int id), {
  var all = Module.tideletVideos, v = all && all.live[id];
  if (!v) return;
  delete all.live[id];
  if (v.el) {
    v.el.pause();
    v.el.removeAttribute('src');
    v.el.load();  // lets go of the decoder now, not when collected
    if (v.el.parentNode) v.el.parentNode.removeChild(v.el);
  }
  if (v.url) URL.revokeObjectURL(v.url);
  if (v.unmute) ['pointerup', 'touchend', 'keyup'].forEach(function (t) { window.removeEventListener(t, v.unmute, true); });
});

EM_JS(void, tidelet_video_play, (int id), {
  var v = Module.tideletVideos.live[id];
  if (!v || !v.el) return;
  var el = v.el;
  v.wantPlay = true;
  var started = el.play();
  if (!started || !started.catch) return;
  started.catch(function (e) {
    if (!v.wantPlay || !Module.tideletVideos.live[id]) return;
    if (e && e.name === 'NotAllowedError' && !el.muted) {
      // No gesture yet: play without sound, and let the first gesture bring it.
      el.muted = true;
      console.log('media player: the browser holds the sound until the first touch; playing muted');
      v.unmute = function () {
        el.muted = false;
        ['pointerup', 'touchend', 'keyup'].forEach(function (t) { window.removeEventListener(t, v.unmute, true); });
      };
      ['pointerup', 'touchend', 'keyup'].forEach(function (t) { window.addEventListener(t, v.unmute, true); });
      el.play().catch(function (e2) { if (e2 && e2.name !== 'AbortError' && !v.error) v.error = 'cannot play ' + v.path + ': ' + e2.message; });
    } else if (e && e.name !== 'AbortError' && !v.error) {
      v.error = 'cannot play ' + v.path + ': ' + (e.message || e.name);
    }
  });
});

EM_JS(void, tidelet_video_pause, (int id), {
  var v = Module.tideletVideos.live[id];
  if (!v || !v.el) return;
  v.wantPlay = false;
  v.el.pause();
});

EM_JS(void, tidelet_video_seek, (int id, double seconds), {
  var v = Module.tideletVideos.live[id];
  if (v && v.el) v.el.currentTime = seconds;
});

EM_JS(void, tidelet_video_set_volume, (int id, double volume), {
  var v = Module.tideletVideos.live[id];
  if (v && v.el) v.el.volume = Math.min(1, Math.max(0, volume));
});

// One number of an element's state: 0 ready to play, 1 playing, 2 ended,
// 3 time, 4 length, 5 buffered (0 to 1), 6 width, 7 height.
EM_JS(double, tidelet_video_state, (int id, int what), {
  var v = Module.tideletVideos && Module.tideletVideos.live[id];
  var el = v && v.el;
  if (!el) return 0;
  switch (what) {
    case 0: return el.readyState >= 3 ? 1 : 0;
    case 1: return !el.paused && !el.ended ? 1 : 0;
    case 2: return el.ended ? 1 : 0;
    case 3: return el.currentTime || 0;
    case 4: return isFinite(el.duration) ? el.duration : 0;
    case 5: {
      if (!isFinite(el.duration) || el.duration <= 0) return 0;
      var end = 0;
      for (var i = 0; i < el.buffered.length; i++) end = Math.max(end, el.buffered.end(i));
      return Math.min(1, end / el.duration);
    }
    case 6: return el.videoWidth || 0;
    case 7: return el.videoHeight || 0;
  }
  return 0;
});

// The reason the element does not play, written to `into` (at most `size`
// bytes with the end); its full length in bytes.
EM_JS(int, tidelet_video_error, (int id, char* into, int size), {
  var v = Module.tideletVideos && Module.tideletVideos.live[id];
  var text = v ? v.error : "";
  if (text && size > 0) stringToUTF8(text, into, size);
  return text ? lengthBytesUTF8(text) : 0;
});

// Draws the element's picture at width x height and copies its pixels to
// `into`; 1 when it did, 0 when the element shows nothing new.
EM_JS(int, tidelet_video_copy, (int id, unsigned char* into, int width, int height), {
  var v = Module.tideletVideos.live[id];
  var el = v && v.el;
  if (!el || el.readyState < 2) return 0;
  // Without frame callbacks a moved clock is the sign of a new picture.
  if (!v.frameCallbacks && el.currentTime !== v.copiedAt) v.fresh = true;
  if (!v.fresh) return 0;
  v.fresh = false;
  v.copiedAt = el.currentTime;
  if (!v.canvas || v.canvas.width !== width || v.canvas.height !== height) {
    v.canvas = document.createElement('canvas');
    v.canvas.width = width;
    v.canvas.height = height;
    v.context = v.canvas.getContext('2d', { willReadFrequently: true, alpha: false });
  }
  v.context.drawImage(el, 0, 0, width, height);
  var pixels = v.context.getImageData(0, 0, width, height).data;
  HEAPU8.set(pixels, into);
  return 1;
});

}  // namespace

namespace engine {

BrowserVideo::~BrowserVideo() { Close(); }

void BrowserVideo::Open(const std::string& file) {
  Close();
  id_ = tidelet_video_open(file.c_str());
}

void BrowserVideo::Close() {
  if (id_ != 0) tidelet_video_close(id_);
  id_ = 0;
}

void BrowserVideo::Play() {
  if (id_) tidelet_video_play(id_);
}

void BrowserVideo::Pause() {
  if (id_) tidelet_video_pause(id_);
}

void BrowserVideo::Seek(double seconds) {
  if (id_) tidelet_video_seek(id_, std::max(0.0, seconds));
}

void BrowserVideo::SetVolume(float volume) {
  if (id_) tidelet_video_set_volume(id_, volume);
}

bool BrowserVideo::CanPlay() const { return id_ && tidelet_video_state(id_, 0) != 0; }
bool BrowserVideo::IsPlaying() const { return id_ && tidelet_video_state(id_, 1) != 0; }
bool BrowserVideo::Ended() const { return id_ && tidelet_video_state(id_, 2) != 0; }
double BrowserVideo::CurrentTime() const { return id_ ? tidelet_video_state(id_, 3) : 0; }
double BrowserVideo::Duration() const { return id_ ? tidelet_video_state(id_, 4) : 0; }
float BrowserVideo::Buffered() const { return id_ ? static_cast<float>(tidelet_video_state(id_, 5)) : 0; }
int BrowserVideo::Width() const { return id_ ? static_cast<int>(tidelet_video_state(id_, 6)) : 0; }
int BrowserVideo::Height() const { return id_ ? static_cast<int>(tidelet_video_state(id_, 7)) : 0; }

std::string BrowserVideo::Error() const {
  if (!id_) return {};
  std::string error(256, '\0');
  int length = tidelet_video_error(id_, error.data(), static_cast<int>(error.size()));
  if (length >= static_cast<int>(error.size())) {
    error.assign(static_cast<std::size_t>(length) + 1, '\0');
    length = tidelet_video_error(id_, error.data(), static_cast<int>(error.size()));
  }
  error.resize(static_cast<std::size_t>(std::max(0, length)));
  return error;
}

bool BrowserVideo::CopyPicture(Image& out, int width, int height) {
  if (!id_) return false;
  if (width <= 0 || height <= 0) {
    width = Width();
    height = Height();
  }
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return false;
  if (out.width != width || out.height != height || out.Empty()) out.Reset(width, height);
  return tidelet_video_copy(id_, out.rgba.data(), width, height) != 0;
}

}  // namespace engine
