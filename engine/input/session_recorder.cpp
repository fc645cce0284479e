/*
 * Turns each frame's input queue into lines of script text kept in memory, and now and then saves
 * the whole script. Input() counts the frame, has LineFor() word each event and passes the result
 * to Add(); the Note functions feed Add() as well. Write() saves what Text() puts together, so the
 * file is replaced whole rather than appended to.
 */
#include "engine/input/session_recorder.h"

#include <cmath>

#include "engine/core/file_io.h"
#include "engine/core/log.h"
#include "engine/input/input.h"

namespace engine {
namespace {

// Written again at most this often while events come in (5 s at 60 frames).
constexpr long long kWriteEveryFrames = 300;

std::string Pixels(Vector2 p) {
  return std::to_string(static_cast<int>(std::lround(p.x))) + " " + std::to_string(static_cast<int>(std::lround(p.y)));
}

}  // namespace

SessionRecorder::SessionRecorder(std::string file) : file_(std::move(file)) {}

// `mouseHeld` is the button's state before this event. A finger's move is recorded whatever its
// value.
std::string SessionRecorder::LineFor(long long frame, const InputEvent& e, bool mouseHeld) {
  const std::string at = "at " + std::to_string(frame) + " ";
  if (e.kind == InputEvent::Back) return at + "back " + (e.down ? "down" : "up");
  if (e.kind != InputEvent::Pointer) return "";
  if (e.isMouse && e.phase == PointerPhase::Move && !mouseHeld) return "";  // hovering changes nothing
  const char* phase = e.phase == PointerPhase::Down   ? "down"
                      : e.phase == PointerPhase::Move ? "move"
                      : e.phase == PointerPhase::Up   ? "up"
                                                      : "cancel";
  const std::string pointer = e.isMouse ? "mouse" : std::to_string(e.id);
  return at + phase + " " + pointer + " " + Pixels(e.position);
}

void SessionRecorder::Input() {
  // The count starts at -1, so the first call is frame 0.
  ++frame_;
  for (const InputEvent& e : engine::Input::Queued()) {
    if (e.kind == InputEvent::CancelAll) {
      // Mouse moves after this are dropped until the next press; no line is written for the event
      // itself.
      mouseHeld_ = false;
      continue;
    }
    const std::string line = LineFor(frame_, e, mouseHeld_);
    if (e.kind == InputEvent::Pointer && e.isMouse) {
      if (e.phase == PointerPhase::Down) mouseHeld_ = true;
      if (e.phase == PointerPhase::Up || e.phase == PointerPhase::Cancel) mouseHeld_ = false;
    }
    if (!line.empty()) Add(line, frame_);
  }
  // With the last write at frame 0, an event at frame 95 is saved at frame 300; one at frame 1000
  // is saved at once.
  if (unwritten_ && frame_ - lastWriteFrame_ >= kWriteEveryFrames) Write();
}

void SessionRecorder::Add(const std::string& line, long long frame) {
  events_ += line + "\n";
  // Notes bring their own frame number, so the highest is kept, not the latest.
  if (frame > lastEventFrame_) lastEventFrame_ = frame;
  unwritten_ = true;
}

void SessionRecorder::NoteReady(const std::string& kind, long long frame) {
  Add("at " + std::to_string(frame) + " ready " + kind, frame);
}

void SessionRecorder::NoteScreenshot(const std::string& path, long long frame) {
  // One word on the line: a path with spaces would not read back.
  if (path.find_first_of(" \t") != std::string::npos) return;
  Add("at " + std::to_string(frame) + " screenshot " + path, frame);
}

void SessionRecorder::Shutdown() { Write(); }

std::string SessionRecorder::Text() const {
  std::string text = "# Recorded by tidelet-play: replay with --script (headless: --headless --script FILE)\n";
  text += "seed " + std::to_string(header_.seed) + "\n";
  if (header_.width > 0) text += "size " + std::to_string(header_.width) + "x" + std::to_string(header_.height) + "\n";
  if (!header_.scene.empty()) text += "scene " + header_.scene + "\n";
  text += events_;
  // Run on to the frame the session ended in.
  const long long end = frame_ < 0 ? 0 : frame_;
  // Last event at 101 and end at 341 gives "frames 240"; an event beyond the end gives 0.
  text += "frames " + std::to_string(end > lastEventFrame_ ? end - lastEventFrame_ : 0) + "\n";
  return text;
}

bool SessionRecorder::Write() {
  lastWriteFrame_ = frame_;
  // Cleared before the attempt: after a failure, only a new event or Shutdown() leads to another
  // write.
  unwritten_ = false;
  if (FileResult r = FileIO::WriteAtomic(file_, Text()); !r) {
    Log::Error("record: cannot write " + file_ + ": " + r.error);
    return false;
  }
  if (!written_) Log::Info("record: writing the session to " + file_);
  written_ = true;
  return true;
}

}  // namespace engine
