// GAME --texts export FILE.po --lang XX | --texts check [--lang XX]...
#include <algorithm>
#include <map>
#include <set>

#include "engine/app/commands.h"
#include "engine/core/game.h"
#include "engine/core/world.h"
#include "engine/i18n/pseudo.h"
#include "engine/lint/fit.h"
#include "engine/lint/texts.h"
#include "engine/util/format.h"
#include "platform/sys/files.h"
#include "platform/sys/system.h"

namespace tolvane {

namespace {

// Writes one PO entry for each text of the game, in the order GameTexts gives. Exporting again
// over an existing translation keeps its work, because the old entries are read before the file is
// written.
int exportTexts(const CommandArgs& a, const GameBuilder& build, const std::string& file,
                const std::string& lang) {
  auto g = build();
  resolveDerived(*g);
  const std::vector<GameText> texts = GameTexts(*g);
  const std::string source = SourceLanguage(*g, texts);
  // What the translation file of that language already holds is kept.
  std::map<std::string, PoEntry> known;
  // Pseudo texts are made from the source text each time, so there is no earlier work to read.
  if (lang != PseudoLanguage) {
    TranslationFile f = ReadTranslation(*g, lang);
    for (const std::string& p : f.Po.Problems) WriteStderr(p + "\n");
    // Keyed by the context, which holds the text's Id; of two entries with the same context the
    // later one wins.
    for (PoEntry& e : f.Po.Entries) known[e.Context] = std::move(e);
  }
  const std::vector<int> widths = BoxWidthChars(*g, texts);
  std::vector<PoEntry> out;
  for (size_t i = 0; i < texts.size(); ++i) {
    const GameText& t = texts[i];
    PoEntry e;
    e.Context = t.Id;
    e.Id = SourceText(*t.Words, source);
    e.Comments.push_back(t.Record);
    std::string where = TextBoxName(t.Box);
    if (!t.Speaker.empty()) where += Sprintf(", spoken by %q", {t.Speaker});
    // Widths run parallel to texts, by index. A width of 0 or less adds no note for the
    // translator.
    if (widths[i] > 0) where += Sprintf(", %d characters wide", {widths[i]});
    e.Comments.push_back("shown in the " + where);
    // First match wins: generated pseudo text, then words the game itself holds in that language,
    // then the translation file. With none of them Str stays empty, which checkTexts counts as
    // missing.
    if (lang == PseudoLanguage) {
      e.Str = PseudoText(e.Id);
    } else if (auto [s, ok] = t.Words->lookup(lang); ok) {
      e.Str = s;
    } else if (auto it = known.find(t.Id); it != known.end()) {
      e.Str = it->second.Str;
      // The text changed since it was translated: the old translation is a guess now.
      e.Fuzzy = it->second.Fuzzy || it->second.Id != e.Id;
    }
    out.push_back(std::move(e));
  }
  const std::string po = WritePo(out, lang);
  if (auto err = WriteFileAtomic(
          file, std::span(reinterpret_cast<const uint8_t*>(po.data()), po.size()), 0644)) {
    WriteStderr(a.program + ": " + err->Text() + "\n");
    return 1;
  }
  WriteStdout(Sprintf("%s: %d texts of language %s\n", {file, int(out.size()), lang}));
  return 0;
}

// Checks the languages asked for, or all the game's languages when none are. Returns 1 if a
// translation file has problems or a text is missing or outdated.
int checkTexts(const GameBuilder& build, const std::vector<std::string>& asked) {
  auto g = build();
  resolveDerived(*g);
  const std::vector<GameText> texts = GameTexts(*g);
  const std::string source = SourceLanguage(*g, texts);
  std::vector<std::string> langs = asked.empty() ? GameLanguages(*g, texts) : asked;
  std::string out;
  bool failed = false;
  int checked = 0;
  for (const std::string& lang : langs) {
    // Neither the source language nor the pseudo language can lack a text; skipping them before
    // the count lets the closing message below tell that nothing was compared.
    if (lang == source || lang == PseudoLanguage) continue;
    ++checked;
    TranslationFile f = ReadTranslation(*g, lang);
    for (const std::string& p : f.Po.Problems) out += p + "\n";
    failed = failed || !f.Po.Problems.empty();
    // Points into f.Po.Entries, so those must not change while this map is in use.
    std::map<std::string, const PoEntry*> byId;
    for (const PoEntry& e : f.Po.Entries) byId[e.Context] = &e;
    int missing = 0, outdated = 0;
    std::set<std::string> ids;
    for (const GameText& t : texts) {
      ids.insert(t.Id);
      // Words held by the game itself need no entry in the translation file, as exportTexts also
      // prefers them.
      if (t.Words->lookup(lang).second) continue;
      const std::string src = SourceText(*t.Words, source);
      auto it = byId.find(t.Id);
      // Tested before the missing case, so each text counts once: an entry for an older wording is
      // outdated even if it is also fuzzy or empty.
      if (it != byId.end() && it->second->Id != src) {
        ++outdated;
        out += Sprintf("%s: %s: outdated: %s:%d translates %q, the text now reads %q\n",
                       {lang, t.Id, f.Path, it->second->Line, it->second->Id, src});
      } else if (it == byId.end() || it->second->Str.empty() || it->second->Fuzzy) {
        ++missing;
        out += Sprintf("%s: %s: missing: %q (%s)\n", {lang, t.Id, src, t.Record});
      }
    }
    // Entries whose text is gone are listed but do not make the check fail.
    for (const PoEntry& e : f.Po.Entries) {
      if (!ids.count(e.Context)) {
        out += Sprintf("%s:%d: %s: no such text in the game (left over)\n",
                       {f.Path, e.Line, e.Context});
      }
    }
    failed = failed || missing || outdated;
    out += Sprintf("%s: %d texts, %d missing, %d outdated (%s)\n",
                   {lang, int(texts.size()), missing, outdated,
                    f.Found ? f.Path : std::string("no ") + f.Path});
  }
  if (!checked)
    out += Sprintf("%d texts, all in %s; no other language\n", {int(texts.size()), source});
  WriteStdout(out);
  return failed ? 1 : 0;
}

}  // namespace

int TextsCommand(const CommandArgs& a, const GameBuilder& build) {
  if (a.args.empty()) return UsageError(a, "--texts needs export FILE.po --lang XX, or check");
  const std::string& sub = a.args[0];
  std::vector<std::string> langs;
  std::string file;
  for (size_t i = 1; i < a.args.size(); ++i) {
    const std::string& arg = a.args[i];
    if (arg == "--lang") {
      // Steps onto the value and tests for the end at once, so a trailing --lang is refused.
      if (++i == a.args.size()) return UsageError(a, "--lang needs a language code");
      langs.push_back(a.args[i]);
    } else if (sub == "export" && file.empty() && !arg.empty() && arg[0] != '-') {
      // Only export takes a file, and only one; a bare argument to check, or a second file, ends
      // in the usage error below.
      file = arg;
    } else {
      return UsageError(a, "--texts " + sub + ": unexpected argument " + arg);
    }
  }
  if (sub == "export") {
    if (file.empty()) return UsageError(a, "--texts export needs the PO file to write");
    // Export writes a single language per file, while check accepts --lang repeated or left out.
    if (langs.size() != 1) return UsageError(a, "--texts export needs one --lang XX");
    return exportTexts(a, build, file, langs[0]);
  }
  if (sub == "check") return checkTexts(build, langs);
  return UsageError(a, "--texts " + sub + ": expected export or check");
}

}  // namespace tolvane
