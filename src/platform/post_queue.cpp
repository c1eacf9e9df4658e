#include "platform/post_queue.h"

namespace engine {

void PostQueue::Post(std::function<void()> work) {
  std::lock_guard<std::mutex> lock(mutex_);
  pending_.push_back(std::move(work));
}

void PostQueue::Drain() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pending_.empty()) return;
    running_.swap(pending_);
  }
  for (auto& work : running_) work();
  running_.clear();
}

}  // namespace engine
