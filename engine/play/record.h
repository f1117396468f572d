// Records a session: every input event the backend hands to the game, as play script lines.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/sys/error.h"
#include "platform/window/backend.h"

namespace tolvane {

// Wraps the handler a backend drives, so every backend records the same thing. Each update
// with input becomes lines "N move X Y", "N click left X Y", "N key [Shift+]NAME", "N type TEXT",
// "N tap X Y" or "N touch down|move|up X Y", "N pad connect|disconnect|stick SX SY|BUTTON",
// written and flushed at once, so a crash keeps what was played. Finish() adds a last line at
// the final update, so a replay runs exactly as long as the session did.
class Recorder : public LoopHandler {
 public:
  // Takes ownership of out (closed on destruction).
  Recorder(LoopHandler& inner, std::FILE* out) : inner_(inner), out_(out) {}
  ~Recorder() override;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // The header comment of a recording written to path. It names the file alone, never the
  // folders it was written in, so a recording shared or committed does not carry them.
  static std::string Header(const std::string& program, const std::string& path,
                            const std::string& stamp);
  // Opens path for writing (replacing it) and writes the header comment.
  static std::optional<Error> Open(const std::string& path, const std::string& header,
                                   std::FILE*& out);

  std::pair<int, int> Layout(int w, int h) override { return inner_.Layout(w, h); }
  std::optional<Error> Update(const FrameInput& in) override;
  void Draw(Image& screen) override { inner_.Draw(screen); }
  std::optional<bool> TakeFullscreenRequest() override { return inner_.TakeFullscreenRequest(); }

  void Finish();
  long long Updates() const { return updates_; }
  // The first write error, if any (recording goes on; the session is not stopped for it).
  const std::optional<Error>& WriteError() const { return writeError_; }

 private:
  void write(const std::string& text);
  static std::string touchLines(const std::string& n, const std::vector<TouchEvent>& touches);
  std::string padLines(const std::string& n, const PadInput& pad);

  LoopHandler& inner_;
  std::FILE* out_;
  long long updates_ = 0;
  int x_ = 0, y_ = 0;          // the pointer as the recorded lines left it
  bool padConnected_ = false;  // the controller as the recorded lines left it
  double stickX_ = 0, stickY_ = 0;
  bool finished_ = false;
  std::optional<Error> writeError_;
};

}  // namespace tolvane
