// The resource manager's tables: callbacks inside the call when the answer is known and in a
// later frame otherwise, one shared record per key, requesters of a key in flight, failures
// remembered until removed, the cap on loads in progress, and groups.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/texture.h"
#include "tests/resources/res_manager_test_fixture.h"

namespace sprout {
namespace {

using test::ResManagerTest;

class ResManagerRecordsTest : public ResManagerTest {};

// Catches a first load answered inside the call (before any file work could be spread over
// frames), or a known answer (loaded or failed) deferred to a later frame.
TEST_F(ResManagerRecordsTest, KnownAnswersAreSynchronousOthersComeLater) {
  write(assets_dir_, "a.txt", "A");
  auto first = load(asset("a.txt", AssetType::Text));
  EXPECT_FALSE(first->answered());
  run_until([&] { return first->answered(); }, 10);
  ASSERT_TRUE(first->loaded);

  auto again = load(asset("a.txt", AssetType::Text));
  EXPECT_EQ(again->calls, 1);
  EXPECT_EQ(again->loaded, first->loaded);

  auto missing = load_now(asset("none.txt", AssetType::Text));
  ASSERT_TRUE(missing->failed);
  auto asked = asset("none.txt", AssetType::Text);
  auto known_failure = load(asked);
  EXPECT_EQ(known_failure->calls, 1);
  EXPECT_EQ(known_failure->failed, asked);  // the failure answers the record given
}

// Catches a failure that is searched for again (the disk touched) before it is removed, and
// removal operations that leave it in place.
TEST_F(ResManagerRecordsTest, FailuresAreRememberedUntilRemoved) {
  ASSERT_TRUE(load_now(asset("late.txt", AssetType::Text))->failed);
  write(assets_dir_, "late.txt", "here now");
  log_->clear();
  EXPECT_TRUE(load(asset("late.txt", AssetType::Text))->failed);
  EXPECT_FALSE(log_->contains("Load Start"));

  manager->RemoveFailedAsset("late.txt", AssetPath::StreamingAssets);
  auto retried = load_now(asset("late.txt", AssetType::Text));
  ASSERT_TRUE(retried->loaded);
  EXPECT_FALSE(manager->IsFailed("late.txt"));

  ASSERT_TRUE(load_now(asset("x1.txt", AssetType::Text))->failed);
  ASSERT_TRUE(load_now(asset("x2.txt", AssetType::Text, AssetPath::PersistentData))->failed);
  manager->ClearFailedAssets();
  EXPECT_FALSE(manager->IsFailed("x1.txt"));
  EXPECT_FALSE(manager->IsFailed("x2.txt", AssetPath::PersistentData));

  ASSERT_TRUE(load_now(asset("x3.txt", AssetType::Text))->failed);
  manager->RemoveAssetDontDispose("x3.txt");
  EXPECT_FALSE(manager->IsFailed("x3.txt"));
}

// Catches a second requester of a key in flight that loads the file again, or that receives
// its own record instead of the shared one.
TEST_F(ResManagerRecordsTest, RequestersOfAKeyInFlightShareTheFirstRecord) {
  write(assets_dir_, "shared.txt", "S");
  auto a = asset("shared.txt", AssetType::Text);
  auto b = asset("shared.txt", AssetType::Text);
  auto first = load(a);
  ASSERT_TRUE(manager->IsLoading("shared.txt"));
  auto second = load(b);
  run_until([&] { return first->answered() && second->answered(); }, 30);
  EXPECT_EQ(first->loaded, a);
  EXPECT_EQ(second->loaded, a);
  EXPECT_EQ(log_->count("Load Start :StreamingAssets->shared.txt"), 1u);
  EXPECT_EQ(manager->GetAsset("shared.txt"), a);

  // A key in flight that fails fails its waiters too, with their own records.
  auto c = asset("nothing.txt", AssetType::Text);
  auto d = asset("nothing.txt", AssetType::Text);
  auto third = load(c);
  auto fourth = load(d);
  run_until([&] { return third->answered() && fourth->answered(); }, 30);
  EXPECT_EQ(third->failed, c);
  EXPECT_EQ(fourth->failed, d);
}

// Catches a textureReadonly mismatch that goes unreported, or that replaces or changes the
// loaded record.
TEST_F(ResManagerRecordsTest, ReadonlyMismatchIsLoggedAndTheLoadedRecordKept) {
  write(assets_dir_, "p.png", png(2, 2, {1, 2, 3, 255}));
  auto first = load_now(asset("p.png", AssetType::Texture2D));
  auto readable = asset("p.png", AssetType::Texture2D);
  readable->textureReadonly = false;
  auto again = load(readable);
  EXPECT_EQ(again->loaded, first->loaded);
  EXPECT_TRUE(first->loaded->textureReadonly);
  EXPECT_FALSE(first->loaded->texture->readable());
  EXPECT_TRUE(log_->contains("已加载:p.png,但textureReadonly不一致!"));
}

// Catches more loads in progress than maxLoadingCount, a cap not clamped at start, and the
// count not returning to zero.
TEST_F(ResManagerRecordsTest, LoadsInProgressStayWithinTheCap) {
  manager->maxLoadingCount = 0;
  run_frames(1);
  EXPECT_EQ(manager->maxLoadingCount, 1);
  std::vector<std::shared_ptr<test::LoadOutcome>> outs;
  for (int i = 0; i < 4; ++i) {
    std::string name = "f" + std::to_string(i) + ".txt";
    write(assets_dir_, name, name);
    outs.push_back(load(asset(name, AssetType::Text)));
  }
  int most = manager->CurrentCount();
  run_until([&] {
    most = std::max(most, manager->CurrentCount());
    for (auto& o : outs) {
      if (!o->answered()) return false;
    }
    return true;
  }, 60);
  EXPECT_EQ(most, 1);
  EXPECT_EQ(manager->CurrentCount(), 0);
  // One at a time: each answer lands in a later frame than the one before.
  for (size_t i = 1; i < outs.size(); ++i) EXPECT_GT(outs[i]->frame, outs[i - 1]->frame);

  restart_engine();
  ResManager::Instance()->maxLoadingCount = 50;
  run_frames(1);
  EXPECT_EQ(ResManager::Instance()->maxLoadingCount, 20);
}

// The group of the tests below: records, and what its callbacks saw.
struct GroupRun {
  std::vector<ResManager::AssetRef> done;
  std::vector<float> progress;
  int finished = 0;
};

// Catches group slots filled in request order instead of answer order, a failed record that
// is overwritten or dropped, wrong progress fractions, and an answer before every load ended.
TEST_F(ResManagerRecordsTest, GroupFillsSlotsInAnswerOrder) {
  write(assets_dir_, "later.txt", "later");
  write(assets_dir_, "known.txt", "known");
  auto known = load_now(asset("known.txt", AssetType::Text))->loaded;
  auto later = asset("later.txt", AssetType::Text);
  auto absent = asset("absent.txt", AssetType::Text);
  GroupRun run;
  manager->LoadGroup(
      {later, asset("known.txt", AssetType::Text), absent},
      [&](const std::vector<ResManager::AssetRef>& g) {
        run.done = g;
        ++run.finished;
      },
      [&](const std::vector<ResManager::AssetRef>&, float f) { run.progress.push_back(f); });
  // The known record answered inside the call and took slot 0.
  ASSERT_EQ(run.progress.size(), 1u);
  run_until([&] { return run.finished > 0; }, 30);
  run_frames(3);
  EXPECT_EQ(run.finished, 1);
  ASSERT_EQ(run.done.size(), 3u);
  EXPECT_EQ(run.done[0], known);
  EXPECT_EQ(run.done[1], later);
  EXPECT_EQ(run.done[2], absent);
  ASSERT_EQ(run.progress.size(), 3u);
  EXPECT_NEAR(run.progress[0], 1.0f / 3, 1e-6);
  EXPECT_NEAR(run.progress[1], 2.0f / 3, 1e-6);
  EXPECT_FLOAT_EQ(run.progress[2], 1.0f);
}

// Catches an empty group that answers (it never does) and a group without a progress
// callback that fails to answer.
TEST_F(ResManagerRecordsTest, EmptyGroupNeverAnswers) {
  GroupRun run;
  manager->LoadGroup({}, [&](const std::vector<ResManager::AssetRef>&) { ++run.finished; });
  run_frames(5);
  EXPECT_EQ(run.finished, 0);
  write(assets_dir_, "one.txt", "1");
  manager->LoadGroup({asset("one.txt", AssetType::Text)}, [&](const std::vector<ResManager::AssetRef>& g) {
    run.done = g;
    ++run.finished;
  });
  run_until([&] { return run.finished > 0; }, 30);
  ASSERT_EQ(run.done.size(), 1u);
  EXPECT_EQ(run.done[0]->text.value_or(""), "1");
}

}  // namespace
}  // namespace sprout
