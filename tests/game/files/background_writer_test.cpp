// The writer beside the game: the caller never waits for a write, and writes keep their order.
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <vector>

#include "game/files/background_writer.h"

namespace {

TEST(BackgroundWriter, PostingNeverWaitsAndTheJobsRunInTheirOrder) {
  std::promise<void> gate;
  std::shared_future<void> open = gate.get_future().share();
  std::mutex mu;
  std::vector<int> done;
  {
    game::BackgroundWriter w;
    // The first job holds until the gate opens, after every post: a post that waited for the
    // job before it would never return.
    w.post([&, open] {
      open.wait();
      std::lock_guard lock(mu);
      done.push_back(1);
    });
    for (int i = 2; i <= 20; ++i)
      w.post([&, i] {
        std::lock_guard lock(mu);
        done.push_back(i);
      });
    gate.set_value();
    w.wait();
    {
      std::lock_guard lock(mu);
      ASSERT_EQ(done.size(), 20u);
      for (int i = 0; i < 20; ++i) EXPECT_EQ(done[static_cast<std::size_t>(i)], i + 1);
    }
    // What is posted after a wait is finished by the writer's end.
    w.post([&] {
      std::lock_guard lock(mu);
      done.push_back(21);
    });
  }
  EXPECT_EQ(done.size(), 21u);
  EXPECT_EQ(done.back(), 21);
}

}  // namespace
