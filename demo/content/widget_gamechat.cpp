#include "demo/content/widget_gamechat.h"

#include <algorithm>

#include "platform/sys/text.h"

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

// Rows wider than maxPx (a word longer than the box) cut into pieces that fit.
std::vector<std::string> splitLongRows(const std::vector<std::string>& rows, int maxPx) {
  const size_t fit = static_cast<size_t>(std::max(maxPx / 6, 1));
  std::vector<std::string> out;
  for (const std::string& r : rows) {
    const std::vector<char32_t> cps = DecodeUtf8(r);
    if (cps.size() <= fit) {
      out.push_back(r);
      continue;
    }
    for (size_t i = 0; i < cps.size(); i += fit) {
      out.push_back(encode({cps.begin() + i, cps.begin() + std::min(cps.size(), i + fit)}));
    }
  }
  return out;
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
  // While it has the keys, Enter and Space are typing, not clicks.
  in.textFocus = focused;
  if (!focused) return;
  // The keys are read without claiming them, so other widgets still see them; only Escape, which
  // leaves the chat, is claimed below.
  scratch.assign(in.Typed().begin(), in.Typed().end());
  buffer.insert(buffer.end(), scratch.begin(), scratch.end());
  auto pressed = [&](Key k) {
    for (Key p : in.keysPressed)
      if (p == k) return true;
    return false;
  };
  if (pressed(Key::Backspace) && !buffer.empty()) buffer.pop_back();
  if (pressed(Key::Escape)) {
    in.ConsumeKey(Key::Escape);  // leaving the chat, not opening the options
    focused = in.textFocus = false;
  }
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
    std::string prefix;  // the entry's prefix, put back when this continuation row is on top
  };
  std::vector<row> rows;
  const int textW = W - 2 * pad;
  for (const chatEntry& e : history) {
    const std::string& prefix = e.self ? (UserPrefix.empty() ? std::string("Te: ") : UserPrefix)
                                       : (BotPrefix.empty() ? std::string("Cirmos: ") : BotPrefix);
    // A hanging indent under the prefix; every row fits the box, however long its words.
    const int indentW = chatTextWidth(prefix) < textW / 2 ? chatTextWidth(prefix) : 0;
    const std::string indent(static_cast<size_t>(indentW / 6), ' ');
    const std::vector<std::string> wrapped =
        splitLongRows(chatWrap(e.text, textW - indentW), textW - indentW);
    for (size_t i = 0; i < wrapped.size(); ++i) {
      const Color col = e.self ? UserText : BotText;
      if (i == 0) {
        rows.push_back({prefix + wrapped[i], col, ""});
      } else {
        rows.push_back({indent + wrapped[i], col, indentW > 0 ? prefix : ""});
      }
    }
    if (wrapped.empty()) rows.push_back({prefix, e.self ? UserText : BotText, ""});
  }
  int maxLines = std::max((historyH - 2 * pad) / lh, 0);
  size_t first = rows.size() > static_cast<size_t>(maxLines) ? rows.size() - maxLines : 0;
  for (size_t k = 0; first + k < rows.size(); ++k) {
    const row& r = rows[first + k];
    // The top row shows whose line it is even when the line's first row has scrolled away.
    std::string text = r.text;
    if (k == 0 && !r.prefix.empty()) {
      const std::vector<char32_t> cps = DecodeUtf8(r.text);
      const size_t skip = std::min(cps.size(), CodePointCount(r.prefix));
      text = r.prefix + encode({cps.begin() + static_cast<long>(skip), cps.end()});
    }
    g.DrawText(dst, text, X + pad, Y + pad + lh * static_cast<int>(k) - 1, r.col);
  }

  int inY = Y + historyH;
  dst.FillRect(Bounds.X + 1, inY + 1, W - 2, inputH - 2, InputBG);
  // A line longer than the box shows its end, where the typing is.
  const size_t fit = static_cast<size_t>(std::max((textW - 1) / 6, 4));
  std::string prompt = "> " + encode(buffer);
  if (buffer.size() + 2 > fit) {
    prompt = "> …" +
             encode(std::vector<char32_t>(buffer.end() - static_cast<long>(fit - 3), buffer.end()));
  }
  // The font's capitals and descenders (cell rows 3 to 13) centred in the row inside its edges.
  const int ty = inY - 2 + (inputH - 13) / 2;
  g.DrawText(dst, prompt, X + pad, ty, PromptText);
  if (focused && static_cast<long long>(blink * 2) % 2 == 0) {
    dst.FillRect(X + pad + chatTextWidth(prompt), ty + 3, 1, 10, CursorColor);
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
