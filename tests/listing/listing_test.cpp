/*
 * Checks the Listing of ListedFile rows: each path is kept once and found by its row number, and
 * each row is marked with a PathProblem when it is appended. Rows are built by the `file` helper,
 * which passes the path through `gbk` and takes the name from it. The file also checks that every
 * enum value's word reads back as that value, and that the text `reasonOf` gives a row follows its
 * status, note, check and carried flag.
 */
#include "listing/listing.h"

#include <gtest/gtest.h>

#include "listing/row_texts.h"
#include "listing/words.h"
#include "support/gbk.h"

namespace netdisk {
namespace {

using testing::gbk;

// The name is what follows the last '/', so "/a/x.txt" gives "x.txt"; a path with no '/' makes
// rfind return npos, and npos + 1 wraps to 0, so the whole path becomes the name.
ListedFile file(const char* path, bool folder = false, std::uint64_t fsId = 0) {
  ListedFile row;
  row.path = gbk(path);
  row.name = row.path.substr(row.path.rfind('/') + 1);
  row.isDir = folder;
  row.fsId = fsId;
  return row;
}

TEST(Listing, KeepsEachPathOnceAndFindsIt) {
  Listing listing("k");
  EXPECT_TRUE(listing.append(file("/a/x.txt")));
  EXPECT_TRUE(listing.append(file("/a/y.txt")));
  // A repeated path is refused and adds no row, so the size stays at two.
  EXPECT_FALSE(listing.append(file("/a/x.txt")));
  EXPECT_EQ(listing.size(), 2u);
  // find answers with the row's index in the order rows were appended, here the second row.
  EXPECT_EQ(listing.find("/a/y.txt"), 1u);
  EXPECT_EQ(listing.find("/a/z.txt"), Listing::npos);
  EXPECT_EQ(listing.keyword(), "k");
}

// The index grows many times over while rows come in; every path stays found at its row, and a
// copy of the listing finds the same.
TEST(Listing, FindsEveryRowOfALargeListingAfterGrowing) {
  Listing listing;
  // Each path is unique because i is part of the name; i % 7 only spreads the rows over seven
  // folders.
  for (int i = 0; i < 50000; ++i)
    ASSERT_TRUE(
        listing.append(file(("/d" + std::to_string(i % 7) + "/f" + std::to_string(i)).c_str())));
  // "/d3/f10" is row 10 (10 % 7 is 3), so appending it again after all the growth is refused.
  EXPECT_FALSE(listing.append(file("/d3/f10")));
  const Listing copy = listing;
  // Rows went in in order, so the sampled row i must be found at index i, and here it is looked up
  // in the copy.
  for (int i = 0; i < 50000; i += 997) {
    const std::string path = "/d" + std::to_string(i % 7) + "/f" + std::to_string(i);
    EXPECT_EQ(copy.find(path), static_cast<std::size_t>(i));
    // An extra "x" on the end, as in "/d0/f0x", names no appended row.
    EXPECT_EQ(listing.find(path + "x"), Listing::npos);
  }
  // An empty, default-made listing finds nothing rather than failing.
  EXPECT_EQ(Listing().find("/a"), Listing::npos);
}

TEST(Listing, APathThatCouldNameAnotherFileIsMarkedWhenListed) {
  struct Case {
    const char* name;
    const char* path;
    bool exact;
    PathProblem problem;
  } cases[] = {
      {"x.txt", "/a/x.txt", true, PathProblem::None},
      {"x.txt", "/x.txt", true, PathProblem::None},
      {"x.txt", "/a/x.txt", false, PathProblem::LostCharacter},
      {"x?.txt", "/a/x?.txt", true, PathProblem::LostCharacter},
      {"y.txt", "/a/x.txt", true, PathProblem::NotItsName},
      {"x.txt", "a/x.txt", true, PathProblem::NotCanonical},
      {"x.txt", "/a/../x.txt", true, PathProblem::NotCanonical},
      {"x.txt", "/a/./x.txt", true, PathProblem::NotCanonical},
      {"x.txt", "/a//x.txt", true, PathProblem::NotCanonical},
      {"", "/a/", true, PathProblem::NotCanonical},
      {"..", "/a/..", true, PathProblem::NotCanonical},
      {"...", "/a/...", true, PathProblem::None},  // a name of three dots is a name
  };
  // Each case gets a fresh listing, and its row is filled by hand, without `gbk`, so the name and
  // the path may disagree.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Listing listing;
    ListedFile row;
    row.name = c.name;
    row.path = c.path;
    // The second argument is the case's `exact` flag; with false, a name and path that otherwise
    // agree are still marked LostCharacter.
    listing.append(row, c.exact);
    EXPECT_EQ(listing.row(0).problem, c.problem);
    // Such a row is never sent, and says why.
    if (c.problem != PathProblem::None) {
      // Every problem other than None has a reason text that is not empty.
      EXPECT_FALSE(pathProblemReason(c.problem).empty());
    }
  }
}

// Rows 0 and 2 share fs_id 7, so both are marked SharedId. Rows 3 and 4 share 0, and are not
// marked, because 0 is not compared.
TEST(Listing, OneFileListedAtTwoPathsMarksBoth) {
  Listing listing;
  listing.append(file("/a/x.txt", false, 7));
  listing.append(file("/a/y.txt", false, 8));
  listing.append(file("/b/x.txt", false, 7));
  listing.append(file("/b/z.txt", false, 0));  // no fs_id: nothing to compare
  listing.append(file("/b/w.txt", false, 0));
  EXPECT_EQ(listing.row(0).problem, PathProblem::SharedId);
  EXPECT_EQ(listing.row(1).problem, PathProblem::None);
  EXPECT_EQ(listing.row(2).problem, PathProblem::SharedId);
  EXPECT_EQ(listing.row(3).problem, PathProblem::None);
  EXPECT_EQ(listing.row(4).problem, PathProblem::None);
}

// Every value up to `last` has a word of its own that reads back as it.
template <typename Enum>
void eachWordReadsBack(Enum last) {
  // Walks every value from 0 up to `last` as an int, so the enum's values must run on from 0 with
  // no gaps.
  for (int i = 0; i <= static_cast<int>(last); ++i)
    EXPECT_EQ(fromWord<Enum>(wordOf(static_cast<Enum>(i))), static_cast<Enum>(i)) << i;
}

TEST(Words, EachValueHasOneWordThatReadsBack) {
  eachWordReadsBack(RowNote::SeenNotDone);
  eachWordReadsBack(Check::Filtered);
  eachWordReadsBack(RunEnd::NotStarted);
  eachWordReadsBack(RunKind::Retry);
  eachWordReadsBack(RunState::Damaged);
  // Words are matched case by case, so "FAILED" and the empty word both give nullopt.
  EXPECT_EQ(fromWord<RowStatus>("failed"), RowStatus::Failed);
  EXPECT_EQ(fromWord<RowStatus>("FAILED"), std::nullopt);
  EXPECT_EQ(fromWord<Operation>(""), std::nullopt);
}

TEST(RowTexts, TheReasonFollowsHowTheRowEnded) {
  const auto reason = [](RowStatus status, std::optional<int> errorNumber, RowNote note,
                         Check check = Check::Ok, bool carried = false) {
    // The braces fill the row as an aggregate: the check, two fields left default, the carried
    // flag, then the status, error number and note. The GBK reason is turned into UTF-8 so that it
    // can be compared with the literals.
    return codepage::gbkToUtf8(reasonOf({check, {}, {}, carried, {status, errorNumber, note}}));
  };
  EXPECT_EQ(reason(RowStatus::Success, {}, RowNote::None), "");
  EXPECT_EQ(reason(RowStatus::Success, {}, RowNote::Confirmed), "已核对网盘确认完成");
  EXPECT_EQ(reason(RowStatus::Failed, -8, RowNote::Refused), "同名文件已存在");
  EXPECT_EQ(reason(RowStatus::Failed, 31034, RowNote::Refused), "操作过于频繁");
  // An error number with no text of its own, such as 77, is shown inside the general refusal text.
  EXPECT_EQ(reason(RowStatus::Failed, 77, RowNote::Refused), "服务拒绝（错误 77）");
  EXPECT_EQ(reason(RowStatus::Failed, {}, RowNote::NotDone), "任务已结束，核对网盘后确认未完成");
  EXPECT_EQ(reason(RowStatus::Skipped, {}, RowNote::None, Check::Excluded), "排除");
  EXPECT_EQ(reason(RowStatus::Skipped, -6, RowNote::LoginExpired), "登录已失效，未发送");
  EXPECT_EQ(reason(RowStatus::Unknown, {}, RowNote::NoAnswer),
            "未收到结果，尚未确认是否完成（重试或继续时会先核对）");
  EXPECT_EQ(reason(RowStatus::Unknown, {}, RowNote::SeenNotDone),
            "未收到结果，核对网盘时尚未完成（重试或继续时会先核对）");
  // With carried set, a WithFolder note gives the folder's own texts, for a success or for a
  // failure with an error number.
  EXPECT_EQ(reason(RowStatus::Success, {}, RowNote::WithFolder, Check::Ok, true), "随文件夹删除");
  EXPECT_EQ(reason(RowStatus::Failed, -9, RowNote::WithFolder, Check::Ok, true),
            "文件夹：文件不存在");
  // Groups of three digits are joined by spaces, counted from the right; 999 needs no separator.
  EXPECT_EQ(groupedNumber(1234567), "1 234 567");
  EXPECT_EQ(groupedNumber(999), "999");
}

TEST(RowTexts, AReasonNeverSpeaksOfAnotherStatus) {
  // Whatever note a row carries (a record may hold any), a failed row never reads as unknown,
  // an unknown row never as failed, a success never as not done.
  const std::string unknownWords = "未收到结果";
  const std::string notDoneWords = "确认未完成";
  // Every status is crossed with every note, each with no error number and Check::Ok.
  for (int s = 0; s <= static_cast<int>(RowStatus::Skipped); ++s) {
    for (int n = 0; n <= static_cast<int>(RowNote::SeenNotDone); ++n) {
      const auto status = static_cast<RowStatus>(s);
      const std::string text =
          codepage::gbkToUtf8(reasonOf({Check::Ok, {}, {}, false, {status, {}, RowNote(n)}}));
      SCOPED_TRACE(std::string(wordOf(status)) + " " + std::string(wordOf(RowNote(n))));
      if (status == RowStatus::Unknown) {
        EXPECT_NE(text.find(unknownWords), std::string::npos);
      } else {
        EXPECT_EQ(text.find(unknownWords), std::string::npos);
      }
      if (status != RowStatus::Failed) {
        EXPECT_EQ(text.find(notDoneWords), std::string::npos);
      }
    }
  }
}

}  // namespace
}  // namespace netdisk
