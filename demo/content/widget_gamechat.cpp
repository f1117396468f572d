#include "demo/content/widget_gamechat.h"

#include <algorithm>
#include <cmath>

#include "engine/core/view.h"
#include "engine/core/world.h"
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

void GameChat::Describe(WidgetVisitor& v) const {
  v.Input(InputOwn);
  if (!UserPrefixText.Empty()) v.Words("UserPrefixText", UserPrefixText);
  for (size_t i = 0; i < Topics.size(); ++i) {
    const std::string field = "Topics " + std::to_string(i + 1);
    if (Topics[i].When) v.Holds(field + " When", Topics[i].When);
    for (const Text& t : Topics[i].Replies) v.Words(field + " Replies", t);
  }
}

std::string GameChat::randomReply() const {
  const auto& pool = Replies.empty() ? defaultChatReplies : Replies;
  if (!random) random = std::make_shared<Random>(RandomSeed());
  return pool[random->Intn(static_cast<int>(pool.size()))];
}

std::string GameChat::reply(Game& g) const {
  Ctx ctx = makeCtx(g);
  for (const ChatTopic& t : Topics) {
    if (t.Replies.empty() || (t.When && !t.When->Eval(ctx))) continue;
    if (!random) random = std::make_shared<Random>(RandomSeed());
    return t.Replies[random->Intn(static_cast<int>(t.Replies.size()))].String();
  }
  return randomReply();
}

namespace {

// A restart begins a new morning, and the cat has forgotten the last one.
void forgetOldMorning(GameChat& c, const Game& g) {
  const uint64_t now = View(g).WorldStarts();
  if (now == c.morning) return;
  c.morning = now;
  c.history.clear();
  c.scrolled = 0;
}

}  // namespace

void GameChat::Tick(UICtx& ctx) {
  Input& in = ctx.Game->Input;
  blink += ctx.DT;
  forgetOldMorning(*this, *ctx.Game);
  // The wheel over the box scrolls its log, focused or not: up is back in time.
  if (const double wy = in.Wheel().second; wy != 0 && BlocksClickAt(in.Point())) {
    scrolled += wy > 0 ? std::max(1, static_cast<int>(std::lround(wy)))
                       : std::min(-1, static_cast<int>(std::lround(wy)));
  }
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
  // Back and forth through the log, a row or a boxful at a time, or to either end.
  const int page = std::max(visibleRows(), 1);
  const std::pair<Key, int> scrollKeys[] = {
      {Key::Up, 1}, {Key::Down, -1}, {Key::PageUp, page}, {Key::PageDown, -page}};
  for (const auto& [k, by] : scrollKeys) {
    if (pressed(k)) {
      in.ConsumeKey(k);
      scrolled += by;
    }
  }
  if (pressed(Key::Home)) in.ConsumeKey(Key::Home), scrolled = static_cast<int>(rows().size());
  if (pressed(Key::End)) in.ConsumeKey(Key::End), scrolled = 0;
  if (pressed(Key::Enter) || pressed(Key::KPEnter)) {
    std::string line = trimmed(buffer);
    buffer.clear();
    if (!line.empty()) {
      history.push_back({line, true});
      history.push_back({reply(*ctx.Game), false});
      scrolled = 0;
    }
  }
  scrolled = std::clamp(scrolled, 0, std::max(static_cast<int>(rows().size()) - visibleRows(), 0));
}

std::vector<GameChat::row> GameChat::rows() const {
  const int pad = Padding < 1 ? 3 : Padding;
  const int textW = static_cast<int>(Bounds.W) - 2 * pad;
  std::vector<row> out;
  for (const chatEntry& e : history) {
    const std::string prefix = e.self ? (!UserPrefixText.Empty() ? UserPrefixText.String()
                                         : UserPrefix.empty()    ? std::string("Te: ")
                                                                 : UserPrefix)
                                      : (BotPrefix.empty() ? std::string("Cirmos: ") : BotPrefix);
    // A hanging indent under the prefix; every row fits the box, however long its words.
    const int indentW = chatTextWidth(prefix) < textW / 2 ? chatTextWidth(prefix) : 0;
    const std::string indent(static_cast<size_t>(indentW / 6), ' ');
    const std::vector<std::string> wrapped =
        splitLongRows(chatWrap(e.text, textW - indentW), textW - indentW);
    const Color col = e.self ? UserText : BotText;
    for (size_t i = 0; i < wrapped.size(); ++i) {
      if (i == 0) {
        out.push_back({prefix + wrapped[i], col, ""});
      } else {
        out.push_back({indent + wrapped[i], col, indentW > 0 ? prefix : ""});
      }
    }
    if (wrapped.empty()) out.push_back({prefix, col, ""});
  }
  return out;
}

