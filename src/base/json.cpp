/*
 * Turns text into JSON values and back, and checks values as they are read into typed variables.
 * The parse functions report bad text as an error result. ObjectReader's field methods fetch a key
 * through get, check its type and range, and then either store it or record a failure; after the
 * first failure get yields null, so the rest of a chain does nothing. Writing dumps the value
 * first and escapes the finished text afterwards.
 */
#include "base/json.h"

#include <cmath>
#include <fmt/format.h>

namespace base {
namespace {

// Works on dumped JSON, where <, > and & can occur only inside strings, so replacing them
// throughout the text leaves its structure intact. \xE2 is the first byte of U+2028 and U+2029 in
// UTF-8 (E2 80 A8 and E2 80 A9), but also of many other characters, so the next two bytes decide.
std::string escapeForFiles(std::string text) {
  // Most text has nothing to escape: look for the bytes that may need it before copying.
  std::size_t i = text.find_first_of("<>&\xE2");
  if (i == std::string::npos) return text;
  std::string out;
  out.reserve(text.size() + 64);
  std::size_t from = 0;
  for (; i != std::string::npos; i = text.find_first_of("<>&\xE2", i + 1)) {
    const char c = text[i];
    const char* esc = nullptr;
    std::size_t len = 1;
    if (c == '<') esc = "\\u003c";
    else if (c == '>') esc = "\\u003e";
    else if (c == '&') esc = "\\u0026";
    else if (i + 2 < text.size() && text[i + 1] == '\x80' && (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
      esc = text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      len = 3;
    }
    if (!esc) continue;
    // Copies the untouched run before the match, then the escape. For a<b the match is at 1: "a"
    // is copied, the escape added, and from becomes 2, so the final append brings "b".
    out.append(text, from, i - from);
    out += esc;
    from = i + len;
    i += len - 1;
  }
  out.append(text, from, std::string::npos);
  return out;
}

// The library's type_name says "number" for every numeric kind; telling integers apart keeps an
// error such as "expected an integer, found number" meaningful for 1.5.
std::string typeName(const Json& v) {
  if (v.is_number_integer()) return "integer";
  if (v.is_number_float()) return "number";
  return v.type_name();
}

}  // namespace

Result<Json> parseJson(std::string_view text) {
  Json j = Json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) return makeError("invalid JSON");
  return j;
}

Result<OrderedJson> parseOrderedJson(std::string_view text) {
  OrderedJson j = OrderedJson::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) return makeError("invalid JSON");
  return j;
}

std::string toIndentedJson(const OrderedJson& value) {
  // With the replace handler, invalid UTF-8 in a string becomes U+FFFD instead of making dump
  // throw.
  std::string text = escapeForFiles(value.dump(2, ' ', false, OrderedJson::error_handler_t::replace));
  text += '\n';
  return text;
}
std::string toIndentedJson(const Json& value) {
  std::string text = escapeForFiles(value.dump(2, ' ', false, Json::error_handler_t::replace));
  text += '\n';
  return text;
}

// Keeps a reference to value, not a copy, so the value must outlive the reader and the pointers
// child returns. A value that is not an object fails here, and every later field read is skipped.
ObjectReader::ObjectReader(const Json& value, std::string what) : value_(value), what_(std::move(what)) {
  if (!value_.is_object()) error_ = fmt::format("{}: expected an object, found {}", what_, typeName(value_));
}

bool ObjectReader::has(std::string_view key) const {
  if (!value_.is_object()) return false;
  auto it = value_.find(key);
  return it != value_.end() && !it->is_null();
}

// Unlike get, still finds keys after an error has been recorded.
const Json* ObjectReader::child(std::string_view key) const {
  if (!value_.is_object()) return nullptr;
  auto it = value_.find(key);
  if (it == value_.end() || it->is_null()) return nullptr;
  return &*it;
}

const Json* ObjectReader::get(std::string_view key) {
  if (!ok()) return nullptr;
  return child(key);
}

void ObjectReader::fail(std::string message) {
  // Keeps the first error only. The text always contains ": ", so it is never empty and ok() turns
  // false.
  if (ok()) error_ = fmt::format("{}: {}", what_, message);
}

Status ObjectReader::status() const {
  if (ok()) return {};
  return makeError(error_);
}

