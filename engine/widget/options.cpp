/*
 * Runs the options screen: a panel of rows that the player walks with keys or clicks to change
 * settings. The list from rowsOf is the common ground: Tick, RowTexts and Draw all number rows by
 * position in it, and so does the widget's Row. Tick changes a copy of the settings, hands it to
 * ChangeSettings and then announces the row's new text. While the screen is closed, Draw instead
 * outlines the hotspots if the player asks for it.
 */
#include "engine/widget/options.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>

#include "engine/core/game.h"
#include "engine/core/player_options.h"
#include "engine/core/runtime.h"
#include "engine/i18n/font.h"
#include "engine/i18n/text.h"
#include "engine/util/format.h"
#include "engine/widget/hotspot_debug.h"

namespace tolvane {

namespace {

const Text kTitle{{"en", "Options"}, {"hu", "Beállítások"}};
// RowTexts puts the value where the %s stands, so a translation of such a label has to keep it.
const Text kMusic{{"en", "Music: %s"}, {"hu", "Zene: %s"}};
const Text kEffects{{"en", "Sounds: %s"}, {"hu", "Hangok: %s"}};
const Text kTextSpeed{{"en", "Text stays: %s"}, {"hu", "Szöveg ideje: %s"}};
const Text kWaitClick{{"en", "Lines wait for a click: %s"}, {"hu", "Szöveg kattintásig marad: %s"}};
const Text kSpeech{{"en", "Speech: %s"}, {"hu", "Felolvasás: %s"}};
const Text kHighlight{{"en", "Hotspots on H held: %s"}, {"hu", "Helyek H lenyomására: %s"}};
const Text kFullscreen{{"en", "Fullscreen: %s"}, {"hu", "Teljes képernyő: %s"}};
const Text kLanguage{{"en", "Language: %s"}, {"hu", "Nyelv: %s"}};
const Text kClose{{"en", "Close"}, {"hu", "Bezárás"}};
const Text kOn{{"en", "on"}, {"hu", "be"}};
const Text kOff{{"en", "off"}, {"hu", "ki"}};
const EngineTextEntry titleEntry{"engine/options/title", kTitle};
const EngineTextEntry musicEntry{"engine/options/music", kMusic};
const EngineTextEntry effectsEntry{"engine/options/effects", kEffects};
const EngineTextEntry textSpeedEntry{"engine/options/text-speed", kTextSpeed};
const EngineTextEntry waitClickEntry{"engine/options/wait-click", kWaitClick};
const EngineTextEntry highlightEntry{"engine/options/highlight", kHighlight};
const EngineTextEntry fullscreenEntry{"engine/options/fullscreen", kFullscreen};
const EngineTextEntry languageEntry{"engine/options/language", kLanguage};
const EngineTextEntry speechEntry{"engine/options/speech", kSpeech};
const EngineTextEntry closeEntry{"engine/options/close", kClose};
const EngineTextEntry onEntry{"engine/options/on", kOn};
const EngineTextEntry offEntry{"engine/options/off", kOff};

// These name rows and are not positions on the screen, since rowsOf can leave some out. In a game
// with one language that keeps its fullscreen row, position 6 is rowSpeech, not rowLanguage.
enum row : int {
  rowMusic,
  rowEffects,
  rowTextSpeed,
  rowWaitClick,
  rowHighlight,
  rowFullscreen,
  rowLanguage,
  rowSpeech,
  rowClose
};

// A language's name in itself; a code not listed shows as the code.
const std::map<std::string, std::string> kLanguageNames{
    {"cs", "Čeština"},    {"de", "Deutsch"},  {"en", "English"},   {"es", "Español"},
    {"fi", "Suomi"},      {"fr", "Français"}, {"hu", "Magyar"},    {"it", "Italiano"},
    {"nl", "Nederlands"}, {"pl", "Polski"},   {"pt", "Português"}, {"ru", "Русский"},
    {"sk", "Slovenčina"}, {"sv", "Svenska"},
};

std::string languageName(const std::string& code) {
  auto it = kLanguageNames.find(code);
  return it == kLanguageNames.end() ? code : it->second;
}

// The rows this game has: the language only when it has more than one.
std::vector<row> rowsOf(const Game& g) {
  // The order here is the order on the screen.
  std::vector<row> rows{rowMusic,      rowEffects,  rowTextSpeed, rowWaitClick, rowHighlight,
                        rowFullscreen, rowLanguage, rowSpeech,    rowClose};
  if (g.rt().options.languages.size() < 2) std::erase(rows, rowLanguage);
#if defined(__EMSCRIPTEN__)
  // The page has its own button for it: a browser fills the screen only on the player's click.
  std::erase(rows, rowFullscreen);
#endif
  return rows;
}

int rowCount(const Game& g) {
  return int(rowsOf(g).size());
}

// The game's language after lang in direction dir, going round.
std::string nextLanguage(const std::vector<std::string>& langs, const std::string& lang, int dir) {
  // Needs at least one language, as n divides below; the language row exists only with two or
  // more. Of three, going on from index 2 gives 3 % 3 = 0, and going back from 0 gives 2. An
  // unknown language starts at -1 going forward, which leads to the first, and at 0 going back,
  // which leads to the last.
  auto it = std::find(langs.begin(), langs.end(), lang);
  const int n = int(langs.size());
  const int i = it == langs.end() ? (dir > 0 ? -1 : 0) : int(it - langs.begin());
  return langs[size_t(((i + dir) % n + n) % n)];
}

// Has to stay in ascending order: stepSpeed returns the first match from either end.
constexpr std::array<double, 6> kSpeeds{0.5, 0.75, 1.0, 1.5, 2.0, 3.0};
constexpr int kRowH = GlyphH;
// Where the theme has no colour for outlines.
constexpr Color kOutline{255, 255, 0, 200};
constexpr int kPad = 6;

// Volumes go in tenths.
double stepVolume(double v, int dir) {
  // Rounding in whole tenths puts an odd value back on the grid: 0.25 one step up is round(3.5) /
  // 10 = 0.4. The clamp stops steps at both ends, and a step of -10 takes full volume to 0.
  return std::clamp(std::round(v * 10 + dir) / 10, 0.0, 1.0);
}

std::string percent(double v) {
  // Rounded, not cut off: 0.29 * 100 comes out just under 29 in a double and would otherwise show
  // as 28%.
  return std::to_string(std::llround(v * 100)) + "%";
}

const Text& onOff(bool b) {
  return b ? kOn : kOff;
}

// "1.5x", "2x": the fewest digits that say it.
std::string speedText(double v) {
  std::array<char, 32> buf{};
  std::snprintf(buf.data(), buf.size(), "%.2f", v);
  std::string s = buf.data();
  while (s.back() == '0') s.pop_back();
  // The zeros stop at the point, so "2.00" is now "2." and loses the point here, while "1.50" is
  // already "1.5". A whole number such as "10.00" keeps its own zero.
  if (s.back() == '.') s.pop_back();
  return s + "x";
}

// The next of the offered speeds in direction dir, from whatever the file held.
double stepSpeed(double v, int dir) {
  // The small margin keeps a speed that differs from a listed one only by rounding from being
  // returned as its own neighbour. A value between the steps moves to the nearest one on that
  // side: 1.2 goes up to 1.5 or down to 1.0. Past the ends the last or first speed is returned.
  if (dir > 0) {
    for (double s : kSpeeds) {
      if (s > v + 1e-9) return s;
    }
    return kSpeeds.back();
  }
  for (auto it = kSpeeds.rbegin(); it != kSpeeds.rend(); ++it) {
    if (*it < v - 1e-9) return *it;
  }
  return kSpeeds.front();
}

void announceRow(Game& g, int r) {
  // r is a position in rowsOf and must be in range, as it is not checked. The text is built anew,
  // so call this after the change it should speak of.
  AnnounceText(g, Options::RowTexts(g)[size_t(r)]);
}

void close(Game& g) {
  g.rt().options.open = false;
  // Back in the game a screen reader hears where the player is again.
  g.rt().options.hoverSaid.clear();
  g.rt().options.dialogSaid.clear();
  // The click or key that closed it must not act on the game below.
  g.Input.ConsumeLeft();
  g.Input.ConsumeRight();
}

}  // namespace

std::vector<std::string> Options::RowTexts(const Game& g) {
  const Settings& s = PlayerSettings(g);
  const TextOverrides& w = g.EngineWords;
  std::vector<std::string> out;
  // One text for each row, in the same order, so an index fits both lists. A row added to the enum
  // needs a case here, or the later texts shift against their rows.
  for (row r : rowsOf(g)) {
    switch (r) {
      case rowMusic:
        out.push_back(Format(w(kMusic), {percent(s.MusicVolume)}).String());
        break;
      case rowEffects:
        out.push_back(Format(w(kEffects), {percent(s.EffectsVolume)}).String());
        break;
      case rowTextSpeed:
        out.push_back(Format(w(kTextSpeed), {speedText(s.TextSpeed)}).String());
        break;
      case rowWaitClick:
        out.push_back(Format(w(kWaitClick), {w(onOff(s.LinesWaitForClick))}).String());
        break;
      case rowHighlight:
        out.push_back(Format(w(kHighlight), {w(onOff(s.HotspotHighlight))}).String());
        break;
      case rowFullscreen:
        out.push_back(Format(w(kFullscreen), {w(onOff(s.Fullscreen))}).String());
        break;
      case rowLanguage:
        out.push_back(Format(w(kLanguage), {languageName(Lang)}).String());
        break;
      case rowSpeech:
        out.push_back(Format(w(kSpeech), {w(onOff(s.Speech))}).String());
        break;
      case rowClose:
        out.push_back(w(kClose).String());
        break;
    }
  }
  return out;
}

Rectangle Options::Panel(int w, int h, int rows) {
  // At most 220 wide, with at least 4 pixels free on either side: a screen 320 wide gives a panel
  // of 220 at X 50, one 160 wide a panel of 152 at X 4. Rounding down keeps the corner on whole
  // pixels.
  const double pw = std::min(w - 8, 220);
  const double ph = kPad * 2 + GlyphH + 4 + rows * kRowH;
  return Rectangle{std::floor((w - pw) / 2), std::floor((h - ph) / 2), pw, ph};
}

int Options::RowAt(int w, int h, int rows, Point p) {
  const Rectangle r = Panel(w, h, rows);
  const double top = r.Y + kPad + GlyphH + 4;
  // Points above the first row are refused before the division, because int() cuts towards zero
  // and would turn a small negative result into row 0.
  if (p.X < r.X || p.X >= r.X + r.W || p.Y < top) return -1;
  const int i = int((p.Y - top) / kRowH);
  // The padding under the last row belongs to no row.
  return i < rows ? i : -1;
}

bool Options::Highlighting(const Game& g) {
  return PlayerSettings(g).HotspotHighlight &&
         (g.Input.KeyHeld(kHighlightKey) || g.Input.PadHeld(kHighlightButton));
}

void Options::Tick(UICtx& ctx) {
  Game& g = *ctx.Game;
  // Stands before the open check, so it runs while the screen is closed too, and before the
  // settings are copied below.
  WindowFullscreenIs(g, g.Input.fullscreen);
  if (!g.rt().options.open) return;
  Input& in = g.Input;
  // A copy: nothing takes effect until ChangeSettings gets it at the end.
  Settings s = PlayerSettings(g);
  const std::vector<row> rows = rowsOf(g);
  const int count = int(rows.size());
  // Row is kept between updates while the list is built anew, so it is brought back into range
  // before it is used as an index.
  Row = std::clamp(Row, 0, count - 1);
  int change = 0;
  bool cycle = false;  // Enter and a click go round; Left and Right stop at the ends
  if (in.ClaimKey(Key::Escape)) {
    close(g);
    return;
  }
  if (in.ClaimKey(Key::Up)) {
    // Adding count - 1 steps back without a negative remainder: from row 0 of 9 it gives 8.
    Row = (Row + count - 1) % count;
    announceRow(g, Row);
  }
  if (in.ClaimKey(Key::Down)) {
    Row = (Row + 1) % count;
    announceRow(g, Row);
  }
  // Later input wins within one update: Right over Left, and Enter or a click on a row over both.
  if (in.ClaimKey(Key::Left)) change = -1;
  if (in.ClaimKey(Key::Right)) change = 1;
  if (in.ClaimKey(Key::Enter) || in.ClaimKey(Key::KPEnter)) {
    change = 1;
    cycle = true;
  }
  if (in.LeftClicked()) {
    const int r = RowAt(g.Width, g.Height, count, in.Point());
    // A click beside the rows changes nothing, but it is still consumed below.
    if (r >= 0) {
      Row = r;
      change = 1;
      cycle = true;
    }
  }
  // Comes after the click has been read and before the early return, so the game below gets no
  // click while the screen is open.
  in.ConsumeLeft();
  in.ConsumeRight();
  if (change == 0) return;
  switch (rows[size_t(Row)]) {
    case rowMusic:
      // Going round, full volume steps by -10 tenths to 0, and 0 then climbs by tenths again. Left
      // and Right pass their own step and stop at the ends.
      s.MusicVolume = stepVolume(s.MusicVolume, cycle && s.MusicVolume >= 1 ? -10 : change);
      break;
    case rowEffects:
      s.EffectsVolume = stepVolume(s.EffectsVolume, cycle && s.EffectsVolume >= 1 ? -10 : change);
      break;
    case rowTextSpeed:
      s.TextSpeed =
          cycle && s.TextSpeed >= MaxTextSpeed ? MinTextSpeed : stepSpeed(s.TextSpeed, change);
      break;
    // An on/off row flips whichever direction was pressed.
    case rowWaitClick:
      s.LinesWaitForClick = !s.LinesWaitForClick;
      break;
    case rowHighlight:
      s.HotspotHighlight = !s.HotspotHighlight;
      break;
    case rowFullscreen:
      s.Fullscreen = !s.Fullscreen;
      break;
    case rowLanguage:
      // The language is not part of s. Returning from here also keeps the copy, taken before the
      // change, from being handed to ChangeSettings.
      ChangeLanguage(g, nextLanguage(g.rt().options.languages, Lang, change));
      announceRow(g, Row);
      return;
    case rowSpeech:
      s.Speech = !s.Speech;
      break;
    case rowClose:
      // Earlier changes were handed over as they were made, so closing has nothing left to apply.
      close(g);
      return;
  }
  ChangeSettings(g, s);
  // Has to follow ChangeSettings, since the announced text is read from the player's settings and
  // not from s.
  announceRow(g, Row);
}

void Options::Draw(Image& dst, UICtx& ctx) {
  Game& g = *ctx.Game;
  // The closed screen still draws the outlines asked for by the highlight key or button, without
  // labels.
  if (!g.rt().options.open) {
    if (Highlighting(g))
      OutlineHotspots(dst, g, g.Theme().HotspotOutline.value_or(kOutline), false);
    return;
  }
  const tolvane::Theme th = g.Theme();
  const Rectangle r = Panel(g.Width, g.Height, rowCount(g));
  // A theme without a dialog background lends the end card's colour instead.
  fillRectIf(dst, r, th.DialogBG ? th.DialogBG : th.EndCardBG);
  strokeRectIf(dst, r, th.DialogBorder);
  const int x = int(r.X) + kPad;
  const int top = int(r.Y) + kPad;
  g.DrawText(dst, g.Words(kTitle).String(), x, top,
             th.DialogSpeaker ? th.DialogSpeaker : th.DialogText);
  const std::vector<std::string> rows = RowTexts(g);
  for (size_t i = 0; i < rows.size(); ++i) {
    // The same offsets as in RowAt; change them together, or clicks land on another row than the
    // one drawn.
    const int y = top + GlyphH + 4 + int(i) * kRowH;
    if (int(i) == Row) {
      fillRectIf(dst, Rectangle{r.X + 2, double(y - 2), r.W - 4, double(kRowH)},
                 th.DialogChoiceHover);
    }
    g.DrawText(dst, rows[i], x, y, th.DialogText);
  }
}

bool OpenOptionsOnEscape(Game& g) {
  PlayerOptions& o = g.rt().options;
  // Escape is claimed last, so it stays free for others when there is no options screen or it is
  // already open; in that case Tick claims it to close.
  if (!o.screen || o.open || !g.Input.ClaimKey(Key::Escape)) return false;
  return OpenOptions(g);
}

bool OpenOptions(Game& g) {
  PlayerOptions& o = g.rt().options;
  if (!o.screen || o.open) return false;
  o.open = true;
  ++o.openings;
  // Starts at the top again, in step with the row 0 announced below.
  if (auto* w = dynamic_cast<WidgetOf<Options>*>(o.screen.get())) w->Row = 0;
  AnnounceText(g, g.Words(kTitle).String());
  announceRow(g, 0);
  return true;
}

}  // namespace tolvane
