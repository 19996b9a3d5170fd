#include "listing/listing.h"

#include <gtest/gtest.h>

#include "listing/row_texts.h"
#include "support/gbk.h"

namespace netdisk {
namespace {

using testing::gbk;

ListedFile file(const char* path, bool folder = false) {
  ListedFile row;
  row.path = gbk(path);
  row.name = row.path.substr(row.path.rfind('/') + 1);
  row.isDir = folder;
  return row;
}

TEST(Listing, KeepsEachPathOnceAndFindsIt) {
  Listing listing;
  listing.reset("k");
  EXPECT_TRUE(listing.append(file("/a/x.txt")));
  EXPECT_TRUE(listing.append(file("/a/y.txt")));
  EXPECT_FALSE(listing.append(file("/a/x.txt")));
  EXPECT_EQ(listing.size(), 2u);
  EXPECT_EQ(listing.find("/a/y.txt"), 1u);
  EXPECT_EQ(listing.find("/a/z.txt"), Listing::npos);
  listing.reset("k2");
  EXPECT_TRUE(listing.empty());
  EXPECT_EQ(listing.keyword(), "k2");
  EXPECT_EQ(listing.find("/a/x.txt"), Listing::npos);
}

TEST(Listing, ARenamedFolderTakesTheRowsInsideItAlong) {
  Listing listing;
  listing.reset("");
  listing.append(file("/a/KW", true));
  listing.append(file("/a/KW/x.txt"));
  listing.append(file("/a/KW2/y.txt"));  // only a name that begins alike
  listing.renamed(0, gbk("新"));
  EXPECT_EQ(listing.row(0).path, gbk("/a/新"));
  EXPECT_EQ(listing.row(0).name, gbk("新"));
  EXPECT_EQ(listing.row(1).path, gbk("/a/新/x.txt"));
  EXPECT_EQ(listing.row(2).path, "/a/KW2/y.txt");
  EXPECT_EQ(listing.find(gbk("/a/新/x.txt")), 1u);
  EXPECT_EQ(listing.find("/a/KW/x.txt"), Listing::npos);
}

TEST(RowTexts, TheReasonFollowsHowTheRowEnded) {
  ListedFile row = file("/a/x.txt");
  EXPECT_EQ(reasonOf(row), "");
  row.status = RowStatus::Failed;
  row.errorNumber = -8;
  EXPECT_EQ(reasonOf(row), gbk("同名文件已存在"));
  row.errorNumber = 31034;
  EXPECT_EQ(reasonOf(row), gbk("操作过于频繁"));
  row.errorNumber = 77;
  EXPECT_EQ(reasonOf(row), gbk("服务拒绝（错误 77）"));
  row.status = RowStatus::Skipped;
  row.check = Check::Excluded;
  EXPECT_EQ(reasonOf(row), gbk("排除"));
  row.check = Check::Ok;
  row.note = RowNote::LoginExpired;
  row.errorNumber = -6;
  EXPECT_EQ(reasonOf(row), gbk("登录已失效，未发送"));
  row.status = RowStatus::Unknown;
  row.note = RowNote::NoAnswer;
  row.errorNumber.reset();
  EXPECT_EQ(reasonOf(row), gbk("未收到结果，无法确认是否完成"));
  EXPECT_EQ(groupedNumber(1234567), "1 234 567");
  EXPECT_EQ(groupedNumber(999), "999");
}

}  // namespace
}  // namespace netdisk
