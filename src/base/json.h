#pragma once
// JSON helpers: parsing without exceptions, strict field reading (types, finite numbers,
// ranges) and the indented text form used for every data file.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "base/result.h"

namespace base {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

Result<Json> parseJson(std::string_view text);
Result<OrderedJson> parseOrderedJson(std::string_view text);

// Two-space indented JSON with a final line break; <, > and & inside strings (and U+2028,
// U+2029) are written as \u escapes so the files are safe to embed anywhere.
std::string toIndentedJson(const OrderedJson& value);
std::string toIndentedJson(const Json& value);

// Reads the fields of one JSON object strictly. Absent (or null) keys leave the target as it
// is; a present key of the wrong type, a non-finite number, a fractional number for an
// integer field, or a value outside the given range records the first error and stops further
// reads. The caller checks ok()/status() once at the end.
class ObjectReader {
 public:
  ObjectReader(const Json& value, std::string what);

  bool has(std::string_view key) const;
  const Json* child(std::string_view key) const;

  ObjectReader& require(std::string_view key);
  ObjectReader& intField(std::string_view key, int& out, int lo = std::numeric_limits<int>::min(),
                         int hi = std::numeric_limits<int>::max());
  ObjectReader& int64Field(std::string_view key, std::int64_t& out);
  ObjectReader& uint64Field(std::string_view key, std::uint64_t& out);
  ObjectReader& doubleField(std::string_view key, double& out,
                            double lo = -std::numeric_limits<double>::max(),
                            double hi = std::numeric_limits<double>::max());
  ObjectReader& boolField(std::string_view key, bool& out);
  ObjectReader& stringField(std::string_view key, std::string& out,
                            std::size_t maxBytes = std::numeric_limits<std::size_t>::max());

  void fail(std::string message);
  bool ok() const { return error_.empty(); }
  Status status() const;

 private:
  const Json* get(std::string_view key);
  const Json& value_;
  std::string what_;
  std::string error_;
};

// Strict reads of single values with the same rules as ObjectReader.
Result<int> readInt(const Json& v, std::string_view what, int lo = std::numeric_limits<int>::min(),
                    int hi = std::numeric_limits<int>::max());
Result<double> readDouble(const Json& v, std::string_view what);

}  // namespace base
