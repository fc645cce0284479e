/*
 * Parses text into JSON under a nesting limit and reads numbers out of it with range checks. The
 * public overloads for json and ordered_json each hand over to one shared template, so both kinds
 * behave alike. No state is kept between calls.
 */
#include "engine/data/json_text.h"

#include <cstdint>
#include <nlohmann/json.hpp>

#include "engine/core/checked_number.h"

namespace engine {
namespace {

template <class Json>
bool Parse(std::string_view text, Json& out, std::string& problem, int maxDepth) {
  bool tooDeep = false;
  // The parser itself does not recurse; the callback drops every container
  // past the limit (and everything in it) so a deep file costs no memory either.
  auto limit = [&](int depth, typename Json::parse_event_t event, Json&) {
    // Depth counts the containers already open, so the outermost one comes in at 0: with maxDepth
    // 128, 128 levels pass and the 129th is dropped.
    if ((event == Json::parse_event_t::object_start ||
         event == Json::parse_event_t::array_start) &&
        depth >= maxDepth) {
      tooDeep = true;
      return false;
    }
    return true;
  };
  Json parsed = Json::parse(text.begin(), text.end(), limit, false);
  // Checked first, because a parse that had containers dropped can still look valid, only with
  // parts gone.
  if (tooDeep) {
    problem = "nested deeper than " + std::to_string(maxDepth) + " levels";
    out = nullptr;
    return false;
  }
  // With exceptions turned off in the call, bad text comes back as a discarded value.
  if (parsed.is_discarded()) {
    problem = "not valid JSON";
    out = nullptr;
    return false;
  }
  out = std::move(parsed);
  return true;
}

template <class To, class Json>
std::optional<To> Number(const Json& value) {
  // Unsigned comes first because is_number_integer() is true for it too: 18446744073709551615 read
  // as int64_t would turn into -1.
  if (value.is_number_unsigned()) return NarrowNumber<To>(value.template get<std::uint64_t>());
  if (value.is_number_integer()) {
    if constexpr (std::is_integral_v<To>) return NarrowNumber<To>(value.template get<std::int64_t>());
    else return NarrowNumber<To>(static_cast<double>(value.template get<std::int64_t>()));
  }
  if (value.is_number_float()) return NarrowNumber<To>(value.template get<double>());
  return std::nullopt;
}

}  // namespace

bool ParseJson(std::string_view text, nlohmann::json& out, std::string& problem, int maxDepth) {
  return Parse(text, out, problem, maxDepth);
}
bool ParseJson(std::string_view text, nlohmann::ordered_json& out, std::string& problem, int maxDepth) {
  return Parse(text, out, problem, maxDepth);
}

template <class To>
std::optional<To> JsonNumber(const nlohmann::json& value) {
  return Number<To>(value);
}
template <class To>
std::optional<To> JsonNumber(const nlohmann::ordered_json& value) {
  return Number<To>(value);
}

// The template bodies are visible only in this source, so callers link against these
// instantiations; another To needs a line here for each JSON kind.
template std::optional<int> JsonNumber<int>(const nlohmann::json&);
template std::optional<std::int64_t> JsonNumber<std::int64_t>(const nlohmann::json&);
template std::optional<float> JsonNumber<float>(const nlohmann::json&);
template std::optional<double> JsonNumber<double>(const nlohmann::json&);
template std::optional<int> JsonNumber<int>(const nlohmann::ordered_json&);
template std::optional<std::int64_t> JsonNumber<std::int64_t>(const nlohmann::ordered_json&);
template std::optional<float> JsonNumber<float>(const nlohmann::ordered_json&);
template std::optional<double> JsonNumber<double>(const nlohmann::ordered_json&);

}  // namespace engine
