// Timed routines on C++20 coroutines, owned by a component:
//
//   engine::Routine Blink(Light* light) {
//     while (true) { light->on = !light->on; co_await engine::WaitForSeconds{0.5f}; }
//   }
//   StartCoroutine(*this, Blink(light));
//
// A routine runs at once up to its first wait, then resumes after the Update pass of the frame in which its
// wait is over. It stops when its component is destroyed or its object is switched off. Game-time waits
// follow the time scale (they never end at scale 0); real-time waits do not.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Component;
class Clock;

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  Handle release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

  // Awaiting a routine inside another runs it as a nested step of the same routine.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  void await_suspend(std::coroutine_handle<>) noexcept;
  void await_resume() const noexcept {}

 private:
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

enum class WaitKind { NextFrame, GameTime, RealTime };

struct WaitForSeconds {  // game time
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) const noexcept;
  void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) const noexcept;
  void await_resume() const noexcept {}
};

struct WaitForNextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<>) const noexcept;
  void await_resume() const noexcept {}
};

using RoutineId = std::uint64_t;

// Runs the routines and delayed method calls of one Engine.
class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Clock& clock);
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  RoutineId Start(Component& owner, Routine routine);
  void Stop(RoutineId id);
  void StopAll(const Component& owner);
  void Invoke(Component& owner, std::string method, float delay);
  void CancelInvoke(const Component& owner);
  bool IsInvoking(const Component& owner) const;
  // Resumes every routine whose wait is over and makes every due call. Called once per frame.
  void Tick();
  size_t activeCount() const { return tasks_.size(); }

  // Used by the awaitables while a routine runs.
  void SetWait(WaitKind kind, double seconds);
  void PushNested(Routine::Handle child);

 private:
  struct Task;
  struct Call;
  bool Resume(Task& task);  // false once the task has finished
  bool OwnerGone(const Task& task) const;
  void Drop(std::unique_ptr<Task>& task);
  void Compact();

  const Clock& clock_;
  std::vector<std::unique_ptr<Task>> tasks_;
  std::vector<Call> calls_;
  Task* running_ = nullptr;
  bool ticking_ = false;
  RoutineId nextId_ = 1;
};

// Starts a routine owned by the component; the usual way components start one.
RoutineId StartCoroutine(Component& owner, Routine routine);
void StopCoroutine(RoutineId id);

}  // namespace engine
