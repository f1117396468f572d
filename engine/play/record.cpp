#include "engine/play/record.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/sys/text.h"
#include "platform/window/key.h"

namespace tolvane {

namespace {

// As the play script names them.
const char* padButtonName(PadButton b) {
  switch (b) {
    case PadButton::A:
      return "a";
    case PadButton::B:
      return "b";
    case PadButton::X:
      return "x";
    case PadButton::Y:
      return "y";
    case PadButton::Back:
      return "back";
    case PadButton::Start:
      return "start";
    case PadButton::LeftShoulder:
      return "lb";
    case PadButton::RightShoulder:
      return "rb";
  }
  return nullptr;
}

}  // namespace

Recorder::~Recorder() {
  if (out_) std::fclose(out_);
}

std::string Recorder::Header(const std::string& program, const std::string& path,
                             const std::string& stamp) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  // A control character would end the comment line and start an event of its own.
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return "# " + program + " --record, " + stamp + ". Replay: " + program + " --play " + name + "\n";
}

std::optional<Error> Recorder::Open(const std::string& path, const std::string& header,
                                    std::FILE*& out) {
  out = std::fopen(path.c_str(), "w");
  if (!out) return Error("cannot write " + path + ": " + std::strerror(errno));
  if (std::fputs(header.c_str(), out) < 0 || std::fflush(out) != 0) {
    Error err("cannot write " + path + ": " + std::strerror(errno));
    std::fclose(out);
    out = nullptr;
    return err;
  }
  return std::nullopt;
}

void Recorder::write(const std::string& text) {
  if (!out_ || text.empty() || writeError_) return;
  // Whole lines or nothing: a disk that fills up must not leave half a line for the replay to
  // trip over. After a failed write nothing more is recorded, since a gap would replay wrong.
  const int fd = ::fileno(out_);
  const off_t end = ::lseek(fd, 0, SEEK_CUR);
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      writeError_ = Error(std::string("recording: ") + std::strerror(n < 0 ? errno : ENOSPC));
      if (end >= 0 && ::ftruncate(fd, end) == 0) ::lseek(fd, end, SEEK_SET);
      return;
    }
    done += static_cast<size_t>(n);
  }
}

std::optional<Error> Recorder::Update(const FrameInput& in) {
  const std::string n = std::to_string(++updates_) + " ";
  std::string lines;
  const bool moved = in.MouseX != x_ || in.MouseY != y_;
  const std::string at = std::to_string(in.MouseX) + " " + std::to_string(in.MouseY) + "\n";
  if (in.LeftPressed) lines += n + "click left " + at;
  if (in.RightPressed) lines += n + "click right " + at;
  if (moved && !in.LeftPressed && !in.RightPressed) lines += n + "move " + at;
  x_ = in.MouseX;
  y_ = in.MouseY;
  // Shift belongs to the update, as the replay gives it to every key of the line's update.
  const std::string shift = in.Shift ? "Shift+" : "";
  for (Key k : in.Keys) {
    const char* name = KeyName(k);
    if (k != Key::Unknown && name && *name) lines += n + "key " + shift + name + "\n";
  }
  lines += touchLines(n, in.Touches);
  lines += padLines(n, in.Pad);
  // A typed line ends at its newline; the framework never reports control characters as text.
  std::string typed;
  for (char32_t c : in.Typed) {
    if (c >= 0x20 && c != 0x7f) AppendUtf8(typed, c);
  }
  if (!typed.empty()) lines += n + "type " + typed + "\n";
  write(lines);
  return inner_.Update(in);
}

std::string Recorder::touchLines(const std::string& n, const std::vector<TouchEvent>& touches) {
  auto xy = [](const TouchEvent& t) { return std::to_string(t.X) + " " + std::to_string(t.Y); };
  // A finger down and up on one spot in one update is what a tap line plays.
  if (touches.size() == 2 && touches[0].Phase == TouchPhase::Down &&
      touches[1].Phase == TouchPhase::Up && touches[0].X == touches[1].X &&
      touches[0].Y == touches[1].Y) {
    return n + "tap " + xy(touches[0]) + "\n";
  }
  // Anything else step by step: a hold line has its own fixed timing, a finger has not.
  std::string out;
  for (const TouchEvent& t : touches) {
    const char* phase = t.Phase == TouchPhase::Down ? "down"
                        : t.Phase == TouchPhase::Up ? "up"
                                                    : "move";
    out += n + "touch " + phase + " " + xy(t) + "\n";
  }
  return out;
}

std::string Recorder::padLines(const std::string& n, const PadInput& pad) {
  std::string out;
  if (pad.Connected != padConnected_) {
    out += n + (pad.Connected ? "pad connect\n" : "pad disconnect\n");
    padConnected_ = pad.Connected;
    // Plugged in or out, the replay's stick starts at rest.
    stickX_ = stickY_ = 0;
  }
  if (!pad.Connected) return out;
  if (pad.StickX != stickX_ || pad.StickY != stickY_) {
    // Digits enough to read back the same double.
    std::array<char, 64> buf{};
    std::snprintf(buf.data(), buf.size(), "%.17g %.17g", pad.StickX, pad.StickY);
    out += n + "pad stick " + buf.data() + "\n";
    stickX_ = pad.StickX;
    stickY_ = pad.StickY;
  }
  for (PadButton b : pad.Pressed) {
    const char* name = padButtonName(b);
    if (name) out += n + "pad " + name + "\n";
  }
  return out;
}

void Recorder::Finish() {
  if (finished_ || updates_ == 0) return;
  finished_ = true;
  write("# the session ended after update " + std::to_string(updates_) + "\n" +
        std::to_string(updates_) + " move " + std::to_string(x_) + " " + std::to_string(y_) + "\n");
}

}  // namespace tolvane
