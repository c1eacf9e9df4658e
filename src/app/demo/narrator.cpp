/*
 * Logs the game time with the hops summed over the Hopper components found at that moment; Start
 * launches one endless routine, which waits before its first line and searches the world afresh
 * each time.
 */
#include "app/demo/narrator.h"

#include <cstdio>

#include "app/demo/hopper.h"
#include "platform/component_registry.h"
#include "platform/engine.h"

void Narrator::Describe(engine::FieldTable<Narrator>& fields) { fields.field("every", &Narrator::every); }

void Narrator::Start() { engine::StartCoroutine(*this, Tell()); }

engine::Routine Narrator::Tell() {
  while (true) {
    co_await engine::WaitForSeconds{every};
    int hops = 0;
    for (Hopper* h : engine::Engine::current().world().FindObjectsOfType<Hopper>()) hops += h->hops;
    char line[128];
    std::snprintf(line, sizeof line, "demo: %.1f s of game time, %d hops so far", engine::Time::time(), hops);
    engine::Log(line);
  }
}
