// Reference handling for field tables, and the rotation codec.
#include "platform/fields.h"

#include <algorithm>

namespace engine {

Json ParseJsonText(const std::string& text, std::string& error, int maxDepth) {
  error.clear();
  size_t deepestAt = std::string::npos;
  auto limit = [&](int depth, Json::parse_event_t event, Json&) {
    if (depth > maxDepth && deepestAt == std::string::npos &&
        (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start))
      deepestAt = 0;
    return true;
  };
  try {
    Json parsed = Json::parse(text, limit);
    if (deepestAt == std::string::npos) return parsed;
    error = "nested more than " + std::to_string(maxDepth) + " levels deep";
  } catch (const Json::parse_error& e) {
    // The parser counts bytes from 1; the message names the line and column of the byte it stopped at.
    size_t stop = std::min(e.byte == 0 ? 0 : e.byte - 1, text.size());
    size_t line = 1, column = 1;
    for (size_t i = 0; i < stop; ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    std::string what = e.what();
    size_t detail = what.find("syntax error");
    error = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
            (detail == std::string::npos ? what : what.substr(detail));
  } catch (const Json::exception& e) {
    // A number too large for any type (1e400) and the like: refused the same way, without a place.
    std::string what = e.what();
    size_t detail = what.find("] ");
    error = detail == std::string::npos ? what : what.substr(detail + 2);
  }
  return nullptr;
}

void ReadContext::Defer(std::function<void()> step) {
  deferred_.push_back([place = Where(), step = std::move(step)] {
    try {
      step();
    } catch (const LocatedDataError&) {
      throw;
    } catch (const DataError& e) {
      throw LocatedDataError(place + ": " + e.what());
    }
  });
}

std::string ReadContext::Where() const {
  std::string out;
  for (const auto& w : where_) out += (out.empty() ? "" : ": ") + w;
  return out;
}

void ReadContext::Finish() {
  // Steps may add steps (a reference inside a nested record); run until none are left.
  for (size_t i = 0; i < deferred_.size(); ++i) {
    auto step = std::move(deferred_[i]);
    step();
  }
  deferred_.clear();
}

Json WriteContext::Reference(const GameObject* target) {
  if (!target) return nullptr;
  if (root_ && target->transform().IsChildOf(root_->transform())) {
    if (target == root_) return ".";
    std::string path = target->name();
    for (const Transform* t = target->transform().parent(); t && t != &root_->transform(); t = t->parent())
      path = t->gameObject().name() + "/" + path;
    return path;
  }
  // Outside the written tree: the clone keeps pointing at the same object.
  externals_.push_back(const_cast<GameObject*>(target));
  return Json{{"$external", externals_.size() - 1}};
}

void Codec<Quat>::Read(const Json& j, Quat& q, ReadContext&) {
  if (j.is_array() && j.size() == 3) {
    Vec3 e;
    ReadFloats<3>(j, e);
    q = mathf::Euler(e);
    return;
  }
  Vec4 v;
  ReadFloats<4>(j, v);
  q = glm::normalize(Quat(v.w, v.x, v.y, v.z));
}

}  // namespace engine
