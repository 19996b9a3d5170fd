// What a batch asks before it sends: counts of files and folders, the first changes by name, a
// word on folders.
#include "batch/questions.h"

#include <gtest/gtest.h>

#include "support/gbk.h"
#include "support/listed_paths.h"

namespace netdisk {
namespace {

using testing::gbk;

// The keyword is "周报", and each (path, is-folder) pair becomes a row numbered from 1 in the order
// given.
Listing listingOf(const std::vector<std::pair<std::string, bool>>& paths) {
  std::vector<testing::ListedPath> rows;
  for (const auto& [path, folder] : paths)
    rows.push_back({path, folder, true, true, rows.size() + 1});
  return testing::listingOf(rows, "周报");
}

// There are five rows, one folder and four files; the message names only the first three changes
// and then "……", and because a folder is included it warns that the paths of the folder's contents
// change. A rename defaults to Yes.
TEST(Questions, ARenameNamesItsFirstChangesAndWarnsOfFolders) {
  const Listing listing = listingOf({{"/文档/周报", true},
                                     {"/文档/a 周报.txt", false},
                                     {"/文档/b 周报.txt", false},
                                     {"/文档/c 周报.txt", false},
                                     {"/文档/周报.txt", false}});
  const Plan plan = planRename(listing, replaceRequest(gbk("周报"), gbk("月报")));
  const Question asked = renameQuestion(listing, plan);
  EXPECT_EQ(codepage::gbkToUtf8(asked.message),
            "将重命名 5 个。\n4 个文件、1 个文件夹：\n  周报（文件夹） → 月报\n"
            "  a 周报.txt → a 月报.txt\n  b 周报.txt → b 月报.txt\n  ……\n"
            "注意：文件夹改名后，其中全部内容的路径随之改变。\n开始重命名吗？");
  EXPECT_EQ(asked.defaultAnswer, Answer::Yes);

  // With a single folder there is no "……", but the folder warning still appears.
  const Plan folderOnly =
      planRename(listingOf({{"/周报", true}}), replaceRequest(gbk("周报"), gbk("月报")));
  EXPECT_EQ(codepage::gbkToUtf8(renameQuestion(listingOf({{"/周报", true}}), folderOnly).message),
            "将重命名 1 个。\n1 个文件夹：\n  周报（文件夹） → 月报\n"
            "注意：文件夹改名后，其中全部内容的路径随之改变。\n开始重命名吗？");
}

// A listing whose search did not finish is flagged before anything else, in a rename's and a
// delete's question.
TEST(Questions, AListingTheSearchDidNotFinishIsFlagged) {
  Listing listing = listingOf({{"/文档/a 周报.txt", false}, {"/文档/b 周报.txt", false}});
  // Once the listing is marked incomplete, the flag must open both questions; rfind(flag, 0) == 0
  // checks that the message starts with it.
  listing.markIncomplete();
  const std::string flag = "列表不完整：只列出了 2 个，查找未列出的文件不会处理。\n";
  const Plan rename = planRename(listing, replaceRequest(gbk("周报"), gbk("月报")));
  EXPECT_EQ(codepage::gbkToUtf8(renameQuestion(listing, rename).message).rfind(flag, 0), 0u);
  const Plan remove = planDelete(listing, {});
  EXPECT_EQ(codepage::gbkToUtf8(deleteQuestion(listing, remove).message).rfind(flag, 0), 0u);
}

// A restore names full paths, marking folders, rather than old and new names.
TEST(Questions, ARestoreNamesWhatComesBack) {
  const Listing listing = listingOf({{"/a/x.txt", false}, {"/b", true}});
  const Question asked = restoreQuestion(listing, planRestore(listing));
  EXPECT_EQ(codepage::gbkToUtf8(asked.message),
            "将还原 2 个（从回收站还原到原来的位置）：\n  /a/x.txt\n  /b（文件夹）\n开始吗？");
}

}  // namespace
}  // namespace netdisk
