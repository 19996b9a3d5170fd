// The journal of a run: what is written, what can be read back after a crash, its permissions.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "journal/run_export.h"
#include "journal/run_journal.h"
#include "journal/run_reader.h"
#include "support/gbk.h"

namespace netdisk {
namespace {

using testing::gbk;

std::string freshFolder(const std::string& name) {
  const std::string folder = ::testing::TempDir() + "/journal-" + name + "/state/runs";
  std::filesystem::remove_all(::testing::TempDir() + "/journal-" + name);
  return folder;
}

Listing threeRows() {
  Listing listing;
  listing.reset(gbk("报告"));
  for (const char* path : {"/a/报告1.txt", "/a/报告2.txt", "/a/x,\"y\".txt"}) {
    ListedFile row;
    row.path = gbk(path);
    row.name = row.path.substr(row.path.rfind('/') + 1);
    row.newName = row.name + "_new";
    listing.append(row);
  }
  listing.row(2).check = Check::NotMatching;
  return listing;
}

RunHeader replaceHeader() {
  RunHeader header;
  header.account = gbk("张三");
  header.kind = "replace";
  header.rename.search = gbk("报告");
  header.rename.replacement = gbk("总结");
  header.rename.perTask = 7;
  header.keyword = gbk("报告");
  return header;
}

TEST(Journal, WhatIsWrittenIsWhatIsReadBack) {
  const std::string folder = freshFolder("roundtrip");
  Listing listing = threeRows();
  auto journal = RunJournal::begin(folder, replaceHeader(), listing);
  ASSERT_TRUE(journal);
  journal->sending({0, 1});
  listing.row(0).status = RowStatus::Success;
  journal->decided(0, listing.row(0));
  listing.row(1).status = RowStatus::Failed;
  listing.row(1).errorNumber = -8;
  listing.row(1).note = RowNote::Refused;
  journal->decided(1, listing.row(1));
  journal->end("finished");
  EXPECT_FALSE(journal->failed());

  const std::optional<RecordedRun> run = readRun(journal->file());
  ASSERT_TRUE(run);
  EXPECT_EQ(run->header.id, journal->id());
  EXPECT_EQ(run->header.account, gbk("张三"));
  EXPECT_EQ(run->header.kind, "replace");
  EXPECT_EQ(run->header.rename.replacement, gbk("总结"));
  EXPECT_EQ(run->header.rename.perTask, 7);
  EXPECT_EQ(run->header.started.size(), 20u);  // 2026-12-12T22:25:00Z
  ASSERT_EQ(run->rows.size(), 3u);
  EXPECT_EQ(run->rows[0].path, gbk("/a/报告1.txt"));
  EXPECT_EQ(run->rows[0].newName, gbk("报告1.txt_new"));
  EXPECT_EQ(run->rows[0].status, RowStatus::Success);
  EXPECT_EQ(run->rows[1].errorNumber, -8);
  EXPECT_EQ(run->rows[2].check, Check::NotMatching);
  EXPECT_TRUE(run->ended());
  EXPECT_EQ(run->count(RowStatus::Success), 1u);
  EXPECT_EQ(run->count(RowStatus::Failed), 1u);
  EXPECT_EQ(run->count(RowStatus::Skipped), 1u);
}

TEST(Journal, OnlyItsOwnerCanReadIt) {
  const std::string folder = freshFolder("modes");
  auto journal = RunJournal::begin(folder, replaceHeader(), threeRows());
  ASSERT_TRUE(journal);
  struct stat info {};
  ASSERT_EQ(::stat(journal->file().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(folder.substr(0, folder.rfind('/')).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(Journal, ARunCutOffAtAnyByteIsReadAsFarAsItGot) {
  const std::string folder = freshFolder("cut");
  Listing listing = threeRows();
  auto journal = RunJournal::begin(folder, replaceHeader(), listing);
  journal->sending({0});
  listing.row(0).status = RowStatus::Success;
  journal->decided(0, listing.row(0));
  journal->sending({1});
  std::ifstream in(journal->file(), std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string cut = folder + "/cut.jsonl";
  // Every length the file had while it was written: the row states never go backwards.
  for (size_t length = whole.find('\n') + 1; length <= whole.size(); ++length) {
    std::ofstream(cut, std::ios::binary | std::ios::trunc) << whole.substr(0, length);
    const std::optional<RecordedRun> run = readRun(cut);
    ASSERT_TRUE(run) << length;
    EXPECT_FALSE(run->ended());
    if (run->rows.size() == 3) {
      EXPECT_TRUE(run->rows[0].notSent() || run->rows[0].sent);
      if (run->rows[0].status) {
        EXPECT_EQ(*run->rows[0].status, RowStatus::Success);
      }
    }
  }
  const std::optional<RecordedRun> last = readRun(cut);
  EXPECT_EQ(last->rows[0].status, RowStatus::Success);
  EXPECT_TRUE(last->rows[1].outcomeUnknown());  // sent, no outcome
  EXPECT_FALSE(last->rows[2].notSent());        // not planned: never sent
  // A resumed run starts on a line of its own even after a cut-off line.
  std::ofstream(cut, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() - 3);
  auto resumed = RunJournal::resume(*readRun(cut), {1});
  listing.row(1).status = RowStatus::Success;
  resumed->decided(0, listing.row(1));
  resumed->end("finished");
  const std::optional<RecordedRun> after = readRun(cut);
  EXPECT_EQ(after->rows[1].status, RowStatus::Success);
  EXPECT_TRUE(after->ended());
}

TEST(Journal, RunsAreListedNewestFirstAndOnlyJournalFilesCount) {
  const std::string folder = freshFolder("list");
  auto first = RunJournal::begin(folder, replaceHeader(), threeRows());
  auto second = RunJournal::begin(folder, replaceHeader(), threeRows());
  std::ofstream(folder + "/notes.txt") << "{\"type\":\"run\"}\n";
  std::ofstream(folder + "/empty.jsonl") << "";
  const std::vector<RecordedRun> runs = listRuns(folder);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].header.id, second->id());
  EXPECT_EQ(runs[1].header.id, first->id());
  EXPECT_TRUE(listRuns(folder + "/none").empty());
}

TEST(Journal, ExportIsCsvWithAByteOrderMark) {
  const std::string folder = freshFolder("export");
  Listing listing = threeRows();
  auto journal = RunJournal::begin(folder, replaceHeader(), listing);
  journal->sending({0, 1});
  listing.row(0).status = RowStatus::Success;
  journal->decided(0, listing.row(0));
  listing.row(1).status = RowStatus::Failed;
  listing.row(1).errorNumber = -8;
  journal->decided(1, listing.row(1));
  const std::string csv = exportCsv(*readRun(journal->file()));
  EXPECT_EQ(csv,
            "\xEF\xBB\xBFname,new name,path,status,errno,reason\r\n"
            "报告1.txt,报告1.txt_new,/a/报告1.txt,success,,\r\n"
            "报告2.txt,报告2.txt_new,/a/报告2.txt,failed,-8,同名文件已存在\r\n"
            "\"x,\"\"y\"\".txt\",\"x,\"\"y\"\".txt_new\",\"/a/"
            "x,\"\"y\"\".txt\",skipped,,名称不含查找内容\r\n");
}

}  // namespace
}  // namespace netdisk
