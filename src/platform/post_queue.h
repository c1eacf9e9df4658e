// Work handed to the main thread. A backend's worker thread (an HTTP fetch, an SDK callback) never touches
// game state: it posts a function here, and the Engine runs every posted function at one point of the
// frame (see README.md, "One frame"). Post is safe from any thread; Drain runs on the main thread only.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class PostQueue {
 public:
  // Any thread. The function runs on the main thread at the next drain, in posting order.
  void Post(std::function<void()> fn);
  // Main thread. Runs what was posted before the call; functions posted while draining wait for the
  // next drain, so a callback that posts again cannot keep the frame from ending.
  void Drain();
  size_t pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> queued_;
  std::vector<std::function<void()>> running_;  // reused between drains
};

}  // namespace engine
