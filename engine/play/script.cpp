/*
 * Turns the text of a play script into PlayLine records, or into an error that carries its line
 * number. ParsePlayScript walks the text line by line and deals with goto, the leading tick and
 * type itself, since each has its own reading rules. The remaining lines go through
 * LineParser::tokenize and then parseEvent, which fills one PlayLine. A LineParser lives for one
 * line and carries the error that the two stages share, so it has to be checked between them.
 * Names of hotspots, items and scenes are kept as plain text here and not looked up.
 */
#include "engine/play/script.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "platform/sys/text.h"

namespace tolvane {

namespace {

// The quoted mark has to travel with the text because it changes the meaning: @door is a hotspot
// but "@door" is not, and 5 is a number but "5" is text. Empty quotes still make a token, so text
// can be empty.
struct Token {
  std::string text;
  bool quoted = false;
};

// Input named in a message, cut so that a huge token cannot flood it.
std::string quoted(std::string_view s) {
  return Quote(ClipForMessage(s));
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// Whole decimal numbers of at most nine digits, so sums of ticks cannot overflow.
bool parseInt(const std::string& s, int& out) {
  // The sign does not count towards the nine digits, and a sign alone is refused. The largest
  // value, 999999999, still fits a 32-bit int. out is written only on success.
  size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
  if (i == s.size() || s.size() - i > 9) return false;
  long v = 0;
  for (size_t k = i; k < s.size(); ++k) {
    if (s[k] < '0' || s[k] > '9') return false;
    v = v * 10 + (s[k] - '0');
  }
  out = static_cast<int>(s[0] == '-' ? -v : v);
  return true;
}

bool parseNumber(const std::string& s, double& out) {
  if (s.empty()) return false;
  const char c = s[0];
  // strtod would skip leading blanks and accept a bare "inf" or "nan"; testing the first character
  // keeps those out, so such words stay text in ParsePlayValue. With a sign in front they still
  // get through, which is why callers test the range as well.
  if (!(c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9'))) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtod(s.c_str(), &end);
  // The whole string must be consumed, so "12abc" fails, and errno catches values out of range
  // such as 1e999. out has been written by then even on failure, so callers must go by the result.
  return errno == 0 && end == s.c_str() + s.size();
}

// State for one line. raw is a view into the script text, which must outlive the parser.
struct LineParser {
  std::string_view raw;
  int lineNo;
  std::optional<PlayScriptError> error;

  void fail(const std::string& msg) {
    // The first error wins: a later failure on the same line is usually a consequence of it and
    // must not replace it.
    if (!error) error = PlayScriptError{lineNo, msg};
  }

  // Splits raw[from..] into words and quoted strings up to a "#" outside quotes; sets end to
  // where the comment (or the line) starts.
  std::vector<Token> tokenize(size_t from, size_t& end) {
    std::vector<Token> out;
    size_t i = from;
    while (true) {
      while (i < raw.size() && isBlank(raw[i])) ++i;
      if (i >= raw.size() || raw[i] == '#') break;
      Token t;
      if (raw[i] == '"') {
        t.quoted = true;
        ++i;
        bool closed = false;
        while (i < raw.size()) {
          char c = raw[i++];
          if (c == '"') {
            closed = true;
            break;
          }
          // A backslash takes the next character as it stands, so \" puts a quote in the text and
          // \n gives a plain n. As the last character of the line it is kept, and the text is then
          // unterminated.
          if (c == '\\' && i < raw.size()) c = raw[i++];
          t.text += c;
        }
        if (!closed) {
          fail("unterminated quoted text");
          // The list comes back empty and end is left unset, so the caller must check error before
          // using either.
          return {};
        }
        // A comment may touch the closing quote, but a word may not: "a"#x is accepted and "a"b is
        // refused. Inside an unquoted word a quote is an ordinary character.
        if (i < raw.size() && !isBlank(raw[i]) && raw[i] != '#') {
          fail("expected a space after the quoted text");
          return {};
        }
      } else {
        while (i < raw.size() && !isBlank(raw[i]) && raw[i] != '#') t.text += raw[i++];
      }
      out.push_back(std::move(t));
    }
    end = i;
    return out;
  }
};

std::string trimRight(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && isBlank(s[e - 1])) --e;
  return std::string(s.substr(0, e));
}

// Parses the event and its arguments (the tokens after the tick) into l.
void parseEvent(LineParser& p, const std::vector<Token>& tok, PlayLine& l) {
  // tok is never empty here: the caller has checked that something other than a blank or "#"
  // stands at the start, and that tokenize succeeded.
  const std::string& ev = tok[0].text;
  // How many tokens the event has consumed. A branch that takes more arguments must raise it, or
  // the check at the end reports them as unexpected.
  size_t used = 1;
  auto arg = [&](size_t i) -> const std::string* {
    return i < tok.size() ? &tok[i].text : nullptr;
  };
  // Reads two tokens from index i and sets used just past them. A failure only records the error
  // and returns from the lambda, so a caller with more to do must test p.error itself.
  auto readXY = [&](size_t i, int& x, int& y, const std::string& what) {
    const std::string *xs = arg(i), *ys = arg(i + 1);
    if (!xs || !ys) return p.fail(what + ": expected X Y");
    if (!parseInt(*xs, x)) return p.fail("bad number " + quoted(*xs));
    if (!parseInt(*ys, y)) return p.fail("bad number " + quoted(*ys));
    used = i + 2;
  };
  auto readName = [&](size_t i, std::string& out, const std::string& what) {
    const std::string* s = arg(i);
    if (!s || s->empty()) return p.fail(what);
    out = *s;
    used = i + 1;
  };

  if (ev == "move") {
    l.kind = LineKind::Move;
    readXY(1, l.x, l.y, "move");
  } else if (ev == "click") {
    const std::string* b = arg(1);
    if (!b || (*b != "left" && *b != "right")) {
      return p.fail("click: expected left or right, got " + quoted(b ? *b : ""));
    }
    l.right = *b == "right";
    const std::string* a = arg(2);
    // A quoted "@door" is not taken as a hotspot and goes on to readXY, which wants coordinates.
    if (a && !a->empty() && (*a)[0] == '@' && !tok[2].quoted) {
      if (a->size() == 1) return p.fail("click: expected a hotspot name after @");
      l.kind = LineKind::ClickHotspot;
      l.name = a->substr(1);
      used = 3;
    } else {
      l.kind = LineKind::Click;
      readXY(2, l.x, l.y, "click " + *b);
    }
  } else if (ev == "key") {
    l.kind = LineKind::Key;
    const std::string* n = arg(1);
    std::string name = n ? *n : "";
    if (name.rfind("Shift+", 0) == 0) {
      l.shift = true;
      name = name.substr(6);
    }
    l.key = KeyFromName(name.c_str());
    if (l.key == Key::Unknown) return p.fail("unknown key " + quoted(n ? *n : ""));
    used = 2;
  } else if (ev == "tap" || ev == "hold") {
    l.kind = ev == "tap" ? LineKind::Tap : LineKind::Hold;
    const std::string* a = arg(1);
    // Index of the first token after the target. "hold 10 20 5 0" reads DX DY from tokens 3 and 4,
    // while "hold @door 5 0" reads them from 2 and 3.
    size_t next = 3;
    if (a && !a->empty() && (*a)[0] == '@' && !tok[1].quoted) {
      if (a->size() == 1) return p.fail(ev + ": expected a hotspot name after @");
      l.name = a->substr(1);
      used = next = 2;
    } else {
      readXY(1, l.x, l.y, ev);
    }
    if (!p.error && l.kind == LineKind::Hold)
      readXY(next, l.dx, l.dy, "hold: where it is lifted, DX DY");
  } else if (ev == "touch") {
    l.kind = LineKind::Touch;
    const std::string what = arg(1) ? *arg(1) : "";
    if (what == "down") {
      l.phase = TouchPhase::Down;
    } else if (what == "move") {
      l.phase = TouchPhase::Move;
    } else if (what == "up") {
      l.phase = TouchPhase::Up;
    } else {
      return p.fail("touch: expected down, move or up, got " + quoted(what));
    }
    readXY(2, l.x, l.y, "touch " + what);
  } else if (ev == "pad") {
    l.kind = LineKind::Pad;
    static const struct {
      const char* name;
      PadButton b;
    } buttons[] = {{"a", PadButton::A},
                   {"b", PadButton::B},
                   {"x", PadButton::X},
                   {"y", PadButton::Y},
                   {"back", PadButton::Back},
                   {"start", PadButton::Start},
                   {"lb", PadButton::LeftShoulder},
                   {"rb", PadButton::RightShoulder}};
    const std::string what = arg(1) ? *arg(1) : "";
    // Right for the one-word forms; stick raises it to 4. A button leaves l.pad at its default,
    // Button.
    used = 2;
    if (what == "connect") {
      l.pad = PadLine::Connect;
    } else if (what == "disconnect") {
      l.pad = PadLine::Disconnect;
    } else if (what == "stick") {
      l.pad = PadLine::Stick;
      const std::string *xs = arg(2), *ys = arg(3);
      // The limits are written as !(abs <= 1) so that a NaN, which compares false with everything,
      // is refused too.
      if (!xs || !ys || !parseNumber(*xs, l.stickX) || !parseNumber(*ys, l.stickY) ||
          !(std::abs(l.stickX) <= 1) || !(std::abs(l.stickY) <= 1)) {
        return p.fail("pad stick: expected SX SY from -1 to 1");
      }
      used = 4;
    } else {
      bool found = false;
      for (const auto& b : buttons) {
        if (what == b.name) {
          l.button = b.b;
          found = true;
        }
      }
      if (!found) {
        // The names are spelled out again here, so a button added to the table must be added to
        // this message.
        return p.fail(
            "pad: expected a, b, x, y, back, start, lb, rb, stick, connect or "
            "disconnect, got " +
            quoted(what));
      }
    }
  } else if (ev == "use") {
    // Whether the first name is a verb or an item is left open here, since that depends on the
    // game; ApplyUse tells them apart.
    l.kind = LineKind::Use;
    readName(1, l.what, "use: expected VERB HOTSPOT or ITEM HOTSPOT");
    if (!p.error) readName(2, l.name, "use: expected a hotspot after " + quoted(l.what));
  } else if (ev == "choose") {
    l.kind = LineKind::Choose;
    const std::string* n = arg(1);
    if (!n || !parseInt(*n, l.number) || l.number < 1) {
      return p.fail("choose: expected a choice number from 1, got " + quoted(n ? *n : ""));
    }
    used = 2;
  } else if (ev == "idle") {
    l.kind = LineKind::Idle;
    l.number = kDefaultIdleLimit;
    if (const std::string* n = arg(1)) {
      if (!parseInt(*n, l.number) || l.number < 1) {
        return p.fail("idle: expected a limit in updates from 1, got " + quoted(*n));
      }
      used = 2;
    }
  } else if (ev == "expect") {
    l.kind = LineKind::Expect;
    const std::string* k = arg(1);
    const std::string kind = k ? *k : "";
    // Enough for "ended", which has no argument; the other kinds raise it as they read theirs.
    used = 2;
    if (kind == "scene" || kind == "flag" || kind == "no-flag" || kind == "item" ||
        kind == "no-item") {
      // The last case is the fallback: a kind added to the condition above but not here would
      // silently become NoItem.
      l.expect = kind == "scene"     ? ExpectKind::Scene
                 : kind == "flag"    ? ExpectKind::Flag
                 : kind == "no-flag" ? ExpectKind::NoFlag
                 : kind == "item"    ? ExpectKind::Item
                                     : ExpectKind::NoItem;
      readName(2, l.name, "expect " + kind + ": expected a name");
    } else if (kind == "var") {
      l.expect = ExpectKind::Var;
      readName(2, l.name, "expect var: expected NAME VALUE");
      if (p.error) return;
      if (tok.size() < 4) return p.fail("expect var: expected a value after " + quoted(l.name));
      const Token& v = tok[3];
      used = 4;
      l.value = ParsePlayValue(v.text, v.quoted);
    } else if (kind == "said") {
      l.expect = ExpectKind::Said;
      if (tok.size() < 3 || tok[2].text.empty()) {
        return p.fail("expect said: expected the text, in double quotes when it has spaces");
      }
      // Catches unquoted text of several words, such as expect said Hello there, with a hint about
      // quotes instead of the general complaint about an unexpected word.
      if (tok.size() > 3 && !tok[2].quoted) {
        return p.fail("expect said: put text with spaces in double quotes");
      }
      l.what = tok[2].text;
      used = 3;
    } else if (kind == "ended") {
      l.expect = ExpectKind::Ended;
    } else if (kind == "pixel") {
      l.expect = ExpectKind::Pixel;
      readXY(2, l.x, l.y, "expect pixel");
      if (p.error) return;
      const std::string* c = arg(4);
      if (!c || (c->size() != 6 && c->size() != 8)) {
        return p.fail("expect pixel: expected a colour RRGGBB or RRGGBBAA, got " +
                      quoted(c ? *c : ""));
      }
      // Without alpha, "ff" is appended so that the parser gets eight digits either way: ff8000 is
      // read as ff8000ff. withAlpha remembers that the alpha was not asked for.
      l.withAlpha = c->size() == 8;
      auto col = Color::Parse(l.withAlpha ? *c : *c + "ff");
      if (!col) return p.fail("expect pixel: bad colour " + quoted(*c));
      l.color = *col;
      used = 5;
    } else if (kind == "frame") {
      l.expect = ExpectKind::Frame;
      readName(2, l.what, "expect frame: expected a picture file (.png)");
    } else if (kind == "at") {
      l.expect = ExpectKind::At;
      readName(2, l.name, "expect at: expected CHARACTER X Y [TOLERANCE]");
      if (!p.error) readXY(3, l.x, l.y, "expect at " + l.name);
      // Optional: readXY has left used at 5, and without this token l.tolerance keeps its default.
      // The negated test refuses NaN along with negative values.
      if (const std::string* tol = arg(5); !p.error && tol) {
        if (!parseNumber(*tol, l.tolerance) || !(l.tolerance >= 0)) {
          return p.fail("expect at: bad tolerance " + quoted(*tol));
        }
        used = 6;
      }
    } else {
      return p.fail("unknown expectation " + quoted(kind) +
                    " (expected scene, flag, no-flag, item, no-item, var, said, ended, pixel, "
                    "frame or at)");
    }
  } else {
    return p.fail("unknown event " + quoted(ev));
  }
  // Leftover tokens are an error, not ignored: "choose 2 3" has used 2 of 3 tokens and fails on
  // "3".
  if (!p.error && used < tok.size()) p.fail("unexpected " + quoted(tok[used].text));
}

}  // namespace

std::string ClipForMessage(std::string_view s, size_t max) {
  if (s.size() <= max) return std::string(s);
  // s[end] is the first byte dropped. If it continues a character, the cut moves back to where
  // that character starts: with max 80 and a two-byte character at bytes 79 and 80, 79 bytes are
  // kept. The "..." comes on top of max.
  size_t end = max;
  // Not inside a UTF-8 sequence.
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xc0) == 0x80) --end;
  return std::string(s.substr(0, end)) + "...";
}

PlayValue ParsePlayValue(std::string_view text, bool quoted) {
  PlayValue v;
  // Quoted, a value is always text.
  if (!quoted && (text == "true" || text == "false")) {
    v.kind = PlayValue::Bool;
    v.boolean = text == "true";
  } else if (!quoted && parseNumber(std::string(text), v.number)) {
    // The number is tried before falling back to text, so 7 is a number and 7up a string. A failed
    // try may leave something in v.number, so readers must go by kind.
    v.kind = PlayValue::Number;
  } else {
    v.kind = PlayValue::String;
    v.text = std::string(text);
  }
  return v;
}

ParsedPlayScript ParsePlayScript(std::string_view text) {
  ParsedPlayScript out;
  int lineNo = 0;
  // The earliest tick the previous line can be at (exact until an "idle" line).
  long prevTick = 0;
  size_t pos = 0;
  bool lastUnterminated = false;
  // The bound is inclusive so that the piece after the last newline is visited too, even when
  // empty; setting pos to size + 1 ends the loop.
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    std::string_view raw =
        text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++lineNo;
    lastUnterminated = nl == std::string_view::npos;
    // Scripts with CRLF line ends parse the same; otherwise the \r would stick to the last word or
    // to typed text.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);

    LineParser p{raw, lineNo, std::nullopt};
    size_t i = 0;
    while (i < raw.size() && isBlank(raw[i])) ++i;
    if (i >= raw.size() || raw[i] == '#') continue;

    // "goto WHERE" starts the script where the facts hold; anywhere else it would leave the
    // lines before it meaningless.
    if (raw.substr(i, 4) == "goto" && (i + 4 == raw.size() || isBlank(raw[i + 4]))) {
      // When the line ends right after "goto", i + 5 lies one past its end, and substr would throw
      // without the min.
      std::string_view rest = raw.substr(std::min(raw.size(), i + 5));
      std::string where = trimRight(rest.substr(0, rest.find('#')));
      where.erase(0, std::min(where.size(), where.find_first_not_of(" \t")));
      // goto adds no PlayLine, so gotoWhere is tested as well to refuse a second one. Blank and
      // comment lines may come before it. With a tick in front, the word reaches parseEvent and is
      // an unknown event.
      if (!out.script.lines.empty() || !out.script.gotoWhere.empty()) {
        out.error = PlayScriptError{lineNo, "goto: only the first line of a script may be one"};
        break;
      }
      if (where.empty()) {
        out.error = PlayScriptError{lineNo, "goto: expected the facts to hold (scene:NAME,...)"};
        break;
      }
      out.script.gotoWhere = where;
      out.script.gotoLine = lineNo;
      continue;
    }

    PlayLine l;
    l.line = lineNo;
    // The tick, when the first word is one.
    size_t w = i;
    while (w < raw.size() && !isBlank(raw[w]) && raw[w] != '#') ++w;
    // Never empty, since raw[i] is neither a blank nor "#"; first[0] is therefore valid.
    const std::string first(raw.substr(i, w - i));
    const bool digit = first[0] >= '0' && first[0] <= '9';
    if (digit || first[0] == '+') {
      int t = 0;
      const bool rel = first[0] == '+';
      const std::string digits = rel ? first.substr(1) : first;
      // parseInt takes a sign of its own, so "++5" and "+-5" have to be refused here. +0 is
      // allowed and means the same place as the previous line; an absolute 0 is not.
      if (digits.empty() || digits[0] == '+' || digits[0] == '-' || !parseInt(digits, t) ||
          (!rel && t < 1)) {
        out.error = PlayScriptError{
            lineNo, "bad tick " + quoted(first) + (rel ? "" : " (ticks count updates from 1)")};
        break;
      }
      l.tickForm = rel ? TickForm::Relative : TickForm::Absolute;
      l.tick = t;
      i = w;
      while (i < raw.size() && isBlank(raw[i])) ++i;
      if (i >= raw.size() || raw[i] == '#') {
        out.error = PlayScriptError{lineNo, "missing event after tick " + first};
        break;
      }
    }

    // "type" keeps the rest of its line whole, after one blank.
    if (raw.substr(i, 4) == "type" && (i + 4 == raw.size() || isBlank(raw[i + 4]))) {
      l.kind = LineKind::Type;
      // Exactly one blank is skipped, so further blanks, trailing ones and "#" are all typed.
      std::string_view rest = i + 5 <= raw.size() ? raw.substr(i + 5) : std::string_view();
      if (rest.empty()) {
        out.error = PlayScriptError{lineNo, "type: expected the text to type"};
        break;
      }
      l.typed = DecodeUtf8(rest);
      l.text = "type " + std::string(rest);
    } else {
      size_t end = 0;
      std::vector<Token> tok = p.tokenize(i, end);
      if (!p.error) {
        // end is where the comment starts, so the text kept for messages has neither tick nor
        // comment.
        l.text = trimRight(raw.substr(i, end - i));
        parseEvent(p, tok, l);
      }
      if (p.error) {
        out.error = p.error;
        break;
      }
    }

    if (l.tickForm == TickForm::Absolute) {
      // Equal ticks are fine, so several lines can share an update. After "120 ..." and "+30 ..."
      // prevTick is 150, and an absolute 140 is refused.
      if (l.tick < prevTick) {
        out.error =
            PlayScriptError{lineNo, "tick " + std::to_string(l.tick) + " goes backwards (after " +
                                        std::to_string(prevTick) + ")"};
        break;
      }
      prevTick = l.tick;
    } else if (l.tickForm == TickForm::Relative) {
      prevTick += l.tick;
    }
    out.script.lines.push_back(std::move(l));
  }
  // A file cut short (a recording on a full disk) ends inside its last line: the lines before
  // it still play.
  if (out.error && out.error->line == lineNo && lastUnterminated && !text.empty()) {
    // A line is stored only after it has passed all checks, so the broken one is not in the
    // script. The message must be copied before the error is reset.
    out.warnings.push_back(PlayScriptError{
        out.error->line,
        "the last line is cut off (no newline after it) and is not played: " + out.error->message});
    out.error.reset();
  }
  // Must follow the step above: a cut-off last line keeps the lines before it, while an error
  // still standing here empties the script, so a caller cannot play half of it.
  if (out.error) out.script = PlayScript{};
  return out;
}

}  // namespace tolvane
