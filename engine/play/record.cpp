#include "engine/play/record.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/sys/text.h"
#include "platform/window/key.h"

namespace tolvane {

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
  for (Key k : in.Keys) {
    const char* name = KeyName(k);
    if (k != Key::Unknown && name && *name) lines += n + "key " + name + "\n";
  }
  // A typed line ends at its newline; the framework never reports control characters as text.
  std::string typed;
  for (char32_t c : in.Typed) {
    if (c >= 0x20 && c != 0x7f) AppendUtf8(typed, c);
  }
  if (!typed.empty()) lines += n + "type " + typed + "\n";
  write(lines);
  return inner_.Update(in);
}

void Recorder::Finish() {
  if (finished_ || updates_ == 0) return;
  finished_ = true;
  write("# the session ended after update " + std::to_string(updates_) + "\n" +
        std::to_string(updates_) + " move " + std::to_string(x_) + " " + std::to_string(y_) + "\n");
}

}  // namespace tolvane
