// Field tables: how a component's (or a nested record's) fields are read from scene data, written back for
// cloning, and how its methods are called by name. A table is built once per type at registration.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/enum_range.h"
#include "platform/mathf.h"
#include "platform/scene.h"

namespace engine {

using Json = nlohmann::json;

// Thrown while reading data; the scene loader adds the file and object to the message and refuses the file.
class DataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// A DataError whose message already says where (file, object, component, field).
class LocatedDataError : public DataError {
 public:
  using DataError::DataError;
};

// Parses a data file's text. On a syntax error: null, and error says where ("line 3, column 14: ...");
// text nested deeper than maxDepth is refused the same way, before anything recursive walks it.
Json ParseJsonText(const std::string& text, std::string& error, int maxDepth = 512);

// The one argument a bound method may take: a plain value, or an object of the scene.
struct MethodArgument {
  Json value;
  Ref<GameObject> object;
};

// Resolves reference paths once every object of the file (or clone) exists.
class ReadContext {
 public:
  using Resolver = std::function<GameObject*(const Json& reference)>;
  explicit ReadContext(Resolver resolver) : resolver_(std::move(resolver)) {}

  // The step runs in Finish; its errors carry the place it was deferred from.
  void Defer(std::function<void()> step);
  GameObject* Resolve(const Json& reference) const { return resolver_(reference); }
  void Finish();

  // Where reading is now ("file: object 'Bike': component 'BikeControl': field 'wheels'"), for messages.
  void Push(std::string place) { where_.push_back(std::move(place)); }
  void Pop() { where_.pop_back(); }
  std::string Where() const;

 private:
  Resolver resolver_;
  std::vector<std::function<void()>> deferred_;
  std::vector<std::string> where_;
};

// Turns references into paths relative to the object being written (or external tokens for targets
// outside it), so a clone's internal references point into the clone.
class WriteContext {
 public:
  explicit WriteContext(const GameObject* root) : root_(root) {}
  Json Reference(const GameObject* target);
  const std::vector<GameObject*>& externals() const { return externals_; }

 private:
  const GameObject* root_;
  std::vector<GameObject*> externals_;
};

template <class T, class Enable = void>
struct Codec;  // Read(const Json&, T&, ReadContext&) and Write(const T&, WriteContext&) -> Json

template <class T>
class FieldTable {
 public:
  template <class M>
  FieldTable& field(std::string name, M T::*member) {
    fields_.push_back({std::move(name),
                       [member](T& object, const Json& j, ReadContext& ctx) { Codec<M>::Read(j, object.*member, ctx); },
                       [member](const T& object, WriteContext& ctx) { return Codec<M>::Write(object.*member, ctx); }});
    return *this;
  }

  // A number field refused outside [low, high]: a size that data could set to billions.
  template <class M>
  FieldTable& field(std::string name, M T::*member, M low, M high) {
    fields_.push_back({std::move(name),
                       [member, low, high](T& object, const Json& j, ReadContext& ctx) {
                         M value{};
                         Codec<M>::Read(j, value, ctx);
                         if (value < low || value > high)
                           throw DataError("expected a number from " + std::to_string(low) + " to " +
                                           std::to_string(high));
                         object.*member = value;
                       },
                       [member](const T& object, WriteContext& ctx) { return Codec<M>::Write(object.*member, ctx); }});
    return *this;
  }

  // A check of the whole record once its references are resolved (references it cannot do without); it
  // throws DataError to refuse the data.
  FieldTable& check(std::function<void(const T&)> fn) {
    checks_.push_back(std::move(fn));
    return *this;
  }

  FieldTable& method(std::string name, void (T::*fn)()) {
    methods_[std::move(name)] = [fn](T& object, const MethodArgument&) { (object.*fn)(); };
    return *this;
  }

  template <class A>
  FieldTable& method(std::string name, void (T::*fn)(A)) {
    using Arg = std::remove_cvref_t<A>;
    methods_[std::move(name)] = [fn](T& object, const MethodArgument& argument) {
      if constexpr (std::is_same_v<Arg, GameObject*>) {
        (object.*fn)(argument.object.get());
      } else if constexpr (std::is_same_v<Arg, Ref<GameObject>>) {
        (object.*fn)(argument.object);
      } else {
        Arg value{};
        if (!argument.value.is_null()) {
          ReadContext none([](const Json&) -> GameObject* { return nullptr; });
          Codec<Arg>::Read(argument.value, value, none);
        }
        (object.*fn)(value);
      }
    };
    return *this;
  }

