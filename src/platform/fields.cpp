// Reference handling for field tables, and the rotation codec.
#include "platform/fields.h"

namespace engine {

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
