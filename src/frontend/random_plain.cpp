/*
 * Rebuilds the list from the direct children at start and switches one on; without children it
 * does nothing.
 */
#include "frontend/random_plain.h"

#include "platform/random.h"

void RandomPlain::Start() {
  listPlain.clear();
  for (engine::Transform* child : transform().children()) listPlain.emplace_back(&child->gameObject());
  if (listPlain.empty()) return;
  // Three children need a pick of 0, 1 or 2, as it indexes the list directly.
  int pick = engine::Random::current().Range(0, static_cast<int>(listPlain.size()));
  if (engine::GameObject* chosen = listPlain[static_cast<size_t>(pick)].get()) chosen->SetActive(true);
}
