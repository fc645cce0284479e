// The one way the engine and the app turn outside text into JSON: nesting is
// limited (the readers walk trees recursively, and a file nested 100,000 deep
// must be refused, not overflow the stack), nothing throws, and numbers are
// read through range checks. Only the forward declarations of nlohmann-json are
// included here; the callers include the library themselves.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// Deepest nesting of arrays and objects accepted in a file. Our deepest
/// files (scenes) nest a few dozen levels.
inline constexpr int kMaxJsonDepth = 128;

/// Parses `text`. False when it is not JSON or nests deeper than maxDepth;
/// `problem` then says which ("not valid JSON", "nested deeper than 128
/// levels"). `out` is left null on failure.
bool ParseJson(std::string_view text, nlohmann::json& out, std::string& problem, int maxDepth = kMaxJsonDepth);
bool ParseJson(std::string_view text, nlohmann::ordered_json& out, std::string& problem,
               int maxDepth = kMaxJsonDepth);

/// The value as a To when it is a JSON number that fits To (a fraction is cut
/// off for whole-number types); nullopt when it is not a number, not finite or
/// out of To's range. Made for int, int64_t, float and double.
template <class To>
std::optional<To> JsonNumber(const nlohmann::json& value);
template <class To>
std::optional<To> JsonNumber(const nlohmann::ordered_json& value);

}  // namespace engine
