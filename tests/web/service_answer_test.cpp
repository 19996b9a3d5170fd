#include "web/service_answer.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "text/codepage.h"

namespace netdisk {
namespace {

TEST(ServiceAnswer, ReadsEveryFieldByItsName) {
  const ServiceAnswer task = readServiceAnswer(
      R"({"errno":0,"request_id":5,"task_errno":-8,"status":"failed","progress":100,"total":3,)"
      R"("list":[{"from":"\/a\/x.txt","to":"\/a\/y.txt","error_code":-8},)"
      R"({"from":"\/a\/\u65c5.txt","to":"\/a\/z","error_code":-7}]})");
  ASSERT_TRUE(task.parsed);
  EXPECT_EQ(task.errorNumber, 0);
  EXPECT_EQ(task.taskErrno, -8);
  EXPECT_EQ(task.status, TaskStatus::Failed);
  ASSERT_EQ(task.failed.size(), 2u);
  EXPECT_EQ(task.failed[0].from, "/a/x.txt");
  EXPECT_EQ(task.failed[0].to, "/a/y.txt");
  EXPECT_EQ(task.failed[0].errorCode, -8);
  EXPECT_EQ(task.failed[1].from, codepage::utf8ToGbk("/a/旅.txt"));
  EXPECT_TRUE(task.files.empty());

  const ServiceAnswer submitted =
      readServiceAnswer(R"({"errno":0,"info":[],"request_id":1,"taskid":300000000000001})");
  EXPECT_EQ(submitted.taskId, 300000000000001u);
  EXPECT_EQ(readServiceAnswer(R"({"errno":0,"taskid":"42"})").taskId, 42u);
  EXPECT_EQ(readServiceAnswer(R"({"errno":-6,"request_id":1})").errorNumber, -6);
}

TEST(ServiceAnswer, AStatusWordInsideANameIsNoStatus) {
  // A failed task whose failed item is called "success.txt" has failed.
  const ServiceAnswer answer = readServiceAnswer(
      R"({"errno":0,"status":"failed","task_errno":-8,"list":[{"from":"\/success.txt",)"
      R"("to":"\/running pending","error_code":-8}]})");
  EXPECT_EQ(answer.status, TaskStatus::Failed);
  const ServiceAnswer running =
      readServiceAnswer(R"({"errno":0,"status":"running","note":"success failed"})");
  EXPECT_EQ(running.status, TaskStatus::Running);
}

TEST(ServiceAnswer, AnythingButAWholeObjectWithErrnoIsNotParsed) {
  for (const char* body :
       {"", "garbage", "{\"errno\":0", "[1,2]", "{\"status\":\"success\"}", "{\"errno\":\"x\"}",
        "{\"errno\":0}}", "<html>500</html>", "{\"errno\":\"\xff\",\"list\":[]}"}) {
    EXPECT_FALSE(readServiceAnswer(body).parsed) << body;
  }
}

TEST(ServiceAnswer, AnEntryThatCannotBeReadSpoilsOnlyItself) {
  // Bytes that are not UTF-8, a number out of range, a member of the wrong kind: each such
  // entry is counted and left out, the answer and its other entries are read.
  const ServiceAnswer answer = readServiceAnswer(
      "{\"errno\":0,\"has_more\":1,\"list\":[{\"path\":\"/a/\xff\",\"server_filename\":\"\xff\"},"
      "{\"path\":\"/a/b\",\"server_filename\":\"b\",\"fs_id\":7},"
      "{\"path\":\"/a/c\",\"server_filename\":\"c\",\"size\":1e999},"
      "{\"path\":\"/a/d\",\"server_filename\":4},5,"
      "{\"path\":\"/a/e\",\"server_filename\":\"e\",\"isdir\":1}]}");
  EXPECT_TRUE(answer.parsed);
  EXPECT_EQ(answer.hasMore, 1);
  ASSERT_EQ(answer.files.size(), 2u);
  EXPECT_EQ(answer.files[0].path, "/a/b");
  EXPECT_EQ(answer.files[0].fsId, 7u);
  EXPECT_EQ(answer.files[1].path, "/a/e");
  EXPECT_TRUE(answer.files[1].isDir);
  EXPECT_EQ(answer.malformed, 4u);
  // A whole answer that is cut off is still no answer.
  EXPECT_FALSE(readServiceAnswer("{\"errno\":0,\"list\":[{\"path\":\"/a/\xff\"},").parsed);
}

TEST(ServiceAnswer, SearchEntriesKeepIdFolderFlagAndExactness) {
  const ServiceAnswer answer = readServiceAnswer(
      R"({"errno":0,"has_more":1,"list":[{"fs_id":580000000000003,"isdir":1,"path":"\/d\/KW",)"
      R"("server_filename":"KW"},{"fs_id":7,"isdir":0,"path":"\/\ud83d\ude00.txt",)"
      R"("server_filename":"\ud83d\ude00.txt"},{"fs_id":8,"path":"\/a\u0000b",)"
      R"("server_filename":"a\u0000b"}]})");
  ASSERT_EQ(answer.files.size(), 3u);
  EXPECT_EQ(answer.hasMore, 1);
  EXPECT_EQ(answer.files[0].fsId, 580000000000003u);
  EXPECT_TRUE(answer.files[0].isDir);
  EXPECT_TRUE(answer.files[0].exact);
  EXPECT_FALSE(answer.files[1].isDir);
  EXPECT_FALSE(answer.files[1].exact);  // GBK has no emoji: the name could name another file
  EXPECT_EQ(answer.files[1].name, "?.txt");
  EXPECT_FALSE(answer.files[2].exact);  // a NUL has no place in a name
}

}  // namespace
}  // namespace netdisk