  void Read(T& object, const Json& data, ReadContext& ctx, const std::vector<std::string>& reserved = {}) const {
    if (!data.is_object()) throw DataError("expected an object");
    for (auto it = data.begin(); it != data.end(); ++it) {
      if (std::find(reserved.begin(), reserved.end(), it.key()) != reserved.end()) continue;
      const Field* f = Find(it.key());
      if (!f) throw DataError("field '" + it.key() + "': no such field");
      ctx.Push("field '" + it.key() + "'");
      // The place already ends with the field's name; the message names it once.
      try {
        f->read(object, it.value(), ctx);
      } catch (const LocatedDataError&) {
        throw;
      } catch (const DataError& e) {
        throw LocatedDataError(ctx.Where() + ": " + e.what());
      } catch (const Json::exception& e) {
        throw LocatedDataError(ctx.Where() + ": " + e.what());
      }
      ctx.Pop();
    }
    for (const auto& check : checks_) ctx.Defer([&object, &check] { check(object); });
  }

  Json Write(const T& object, WriteContext& ctx) const {
    Json out = Json::object();
    for (const auto& f : fields_) out[f.name] = f.write(object, ctx);
    return out;
  }

  bool Call(T& object, const std::string& name, const MethodArgument& argument) const {
    auto it = methods_.find(name);
    if (it == methods_.end()) return false;
    it->second(object, argument);
    return true;
  }

  bool HasMethod(const std::string& name) const { return methods_.count(name) != 0; }

