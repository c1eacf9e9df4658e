// Work posted from any thread for the main thread, drained at one point of the frame (the PostQueue phase),
// so a worker never touches the world while a pass walks it.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class PostQueue {
 public:
  void Post(std::function<void()> work);
  // Runs what was posted before the call, in posting order; work posted while it runs waits for the next.
  void Drain();

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
  std::vector<std::function<void()>> running_;  // kept between drains, so a steady queue allocates nothing
};

}  // namespace engine