int GameChat::visibleRows() const {
  const int lh = LineHeight < 1 ? 10 : LineHeight;
  const int pad = Padding < 1 ? 3 : Padding;
  const int inputH = InputHeight < 1 ? lh + 4 : InputHeight;
  const int historyH = std::max(static_cast<int>(Bounds.H) - inputH, lh);
  return std::max((historyH - 2 * pad) / lh, 0);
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

  forgetOldMorning(*this, g);
  dst.FillRect(Bounds.X, Bounds.Y, Bounds.W, Bounds.H, BG);

  const std::vector<row> all = rows();
  const size_t maxLines = static_cast<size_t>(visibleRows());
  const size_t back = all.size() > maxLines ? std::min(static_cast<size_t>(std::max(scrolled, 0)),
                                                       all.size() - maxLines)
                                            : 0;
  const size_t end = all.size() - back;
  const size_t first = end > maxLines ? end - maxLines : 0;
  for (size_t k = 0; first + k < end; ++k) {
    const row& r = all[first + k];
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
  // Where the rows shown lie in the whole log, when it is longer than the box: a thumb at the
  // right edge as tall as the part shown.
  const int textW = W - 2 * pad;
  if (all.size() > maxLines && maxLines > 0) {
    const int trackY = Y + pad, trackH = historyH - 2 * pad;
    const int thumbH = std::max(2, static_cast<int>(trackH * maxLines / all.size()));
    const int thumbY =
        trackY + static_cast<int>((trackH - thumbH) * first / (all.size() - maxLines));
    dst.FillRect(X + W - 3, thumbY, 1, thumbH, Border);
  }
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

namespace {

// The current scene is this one.
class InRoom : public Condition {
 public:
  explicit InRoom(std::string scene) : scene_(std::move(scene)) {}
  bool Eval(Ctx& ctx) const override { return View(*ctx.Game).Scene() == scene_; }
  void Visit(ActionVisitor& v) const override {
    v.Kind("InRoom");
    v.Name(RefSceneRead, scene_);
  }

 private:
  std::string scene_;
};

ConditionPtr inRoom(const char* scene) {
  return std::make_shared<InRoom>(scene);
}

Text line(const char* hu, const char* en) {
  return Text{{"hu", hu}, {"en", en}};
}

// What the cat says, by where the player is and how far the morning has got; the first that
// holds answers. It sits in the kitchen all along, so from the bedroom it calls him over.
std::vector<ChatTopic> catTopics() {
  const ConditionPtr coffeeMade = And(Flag("coffee_has_beans"), Flag("coffee_has_mug"));
  return {
      {coffeeMade,
       {line("Végre, kávéillat!", "At last, the smell of coffee!"),
        line("Most már dorombolok.", "Now I purr."),
        line("Nekem tejet, ha kérhetem.", "Milk for me, if you please.")}},
      {And(inRoom("bedroom"), Not(Flag("key_taken"))),
       {line("Mióóóu! Az éjjeliszekrényen csillog valami.",
             "Meow! Something glints on the nightstand."),
        line("Ne feküdj vissza! Nézz körül!", "Don't lie down again! Look around!"),
        line("A konyhában várlak. Éhes vagyok.", "I'm waiting in the kitchen. I'm hungry.")}},
      {inRoom("bedroom"),
       {line("Gyere már a konyhába!", "Come to the kitchen, will you!"),
        line("Innen is hallom, hogy nincs még kávé.",
             "I can hear from here there's no coffee yet."),
        line("Mióóóu. A konyhában vagyok.", "Meow. I'm in the kitchen.")}},
      {And(Not(Flag("cupboard_open")), Not(HasItem("key"))),
       {line("Zárva a szekrény. Ne nézz rám.", "The cupboard is locked. Don't look at me."),
        line("A kulcs? A hálóban hagytad.", "The key? You left it in the bedroom."),
        line("Mióóóu. Éhes vagyok.", "Meow. I'm hungry.")}},
      {Not(Flag("cupboard_open")),
       {line("Na, nyisd már ki azt a szekrényt.", "Go on, open that cupboard."),
        line("A bab a szekrényben van.", "The beans are in the cupboard.")}},
      {Not(Flag("mug_taken")),
       {line("A polcon van bögre bőven.", "There are plenty of mugs on the shelf."),
        line("Bögre nélkül folyik a kávé a pultra.",
             "Without a mug the coffee runs on the counter.")}},
      {Not(Flag("coffee_has_mug")),
       {line("A bögrét a gép alá!", "The mug under the machine!"),
        line("Mire vársz? Bögre a gépbe.", "What are you waiting for? The mug into the machine.")}},
      {nullptr,
       {line("Bab a gépbe, és kész.", "Beans in the machine, and done."),
        line("Siess, mert éhes vagyok.", "Hurry, I'm hungry.")}},
  };
}

}  // namespace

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
  g.UserPrefixText = line("Te: ", "You: ");
  g.BotPrefix = "Cirmos: ";
  g.Topics = catTopics();
  return g;
}

}  // namespace bogrevar
