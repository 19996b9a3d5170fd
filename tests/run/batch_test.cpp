// What the account holds after a batch, as the next preview reads it.
#include "run/batch.h"

#include <gtest/gtest.h>

#include "support/gbk.h"
#include "support/listed_paths.h"

namespace netdisk {
namespace {

using testing::gbk;

Batch batchOver(const std::vector<testing::ListedPath>& rows) {
  Batch batch;
  batch.listing = testing::listingOf(rows, "KW");
  return batch;
}

TEST(ListingAfter, ARenamedFolderTakesTheRowsInsideItAlong) {
  Batch batch = batchOver({{"/a/KW/KW x.txt", false}, {"/a/KW", true}, {"/a/KW2/y.txt", false}});
  batch.plan = planNames(batch.listing, {gbk("新 x.txt"), gbk("新"), gbk("y2.txt")});
  batch.run = plannedRun(batch.plan);
  batch.run.rows[0].status = RowStatus::Success;
  batch.run.rows[1].status = RowStatus::Success;
  batch.run.rows[2].status = RowStatus::Failed;  // stays where it was
  const Listing after = listingAfter(batch);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after.row(0).path, gbk("/a/新/新 x.txt"));
  EXPECT_EQ(after.row(0).name, gbk("新 x.txt"));
  EXPECT_EQ(after.row(1).path, gbk("/a/新"));
  EXPECT_EQ(after.row(2).path, "/a/KW2/y.txt");  // only a name that begins alike
  EXPECT_EQ(after.find(gbk("/a/新/新 x.txt")), 0u);
  EXPECT_EQ(after.find("/a/KW"), Listing::npos);
  EXPECT_EQ(after.keyword(), "KW");
}

TEST(ListingAfter, DeletedRowsLeaveAndTheSelectionStays) {
  Batch batch = batchOver({{"/a/KW 1", false}, {"/a/KW 2", false}, {"/a/KW 3", false}});
  batch.listing.select(2, false);
  batch.plan = planDelete(batch.listing, {});
  batch.run = plannedRun(batch.plan);
  batch.run.rows[0].status = RowStatus::Success;
  batch.run.rows[1].status = RowStatus::Unknown;  // not known to be gone: it stays listed
  const Listing after = listingAfter(batch);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after.row(0).path, "/a/KW 2");
  EXPECT_EQ(after.row(1).path, "/a/KW 3");
  EXPECT_FALSE(after.row(1).selected);
}

}  // namespace
}  // namespace netdisk
