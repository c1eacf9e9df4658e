/*
 * Collects functions under a mutex and runs each batch with the lock released, so a running
 * function may itself post without deadlock.
 */
#include "platform/post_queue.h"

namespace engine {

void PostQueue::Post(std::function<void()> fn) {
  if (!fn) return;
  std::lock_guard lock(mutex_);
  queued_.push_back(std::move(fn));
}

void PostQueue::Drain() {
  {
    std::lock_guard lock(mutex_);
    if (queued_.empty()) return;
    running_.swap(queued_);
  }
  for (auto& fn : running_) fn();
  running_.clear();
}

size_t PostQueue::pending() const {
  std::lock_guard lock(mutex_);
  return queued_.size();
}

}  // namespace engine