namespace netdisk {
namespace {

// What the service tells of a file besides its name, where it tells it.
TEST(ServiceAnswer, ListedFilesCarryTheirSizeTimesAndMd5) {
  const ServiceAnswer answer = readServiceAnswer(
      R"({"errno":0,"list":[)"
      R"({"server_filename":"a.mkv","path":"\/v\/a.mkv","fs_id":1,"isdir":0,"size":1048576,)"
      R"("server_mtime":1700000000,"server_ctime":1690000000,"local_mtime":1600000000,)"
      R"("local_ctime":1500000000,"md5":"0123456789abcdef0123456789abcdef"},)"
      R"({"server_filename":"v","path":"\/v","fs_id":2,"isdir":1,"size":0,"server_mtime":5},)"
      R"({"server_filename":"b","path":"\/b","fs_id":3,"size":"12","server_mtime":-1,)"
      R"("md5":7}]})");
  ASSERT_EQ(answer.files.size(), 3u);
  const FileMeta& file = answer.files[0].meta;
  EXPECT_EQ(file.size, 1048576);
  EXPECT_EQ(file.mtime, 1700000000);
  EXPECT_EQ(file.ctime, 1690000000);
  EXPECT_EQ(file.localMtime, 1600000000);
  EXPECT_EQ(file.localCtime, 1500000000);
  EXPECT_EQ(file.md5, "0123456789abcdef0123456789abcdef");
  // A folder has no md5; what is not given, or given as no whole number, is not known.
  EXPECT_EQ(answer.files[1].meta.size, 0);
  EXPECT_EQ(answer.files[1].meta.mtime, 5);
  EXPECT_EQ(answer.files[1].meta.ctime, FileMeta::kUnknown);
  EXPECT_TRUE(answer.files[1].meta.md5.empty());
  EXPECT_EQ(answer.files[2].meta.mtime, FileMeta::kUnknown);
  EXPECT_TRUE(answer.files[2].meta.md5.empty());
}

// A thread that reads answers and then ends leaves nothing behind that runs at its end (on
// Windows, a parser kept per thread was freed before its destructor ran).
TEST(ServiceAnswer, ThreadsThatEndAfterReadingEndCleanly) {
  for (int round = 0; round < 64; ++round) {
    ServiceAnswer answer;
    std::thread reader([&] {
      for (int i = 0; i < 20; ++i)
        answer = readServiceAnswer(R"({"errno":0,"list":[{"path":"/a","server_filename":"a"}]})");
    });
    reader.join();
    ASSERT_EQ(answer.files.size(), 1u) << round;
  }
}

}  // namespace
}  // namespace netdisk
