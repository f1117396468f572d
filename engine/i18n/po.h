// gettext PO files: the translations an author exchanges with translators, read at run time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

struct PoEntry {
  std::string Context;                // msgctxt: the text's identifier
  std::string Id;                     // msgid: the text in the game's first language
  std::string Str;                    // msgstr: the translation; empty: not translated yet
  std::vector<std::string> Comments;  // "#." lines, for the translator
  bool Fuzzy = false;                 // "#, fuzzy": a guess, not used by the game
  int Line = 0;                       // where the entry starts, for messages
};

struct PoFile {
  std::string Language;  // from the header's "Language:" field; may be empty
  std::vector<PoEntry> Entries;
  // "FILE:LINE: what is wrong", one per line left out.
  std::vector<std::string> Problems;
};

// Reads a PO file; name is the file name used in Problems. A line that cannot be read is reported
// and skipped, and so is an entry left without its msgid or msgstr; the rest is kept. The header
// (the entry with an empty msgid and no context) is not among Entries. Plural forms are reported
// and skipped: no text of a game has any.
PoFile ParsePo(std::string_view bytes, const std::string& name);

// A PO file of the entries for language lang, UTF-8, with its header; ParsePo reads it back.
std::string WritePo(const std::vector<PoEntry>& entries, const std::string& lang);

}  // namespace tolvane
