// The demo's chat box: the player types lines to the cat, who answers at random from what fits
// where the story stands.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/tolvane.h"

namespace bogrevar {

extern const std::vector<std::string> defaultChatReplies;

struct chatEntry {
  std::string text;
  bool self = false;
};

// Replies the cat picks from while When holds (null: always).
struct ChatTopic {
  tolvane::ConditionPtr When;
  std::vector<tolvane::Text> Replies;
};

struct GameChat : tolvane::Widget, tolvane::clickBlocker {
  std::string Name;
  tolvane::Rectangle Bounds;
  int LineHeight = 0;   // below 1: 10
  int Padding = 0;      // below 1: 3
  int InputHeight = 0;  // below 1: LineHeight + 4
  tolvane::Color BG, Border, FocusBorder, InputBG, UserText, BotText, PromptText, CursorColor;
  std::string UserPrefix;  // empty: "Te: "
  std::string BotPrefix;   // empty: "Cirmos: "
  std::vector<std::string> Replies;

  std::vector<chatEntry> history;
  std::vector<char32_t> buffer;
  bool focused = false;
  double blink = 0;
  std::vector<char32_t> scratch;
  // The first topic whose When holds answers; with none, Replies (or the default pool) does.
  std::vector<ChatTopic> Topics;
  // Rows scrolled back from the newest; a new line brings the newest back.
  int scrolled = 0;
  // The world start the history belongs to: a new morning empties it.
  uint64_t morning = 0;
  // When not empty, in the current language in place of UserPrefix.
  tolvane::Text UserPrefixText;
  // The generator behind randomReply, one per chat so every game answers the same way from the
  // same seed; null until the first reply, then seeded from the clock (RandomSeed).
  mutable std::shared_ptr<tolvane::Random> random;

  std::string GetName() const override { return Name; }
  void Tick(tolvane::UICtx& ctx) override;
  void Draw(tolvane::Image& dst, tolvane::UICtx& ctx) override;
  bool BlocksClickAt(tolvane::Point p) const override;
  // Its clicks, keys and typed lines are its own; the default replies are plain strings, the
  // topics' texts are translated.
  void Describe(tolvane::WidgetVisitor& v) const override;
  std::string randomReply() const;
  // A reply from the first topic that holds now, else randomReply().
  std::string reply(tolvane::Game& g) const;
  // The history's rows as drawn, oldest first, and how many of them the box shows.
  struct row {
    std::string text;
    tolvane::Color col;
    std::string prefix;  // the entry's prefix, put back when this continuation row is on top
  };
  std::vector<row> rows() const;
  int visibleRows() const;
};

int chatTextWidth(const std::string& s);
std::vector<std::string> chatWrap(const std::string& s, int maxPx);

// The demo's instance.
GameChat Chat();

}  // namespace bogrevar
