// The compact JSON form of stored records: fields in declaration order, no white space, booleans as
// true/false; on reading, fields missing from the text read as 0, false or empty. A record lists its
// fields once:
//
//   struct Wallet {
//     int32_t _coin = 0;
//     template <class V> void Visit(V& v) { v("_coin", _coin); }
//   };
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/enum_range.h"
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

namespace json_record_detail {

void AppendString(std::string& out, const std::string& s);

class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  template <class T>
  void operator()(const char* name, const T& value) {
    out_ += first_ ? "\"" : ",\"";
    first_ = false;
    out_ += name;
    out_ += "\":";
    Write(value);
  }

  template <class T>
  void Write(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
      out_ += value ? "true" : "false";
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
      out_ += std::to_string(static_cast<long long>(value));
    } else if constexpr (std::is_floating_point_v<T>) {
      // JSON has no infinity or NaN; null keeps the text readable and reads back as a missing number.
      if (!std::isfinite(value)) {
        out_ += "null";
        return;
      }
      char buffer[32];
      auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
      out_.append(buffer, result.ptr);
    } else if constexpr (std::is_same_v<T, std::string>) {
      AppendString(out_, value);
    } else if constexpr (requires { value.begin(); value.end(); }) {
      out_ += '[';
      bool firstItem = true;
      for (const auto& item : value) {
        if (!firstItem) out_ += ',';
        firstItem = false;
        Write(item);
      }
      out_ += ']';
    } else {
      out_ += '{';
      Writer nested(out_);
      const_cast<T&>(value).Visit(nested);
      out_ += '}';
    }
  }

 private:
  std::string& out_;
  bool first_ = true;
};

// Reads fields out of a parsed object; records false on any value of the wrong kind.
class Reader {
 public:
  explicit Reader(const nlohmann::json& object) : object_(object) {}
  bool ok = true;

  template <class T>
  void operator()(const char* name, T& value) {
    auto it = object_.find(name);
    if (it == object_.end() || it->is_null()) {
      value = T{};
      return;
    }
    if (!Read(*it, value)) ok = false;
  }

  template <class T>
  static bool Read(const nlohmann::json& j, T& value) {
    if constexpr (std::is_same_v<T, bool>) {
      if (!j.is_boolean()) return false;
      value = j.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
      if (!j.is_number_integer()) return false;
      // A number the field cannot hold is refused, not wrapped into some other value.
      if (j.is_number_unsigned()) {
        auto n = j.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return false;
        value = static_cast<T>(n);
      } else {
        auto n = j.get<std::int64_t>();
        if (!std::in_range<T>(n)) return false;
        value = static_cast<T>(n);
      }
    } else if constexpr (std::is_enum_v<T>) {
      std::string allowed;
      if (!j.is_number_integer() || (j.is_number_unsigned() && j.get<std::uint64_t>() > INT64_MAX)) return false;
      if (!EnumFromNumber(j.get<std::int64_t>(), value, allowed)) return false;
    } else if constexpr (std::is_floating_point_v<T>) {
      if (j.is_null()) {
        value = T{};  // how a non-finite number was written
        return true;
      }
      if (!j.is_number()) return false;
      value = j.get<T>();
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (!j.is_string()) return false;
      value = j.get<std::string>();
    } else if constexpr (requires { value.push_back(std::declval<typename T::value_type>()); }) {
      if (!j.is_array()) return false;
      value.clear();
      for (const auto& item : j) {
        typename T::value_type element{};
        if (!Read(item, element)) return false;
        value.push_back(std::move(element));
      }
    } else {
      if (!j.is_object()) return false;
      value = T{};
      Reader nested(j);
      value.Visit(nested);
      if (!nested.ok) return false;
    }
    return true;
  }

 private:
  const nlohmann::json& object_;
};

}  // namespace json_record_detail

template <class R>
std::string ToJson(const R& record) {
  std::string out;
  json_record_detail::Writer(out).Write(record);
  return out;
}

// The record in text, or nothing when the text is not a JSON object of the record's shape.
template <class R>
std::optional<R> FromJson(const std::string& text) {
  nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  R record{};
  if (!json_record_detail::Reader::Read(parsed, record)) return std::nullopt;
  return record;
}

}  // namespace engine