 private:
  struct Field {
    std::string name;
    std::function<void(T&, const Json&, ReadContext&)> read;
    std::function<Json(const T&, WriteContext&)> write;
  };
  const Field* Find(const std::string& name) const {
    for (const auto& f : fields_)
      if (f.name == name) return &f;
    return nullptr;
  }
  std::vector<Field> fields_;
  std::vector<std::function<void(const T&)>> checks_;
  std::map<std::string, std::function<void(T&, const MethodArgument&)>> methods_;
};

// A nested record in scene data (a component's settings block) describes its fields with
//   static void Describe(engine::FieldTable<Self>& fields);
template <class S>
concept DescribedRecord = requires(FieldTable<S>& t) { S::Describe(t); };

template <DescribedRecord S>
const FieldTable<S>& FieldsOf() {
  static const FieldTable<S> table = [] {
    FieldTable<S> t;
    S::Describe(t);
    return t;
  }();
  return table;
}

template <class T>
struct Codec<T, std::enable_if_t<std::is_same_v<T, bool>>> {
  static void Read(const Json& j, T& v, ReadContext&) {
    if (!j.is_boolean()) throw DataError("expected true or false");
    v = j.get<bool>();
  }
  static Json Write(const T& v, WriteContext&) { return v; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static void Read(const Json& j, T& v, ReadContext&) {
    if (!j.is_number()) throw DataError("expected a number");
    if constexpr (std::is_integral_v<T>) {
      if (!j.is_number_integer()) throw DataError("expected a whole number");
      // Out of the field's range would wrap silently into some other value.
      bool fits = j.is_number_unsigned()
                      ? j.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())
                      : std::in_range<T>(j.get<std::int64_t>());
      if (!fits)
        throw DataError("expected a whole number from " + std::to_string(std::numeric_limits<T>::min()) + " to " +
                        std::to_string(std::numeric_limits<T>::max()));
    }
    v = j.get<T>();
  }
  static Json Write(const T& v, WriteContext&) { return v; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_enum_v<T>>> {
  static void Read(const Json& j, T& v, ReadContext&) {
    std::string allowed = "a whole number";
    if (!j.is_number_integer() || (j.is_number_unsigned() && j.get<std::uint64_t>() > INT64_MAX) ||
        !EnumFromNumber(j.get<std::int64_t>(), v, allowed))
      throw DataError("expected " + allowed);
  }
  static Json Write(const T& v, WriteContext&) { return static_cast<std::underlying_type_t<T>>(v); }
};

template <>
struct Codec<std::string> {
  static void Read(const Json& j, std::string& v, ReadContext&) {
    if (!j.is_string()) throw DataError("expected a text");
    v = j.get<std::string>();
  }
  static Json Write(const std::string& v, WriteContext&) { return v; }
};

template <int N, class V>
void ReadFloats(const Json& j, V& v) {
  if (!j.is_array() || j.size() != N) throw DataError("expected an array of " + std::to_string(N) + " numbers");
  for (int i = 0; i < N; ++i) {
    if (!j[static_cast<size_t>(i)].is_number()) throw DataError("expected an array of numbers");
    v[i] = j[static_cast<size_t>(i)].template get<float>();
  }
}

template <>
struct Codec<Vec2> {
  static void Read(const Json& j, Vec2& v, ReadContext&) { ReadFloats<2>(j, v); }
  static Json Write(const Vec2& v, WriteContext&) { return Json::array({v.x, v.y}); }
};
template <>
struct Codec<Vec3> {
  static void Read(const Json& j, Vec3& v, ReadContext&) { ReadFloats<3>(j, v); }
  static Json Write(const Vec3& v, WriteContext&) { return Json::array({v.x, v.y, v.z}); }
};
template <>
struct Codec<Vec4> {
  static void Read(const Json& j, Vec4& v, ReadContext&) { ReadFloats<4>(j, v); }
  static Json Write(const Vec4& v, WriteContext&) { return Json::array({v.x, v.y, v.z, v.w}); }
};
// Rotations: three numbers are Euler degrees, four are x, y, z, w.
template <>
struct Codec<Quat> {
  static void Read(const Json& j, Quat& q, ReadContext&);
  static Json Write(const Quat& q, WriteContext&) { return Json::array({q.x, q.y, q.z, q.w}); }
};

template <>
struct Codec<Json> {
  static void Read(const Json& j, Json& v, ReadContext&) { v = j; }
  static Json Write(const Json& v, WriteContext&) { return v; }
};

template <class T>
struct Codec<std::vector<T>> {
  static void Read(const Json& j, std::vector<T>& v, ReadContext& ctx) {
    if (!j.is_array()) throw DataError("expected an array");
    v.clear();
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      try {
        Codec<T>::Read(j[i], v[i], ctx);
      } catch (const DataError& e) {
        throw DataError("[" + std::to_string(i) + "]: " + e.what());
      }
    }
  }
  static Json Write(const std::vector<T>& v, WriteContext& ctx) {
    Json out = Json::array();
    for (const auto& item : v) out.push_back(Codec<T>::Write(item, ctx));
    return out;
  }
};

template <class T, size_t N>
struct Codec<std::array<T, N>> {
  static void Read(const Json& j, std::array<T, N>& v, ReadContext& ctx) {
    if (!j.is_array() || j.size() > N) throw DataError("expected an array of at most " + std::to_string(N));
    for (size_t i = 0; i < j.size(); ++i) Codec<T>::Read(j[i], v[i], ctx);
  }
  static Json Write(const std::array<T, N>& v, WriteContext& ctx) {
    Json out = Json::array();
    for (const auto& item : v) out.push_back(Codec<T>::Write(item, ctx));
    return out;
  }
};

// Stored records (json_record.h) list their fields with Visit(v). One that scene data may also hold opts in:
//   template <> struct engine::Codec<DataMotor> : engine::VisitedCodec<DataMotor> {};
template <class S>
struct VisitedCodec {
  static void Read(const Json& j, S& v, ReadContext& ctx) {
    if (!j.is_object()) throw DataError("expected an object");
    std::vector<std::string> known;
    auto reader = [&](const char* name, auto& member) {
      known.push_back(name);
      auto it = j.find(name);
      if (it == j.end()) return;
      try {
        Codec<std::remove_cvref_t<decltype(member)>>::Read(*it, member, ctx);
      } catch (const DataError& e) {
        throw DataError(std::string("field '") + name + "': " + e.what());
      }
    };
    v.Visit(reader);
    for (auto it = j.begin(); it != j.end(); ++it)
      if (std::find(known.begin(), known.end(), it.key()) == known.end())
        throw DataError("field '" + it.key() + "': no such field");
  }
  static Json Write(const S& v, WriteContext& ctx) {
    Json out = Json::object();
    auto writer = [&](const char* name, auto& member) {
      out[name] = Codec<std::remove_cvref_t<decltype(member)>>::Write(member, ctx);
    };
    const_cast<S&>(v).Visit(writer);
    return out;
  }
};

template <DescribedRecord S>
struct Codec<S> {
  static void Read(const Json& j, S& v, ReadContext& ctx) { FieldsOf<S>().Read(v, j, ctx); }
  static Json Write(const S& v, WriteContext& ctx) { return FieldsOf<S>().Write(v, ctx); }
};

// References: a path ("Bike/Wheels/Front") or null. The referenced object's component of type T is taken.
template <class T>
struct Codec<Ref<T>> {
  static void Read(const Json& j, Ref<T>& v, ReadContext& ctx) {
    v.reset();
    if (j.is_null()) return;
    if (!j.is_string() && !j.is_object()) throw DataError("expected a reference path");
    ctx.Defer([j, &v, &ctx] {
      GameObject* target = ctx.Resolve(j);
      if (!target) throw DataError("no object at '" + (j.is_string() ? j.get<std::string>() : j.dump()) + "'");
      if constexpr (std::is_same_v<T, GameObject>) {
        v = target;
      } else if constexpr (std::is_same_v<T, Transform>) {
        v = &target->transform();
      } else {
        T* component = target->GetComponent<T>();
        if (!component) throw DataError("object '" + target->name() + "' has no component of the referenced type");
        v = component;
      }
    });
  }
  static Json Write(const Ref<T>& v, WriteContext& ctx) {
    T* target = v.get();
    if (!target) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>) {
      return ctx.Reference(target);
    } else {
      return ctx.Reference(&target->gameObject());
    }
  }
};

}  // namespace engine
