#include "demo/content/widget_gamechat.h"

#include "platform/text.h"

namespace bogrevar {

using namespace tolvane;

const std::vector<std::string> defaultChatReplies = {
    "Hmm…",
    "Aha.",
    "Mióóóu.",
    "Komolyan?",
    "Talán.",
    "Igen, igen.",
    "Hagyj békén, álmos vagyok.",
    "Most főzöm a kávét.",
    "Persze, persze.",
};

namespace {

std::string encode(const std::vector<char32_t>& cps) {
  std::string s;
  for (char32_t c : cps) AppendUtf8(s, c);
  return s;
}

bool isSpace(char32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string trimmed(const std::vector<char32_t>& cps) {
  size_t b = 0, e = cps.size();
  while (b < e && isSpace(cps[b])) ++b;
  while (e > b && isSpace(cps[e - 1])) --e;
  return encode(std::vector<char32_t>(cps.begin() + b, cps.begin() + e));
}

}  // namespace

int chatTextWidth(const std::string& s) {
  return 6 * static_cast<int>(CodePointCount(s));
}

std::vector<std::string> chatWrap(const std::string& s, int maxPx) {
  if (maxPx <= 0 || chatTextWidth(s) <= maxPx) return {s};
  std::vector<std::string> out;
  std::string line, word;
  for (char32_t r : DecodeUtf8(s)) {
    if (r != U' ' && r != U'\n') {
      AppendUtf8(word, r);
      continue;
    }
    // A separator joins even an empty word, so runs of spaces stay inside a row.
    if (!line.empty()) {
      if (chatTextWidth(line + " " + word) > maxPx) {
        out.push_back(line);
      } else {
        word = line + " " + word;
      }
    }
    if (r == U'\n' && !word.empty()) {
      out.push_back(word);
      word.clear();
    }
    line = word;
    word.clear();
  }
  if (!word.empty()) {
    if (line.empty()) {
      line = word;
    } else if (chatTextWidth(line + " " + word) > maxPx) {
      out.push_back(line);
      line = word;
    } else {
      line = line + " " + word;
    }
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

bool GameChat::BlocksClickAt(Point p) const {
  return Bounds.X <= p.X && p.X < Bounds.X + Bounds.W && Bounds.Y <= p.Y &&
         p.Y < Bounds.Y + Bounds.H;
}

std::string GameChat::randomReply() const {
  const auto& pool = Replies.empty() ? defaultChatReplies : Replies;
  if (!random) random = std::make_shared<Random>(RandomSeed());
  return pool[random->Intn(static_cast<int>(pool.size()))];
}

void GameChat::Tick(UICtx& ctx) {
  Input& in = ctx.Game->Input;
  blink += ctx.DT;
  if (in.LeftClicked()) {
    if (BlocksClickAt(in.Point())) {
      focused = true;
      in.ConsumeLeft();
    } else {
      focused = false;
    }
  }
  if (!focused) return;
  // The keys are read without claiming them, so other widgets still see them.
  scratch.assign(in.Typed().begin(), in.Typed().end());
  buffer.insert(buffer.end(), scratch.begin(), scratch.end());
  auto pressed = [&](Key k) {
    for (Key p : in.keysPressed)
      if (p == k) return true;
    return false;
  };
  if (pressed(Key::Backspace) && !buffer.empty()) buffer.pop_back();
  if (pressed(Key::Escape)) focused = false;
  if (pressed(Key::Enter) || pressed(Key::KPEnter)) {
    std::string line = trimmed(buffer);
    buffer.clear();
    if (!line.empty()) {
      history.push_back({line, true});
      history.push_back({randomReply(), false});
    }
  }
}

void GameChat::Draw(Image& dst, UICtx& ctx) {
  if (Bounds.W <= 0 || Bounds.H <= 0) return;
  Game& g = *ctx.Game;
  int lh = LineHeight < 1 ? 10 : LineHeight;
  int pad = Padding < 1 ? 3 : Padding;
  int inputH = InputHeight < 1 ? lh + 4 : InputHeight;
  int historyH = std::max(static_cast<int>(Bounds.H) - inputH, lh);
  int X = static_cast<int>(Bounds.X), Y = static_cast<int>(Bounds.Y),
      W = static_cast<int>(Bounds.W);

  dst.FillRect(Bounds.X, Bounds.Y, Bounds.W, Bounds.H, BG);

  struct row {
    std::string text;
    Color col;
  };
  std::vector<row> rows;
  for (const chatEntry& e : history) {
    const std::string& prefix = e.self ? (UserPrefix.empty() ? std::string("Te: ") : UserPrefix)
                                       : (BotPrefix.empty() ? std::string("Cirmos: ") : BotPrefix);
    for (auto& r : chatWrap(prefix + e.text, W - 2 * pad)) {
      rows.push_back({r, e.self ? UserText : BotText});
    }
  }
  int maxLines = std::max((historyH - 2 * pad) / lh, 0);
  size_t first = rows.size() > static_cast<size_t>(maxLines) ? rows.size() - maxLines : 0;
  for (size_t k = 0; first + k < rows.size(); ++k) {
    g.DrawText(dst, rows[first + k].text, X + pad, Y + pad + lh * static_cast<int>(k) - 1,
               rows[first + k].col);
  }

  int inY = Y + historyH;
  dst.FillRect(Bounds.X + 1, inY + 1, W - 2, inputH - 2, InputBG);
  std::string prompt = "> " + encode(buffer);
  g.DrawText(dst, prompt, X + pad, inY + pad - 1, PromptText);
  if (focused && static_cast<long long>(blink * 2) % 2 == 0) {
    dst.FillRect(X + pad + chatTextWidth(prompt), inY + pad - 1, 1, lh - 1, CursorColor);
  }
  Color edge = focused ? FocusBorder : Border;
  dst.StrokeRect(Bounds.X, Bounds.Y, Bounds.W, Bounds.H, 1, edge);
  dst.FillRect(Bounds.X, inY, Bounds.W, 1, edge);
}

GameChat Chat() {
  auto c = [](const char* hex) { return *Color::Parse(hex); };
  GameChat g;
  g.Name = "chat";
  g.Bounds = {2, 148, 280, 38};
  g.LineHeight = 9;
  g.Padding = 3;
  g.InputHeight = 13;
  g.BG = c("120c08eb");
  g.Border = c("785028ff");
  g.FocusBorder = c("ffc86eff");
  g.InputBG = c("1c120cf0");
  g.UserText = c("ffdc8cff");
  g.BotText = c("dcc8aaff");
  g.PromptText = c("fff0d7ff");
  g.CursorColor = c("ffe6b4ff");
  g.UserPrefix = "Te: ";
  g.BotPrefix = "Cirmos: ";
  return g;
}

}  // namespace bogrevar
