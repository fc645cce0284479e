// The localisation table: term keys to texts per language code. Texts that
// reach the child or the parents are stored and passed as keys and looked up
// here when shown. The table is a JSON resource:
//   { "exit_program": { "ko": "...", "en": "...", ... }, ... }
// A text may hold "\n" (a backslash and an n, as authored) for a line break;
// Get() returns the text as authored and callers that show it turn it into a
// real break where their Part says so.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Localization {
 public:
  /// Reads the table at a resource path (default "localization/terms").
  /// False (logged) when it is missing or unreadable; the table is then empty.
  static bool Load(std::string_view resourcePath = "localization/terms");
  static bool LoadText(const std::string& json, const std::string& sourceName);
  /// The current language code ("ko", "en", ...).
  static void SetLanguage(std::string code);
  static const std::string& language();
  /// The term's text in the current language; English when the language has
  /// none; the key itself (logged once per key) when the table has no such term.
  static std::string Get(std::string_view term);
  static std::string Get(std::string_view term, std::string_view language);
  static bool Has(std::string_view term);
  /// Whether the term has its own text in that language (no fallback).
  static bool HasText(std::string_view term, std::string_view language);
  static std::vector<std::string> Terms();
  static std::vector<std::string> Languages();
  static void Clear();
};

}  // namespace engine
