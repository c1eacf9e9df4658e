// Work posted from other threads runs on the draining thread, in posting order, at the drain.
#include <gtest/gtest.h>

#include <thread>

#include "platform/post_queue.h"
#include "support/scene_fixture.h"

namespace {

TEST(PostQueueTest, PostedWorkRunsAtTheDrainInOrderAndWorkPostedWhileDrainingWaits) {
  engine::PostQueue queue;
  std::vector<int> ran;
  std::vector<std::thread::id> on;
  // The worker is joined before the drain, so the 100 jobs are queued in a known order and none is
  // still on its way.
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i)
      queue.Post([&, i] {
        ran.push_back(i);
        on.push_back(std::this_thread::get_id());
      });
  });
  worker.join();
  EXPECT_TRUE(ran.empty());
  // The outer job posts another while the queue drains; that one must stay pending, or a job that
  // reposts itself would keep the drain from ending.
  queue.Post([&] { queue.Post([&] { ran.push_back(-1); }); });
  queue.Drain();
  ASSERT_EQ(ran.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(ran[static_cast<size_t>(i)], i);
  for (auto id : on) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_EQ(queue.pending(), 1u);
  queue.Drain();
  EXPECT_EQ(ran.back(), -1);
}

class PostQueueFrameTest : public testing_support::SceneFixture {};

TEST_F(PostQueueFrameTest, TheEngineDrainsBeforeTheFramesUpdates) {
  int ran = 0;
  // Starting from -1 tells a job that did not run apart from one that ran in the first step, where
  // the count is 1.
  long frame = -1;
  std::thread([&] { engine().posts().Post([&] {
    ++ran;
    frame = engine().clock().frameCount();
  }); }).join();
  Step(1);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(frame, 1);
}

}  // namespace