ObjectReader& ObjectReader::require(std::string_view key) {
  if (ok() && !has(key)) fail(fmt::format("missing \"{}\"", key));
  return *this;
}

ObjectReader& ObjectReader::intField(std::string_view key, int& out, int lo, int hi) {
  const Json* v = get(key);
  if (!v) return *this;
  auto r = readInt(*v, key, lo, hi);
  if (!r) fail(r.error().message);
  else out = *r;
  return *this;
}

ObjectReader& ObjectReader::int64Field(std::string_view key, std::int64_t& out) {
  const Json* v = get(key);
  if (!v) return *this;
  if (v->is_number_unsigned()) {
    // A larger value would wrap to a negative one: 9223372036854775808 is one past the maximum and
    // is refused.
    if (v->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      fail(fmt::format("\"{}\" out of range", key));
    else out = v->get<std::int64_t>();
  } else if (v->is_number_integer()) {
    out = v->get<std::int64_t>();
  } else {
    fail(fmt::format("\"{}\": expected an integer, found {}", key, typeName(*v)));
  }
  return *this;
}

ObjectReader& ObjectReader::uint64Field(std::string_view key, std::uint64_t& out) {
  const Json* v = get(key);
  if (!v) return *this;
  if (v->is_number_unsigned()) out = v->get<std::uint64_t>();
  else if (v->is_number_integer()) fail(fmt::format("\"{}\" out of range", key));
  else fail(fmt::format("\"{}\": expected an integer, found {}", key, typeName(*v)));
  return *this;
}

ObjectReader& ObjectReader::doubleField(std::string_view key, double& out, double lo, double hi) {
  const Json* v = get(key);
  if (!v) return *this;
  auto r = readDouble(*v, key);
  if (!r) fail(r.error().message);
  else if (*r < lo || *r > hi) fail(fmt::format("\"{}\" must be between {} and {}, found {}", key, lo, hi, *r));
  else out = *r;
  return *this;
}

ObjectReader& ObjectReader::boolField(std::string_view key, bool& out) {
  const Json* v = get(key);
  if (!v) return *this;
  if (!v->is_boolean()) fail(fmt::format("\"{}\": expected a boolean, found {}", key, typeName(*v)));
  else out = v->get<bool>();
  return *this;
}

ObjectReader& ObjectReader::stringField(std::string_view key, std::string& out, std::size_t maxBytes) {
  const Json* v = get(key);
  if (!v) return *this;
  if (!v->is_string()) fail(fmt::format("\"{}\": expected a string, found {}", key, typeName(*v)));
  else if (v->get_ref<const std::string&>().size() > maxBytes) fail(fmt::format("\"{}\" is too long", key));
  else out = v->get<std::string>();
  return *this;
}

Result<int> readInt(const Json& v, std::string_view what, int lo, int hi) {
  if (!v.is_number_integer()) return makeError(fmt::format("\"{}\": expected an integer, found {}", what, typeName(v)));
  auto outside = [&](auto found) {
    return makeError(fmt::format("\"{}\" must be between {} and {}, found {}", what, lo, hi, found));
  };
  // The parser keeps every non-negative number as unsigned: both bounds apply to it as well.
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    // The bounds are cast only when that is harmless: a negative lo would become a huge unsigned
    // number. With lo -5 and hi 10, 3 passes because the lo test is skipped; with hi -1 every
    // unsigned value is outside.
    if (hi < 0 || u > static_cast<std::uint64_t>(hi) || (lo > 0 && u < static_cast<std::uint64_t>(lo))) return outside(u);
    return static_cast<int>(u);
  }
  const auto i = v.get<std::int64_t>();
  if (i < lo || i > hi) return outside(i);
  return static_cast<int>(i);
}

Result<double> readDouble(const Json& v, std::string_view what) {
  if (!v.is_number()) return makeError(fmt::format("\"{}\": expected a number, found {}", what, typeName(v)));
  const double d = v.get<double>();
  // A value built in code can hold NaN, which would slip through doubleField's range test because
  // both comparisons are false.
  if (!std::isfinite(d)) return makeError(fmt::format("\"{}\" is not a finite number", what));
  return d;
}

}  // namespace base
