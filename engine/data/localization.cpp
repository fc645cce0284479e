/*
 * Keeps one table of texts by term and language code for the whole process and answers look-ups
 * from it. Load finds and reads the file, then LoadText replaces the terms with what it parses.
 * Get falls back step by step when a text is missing. The current language is held beside the
 * terms, so loading or clearing them does not change it.
 */
#include "engine/data/localization.h"

#include "engine/core/file_io.h"

#include <map>
#include <nlohmann/json.hpp>

#include "engine/data/json_text.h"
#include <set>

#include "engine/core/class_state.h"
#include "engine/core/log.h"
#include "engine/data/resources.h"

namespace engine {
namespace {

// std::less<> lets terms be searched by string_view; the inner maps lack it, so look-ups by
// language build a std::string first.
struct Table {
  std::map<std::string, std::map<std::string, std::string>, std::less<>> terms;
  std::string language = "en";
  std::set<std::string, std::less<>> missingLogged;
};

Table& T() {
  static Table table;
  return table;
}

// The reset puts the language back to "en" and lets missing terms be logged again; loaded terms
// stay.
const bool registered [[maybe_unused]] = ClassState::Register([] {
  std::string keepLanguage = "en";
  T().language = keepLanguage;
  T().missingLogged.clear();
});

}  // namespace

bool Localization::LoadText(const std::string& text, const std::string& sourceName) {
  nlohmann::json doc;
  std::string problem;
  const bool parsed = ParseJson(text, doc, problem);
  // Cleared before the check, so text that fails to parse leaves an empty table rather than the
  // old terms.
  T().terms.clear();
  if (!parsed || !doc.is_object()) {
    Log::Error(sourceName + ": the localisation table is not a JSON object" + (parsed ? "" : " (" + problem + ")"));
    return false;
  }
  for (auto& [term, texts] : doc.items()) {
    if (!texts.is_object()) {
      Log::Warning(sourceName + ": term '" + term + "' has no texts");
      continue;
    }
    // The entry is made even if none of its texts is a string: Has() is then true, while Get()
    // returns the key.
    auto& entry = T().terms[term];
    for (auto& [lang, value] : texts.items())
      if (value.is_string()) entry[lang] = value.get<std::string>();
  }
  return true;
}

bool Localization::Load(std::string_view resourcePath) {
  std::string file = Resources::FindFile(resourcePath, {".json"});
  if (file.empty()) {
    Log::Error("localisation table '" + std::string(resourcePath) + "' not found");
    T().terms.clear();
    return false;
  }
  FileRead read = FileIO::Read(file);
  if (!read.ok()) {
    Log::Error("localisation table " + file + " cannot be read: " + read.error);
    return false;
  }
  return LoadText(read.bytes, file);
}

void Localization::SetLanguage(std::string code) { T().language = std::move(code); }
const std::string& Localization::language() { return T().language; }

std::string Localization::Get(std::string_view term) { return Get(term, T().language); }

std::string Localization::Get(std::string_view term, std::string_view language) {
  auto it = T().terms.find(term);
  if (it == T().terms.end()) {
    if (T().missingLogged.insert(std::string(term)).second)
      Log::Warning("localisation: no term '" + std::string(term) + "'");
    return std::string(term);
  }
  auto text = it->second.find(std::string(language));
  if (text != it->second.end()) return text->second;
  text = it->second.find("en");
  if (text != it->second.end()) return text->second;
  // The last resort is the first language in code order: with only "ja" and "ko" present, asking
  // for "fr" gives "ja".
  return it->second.empty() ? std::string(term) : it->second.begin()->second;
}

bool Localization::Has(std::string_view term) { return T().terms.find(term) != T().terms.end(); }

// An empty text counts as none here, though Get() returns it as it is without falling back.
bool Localization::HasText(std::string_view term, std::string_view language) {
  auto it = T().terms.find(term);
  if (it == T().terms.end()) return false;
  auto text = it->second.find(std::string(language));
  return text != it->second.end() && !text->second.empty();
}

std::vector<std::string> Localization::Terms() {
  std::vector<std::string> out;
  for (auto& [k, v] : T().terms) out.push_back(k);
  return out;
}

std::vector<std::string> Localization::Languages() {
  std::set<std::string> langs;
  for (auto& [k, v] : T().terms)
    for (auto& [l, t] : v) langs.insert(l);
  return {langs.begin(), langs.end()};
}

void Localization::Clear() { T().terms.clear(); }

}  // namespace engine
