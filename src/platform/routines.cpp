// The routine scheduler: each task is a stack of coroutine frames (nested awaits push) and one wait.
#include "platform/routines.h"

#include <algorithm>
#include <cassert>

#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace engine {

struct RoutineScheduler::Task {
  RoutineId id;
  Component* owner;
  std::weak_ptr<const int> ownerLife;
  std::vector<Routine::Handle> stack;
  WaitKind wait = WaitKind::NextFrame;
  double wakeAt = 0.0;
  long suspendedFrame = 0;
  bool pushed = false;
  bool running = false;  // its frames are on the call stack now
  bool stopped = false;  // stopped while running: dropped as soon as it suspends
  ~Task() {
    for (auto h : stack) h.destroy();
  }
};

struct RoutineScheduler::Call {
  Component* owner;
  std::weak_ptr<const int> ownerLife;
  std::string method;
  double dueAt;
};

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

void Routine::await_suspend(std::coroutine_handle<>) noexcept {
  Engine::current().routines().PushNested(release());
}

void WaitForSeconds::await_suspend(std::coroutine_handle<>) const noexcept {
  Engine::current().routines().SetWait(WaitKind::GameTime, seconds);
}

void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<>) const noexcept {
  Engine::current().routines().SetWait(WaitKind::RealTime, seconds);
}

void WaitForNextFrame::await_suspend(std::coroutine_handle<>) const noexcept {
  Engine::current().routines().SetWait(WaitKind::NextFrame, 0.0);
}

RoutineScheduler::RoutineScheduler(const Clock& clock) : clock_(clock) {}
RoutineScheduler::~RoutineScheduler() = default;

RoutineId RoutineScheduler::Start(Component& owner, Routine routine) {
  auto handle = routine.release();
  if (!handle) return 0;
  auto task = std::make_unique<Task>();
  task->id = nextId_++;
  task->owner = &owner;
  task->ownerLife = owner.lifeToken();
  task->stack.push_back(handle);
  RoutineId id = task->id;
  // Listed before its first step, so that step can already stop it.
  Task* started = task.get();
  tasks_.push_back(std::move(task));
  // Run up to the first wait now, as a caller expects from starting a routine.
  if (!Resume(*started)) {
    for (auto& slot : tasks_)
      if (slot.get() == started) slot.reset();
    Compact();
  }
  return id;
}

void RoutineScheduler::SetWait(WaitKind kind, double seconds) {
  assert(running_ && "a routine wait was awaited outside a running routine");
  running_->wait = kind;
  running_->suspendedFrame = clock_.frameCount();
  if (kind == WaitKind::GameTime) running_->wakeAt = clock_.time() + seconds;
  if (kind == WaitKind::RealTime) running_->wakeAt = clock_.realtimeSinceStartup() + seconds;
}

void RoutineScheduler::PushNested(Routine::Handle child) {
  assert(running_ && "a routine was awaited outside a running routine");
  running_->stack.push_back(child);
  running_->pushed = true;
}

bool RoutineScheduler::Resume(Task& task) {
  Task* outer = running_;
  running_ = &task;
  task.running = true;
  bool alive = true;
  while (true) {
    task.pushed = false;
    Routine::Handle top = task.stack.back();
    top.resume();
    if (task.stopped) {
      alive = false;
      break;
    }
    if (task.pushed) continue;  // a nested routine starts at once
    if (!top.done()) break;     // it is waiting
    top.destroy();
    task.stack.pop_back();
    if (task.stack.empty()) {
      alive = false;
      break;
    }
    // The nested routine ended: its parent goes on in the same frame.
    if (OwnerGone(task)) break;
  }
  task.running = false;
  running_ = outer;
  return alive;
}

bool RoutineScheduler::OwnerGone(const Task& task) const {
  if (task.ownerLife.expired()) return true;
  // Destroyed earlier this frame: it is gone for the game even though it is freed only at the end of the frame.
  return task.owner->isDestroyPending() || !task.owner->gameObject().activeInHierarchy();
}

void RoutineScheduler::Tick() {
  // Tasks started during this tick are appended and wait for the next one; stopped ones leave a null
  // slot, so the indices stay valid while routines run.
  ticking_ = true;
  for (size_t i = 0, n = tasks_.size(); i < n; ++i) {
    Task* task = tasks_[i].get();
    if (!task || task->stack.empty()) continue;
    if (OwnerGone(*task)) {
      tasks_[i].reset();
      continue;
    }
    bool due = false;
    switch (task->wait) {
      case WaitKind::NextFrame: due = clock_.frameCount() > task->suspendedFrame; break;
      case WaitKind::GameTime: due = clock_.time() >= task->wakeAt - 1e-9; break;
      case WaitKind::RealTime: due = clock_.realtimeSinceStartup() >= task->wakeAt - 1e-9; break;
    }
    if (due && !Resume(*task)) tasks_[i].reset();
  }
  ticking_ = false;
  Compact();

  // Delayed calls: collect the due ones first, since a call may schedule another.
  std::vector<Call> due;
  for (auto it = calls_.begin(); it != calls_.end();) {
    if (it->ownerLife.expired()) {
      it = calls_.erase(it);
    } else if (clock_.time() >= it->dueAt - 1e-9) {
      due.push_back(std::move(*it));
      it = calls_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& call : due) {
    if (!call.ownerLife.expired() && call.owner->isActiveAndEnabled() && !call.owner->isDestroyPending())
      call.owner->CallMethod(call.method);
  }
}

// A task whose frames are running (it stops itself, or a routine it started stops it) cannot be destroyed
// under its own feet; it is marked and dropped when it next suspends.
void RoutineScheduler::Drop(std::unique_ptr<Task>& task) {
  if (task->running) {
    task->stopped = true;
  } else {
    task.reset();
  }
}

void RoutineScheduler::Stop(RoutineId id) {
  for (auto& task : tasks_)
    if (task && task->id == id) Drop(task);
  Compact();
}

void RoutineScheduler::StopAll(const Component& owner) {
  for (auto& task : tasks_)
    if (task && task->owner == &owner) Drop(task);
  Compact();
}

void RoutineScheduler::Compact() {
  if (!ticking_) tasks_.erase(std::remove(tasks_.begin(), tasks_.end(), nullptr), tasks_.end());
}

void RoutineScheduler::Invoke(Component& owner, std::string method, float delay) {
  calls_.push_back({&owner, owner.lifeToken(), std::move(method), clock_.time() + delay});
}

void RoutineScheduler::CancelInvoke(const Component& owner) {
  std::erase_if(calls_, [&](const Call& c) { return c.owner == &owner; });
}

bool RoutineScheduler::IsInvoking(const Component& owner) const {
  return std::any_of(calls_.begin(), calls_.end(),
                     [&](const Call& c) { return c.owner == &owner && !c.ownerLife.expired(); });
}

RoutineId StartCoroutine(Component& owner, Routine routine) {
  return Engine::current().routines().Start(owner, std::move(routine));
}

void StopCoroutine(RoutineId id) { Engine::current().routines().Stop(id); }

}  // namespace engine
