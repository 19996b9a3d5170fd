/*
 * Builds the lists of path strings an account is seeded with: a fixed demo set, numbered generated
 * files, a four-wide folder tree, and paths read from a JSON file. Each function returns a fresh
 * vector and keeps no state, so equal arguments give equal lists. A path that ends in '/' stands
 * for a folder and the rest are files.
 */
#include "demo_data.h"

#include <algorithm>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace netdisk::sim {
namespace {

// Fills a 256-byte buffer, so a longer result is cut short. A pattern with one conversion ignores
// b, which is why callers that need three or four numbers join two calls.
std::string format(const char* pattern, int a, int b = 0) {
  char buf[256];
  std::snprintf(buf, sizeof(buf), pattern, a, b);
  return buf;
}

}  // namespace

std::vector<std::string> demoPaths() {
  std::vector<std::string> p;
  // The newest files first: a mix of the names a real account holds.
  for (int i = 1; i <= 40; ++i) p.push_back(format("/我的资源/示例剧集/第%02d集 示例.mp4", i));
  // Adjacent literals below join into one entry, so the long Chinese name counts once. The list
  // holds 43 entries, and the last one is a folder ("/空文件夹/").
  const char* singles[] = {
      "/课程资料/课程资料 第1讲.pdf",
      "/课程资料/课程资料 第2讲.pdf",
      "/课程资料/Course Notes v1.2.final.docx",
      "/课程资料/课后作业/作业1 答案.docx",
      "/课程资料/课后作业/作业2 答案.docx",
      "/学习/课程资料/高等数学 上册.pdf",
      "/学习/课程资料/高等数学 下册.pdf",
      "/学习/课程资料/线性代数.PDF",
      "/学习/课程-期末复习-资料.docx",
      "/学习/Русский КУРС.pdf",
      "/学习/英语/New Concept English 第二册.mp3",
      "/学习/英语/new concept english 第三册.mp3",
      "/工作/2023/课程资料/培训课程资料汇总.xlsx",
      "/工作/2023/年度总结报告.docx",
      "/工作/2023/年度总结报告.v2.最终版.docx",
      "/工作/2024/项目计划 Q1.pptx",
      "/工作/2024/项目计划 Q2.pptx",
      "/工作/2024/会议纪要 2024-03-15.txt",
      "/工作/README.md",
      "/文档/ReadMe.TXT",
      "/文档/readme.txt",
      "/文档/a.b.c.d.txt",
      "/文档/archive.tar.gz",
      "/文档/backup.2024.01.01.tar.gz",
      "/文档/Tom's notes.txt",
      "/文档/100% 完成.txt",
      "/文档/C++ 入门 & 进阶.pdf",
      "/文档/a+b=c.txt",
      "/文档/(副本) 报告.docx",
      "/文档/#1 排名.xlsx",
      "/文档/[重要] 合同.pdf",
      "/文档/旅行📷照片.jpg",
      "/文档/"
      "这是一个非常非常长的文件名用于测试界面显示与截断效果的示例文件名称_"
      "包含中文和English混合内容_"
      "版本号2024.12.31_最终确认版本.pdf",
      "/文档/A Very Long English File Name That Keeps Going To Test How Lists Show Wide "
      "Entries 2024.docx",
      "/文档/  两个空格 在中间  的名字.txt",
      "/文档/MixedCase 混合 Name.TxT",
      "/视频/电影/示例电影 (2019) 1080p.mkv",
      "/视频/电影/示例电影 (2019) 720p.mkv",
      "/视频/综艺/综艺 第01期.mp4",
      "/视频/综艺/综艺 第02期.mp4",
      "/软件/setup_v1.0.3.exe",
      "/软件/手机助手.apk",
      "/空文件夹/",
  };
  for (const char* s : singles) p.emplace_back(s);
  for (int w = 1; w <= 52; ++w) p.push_back(format("/文档/周报/周报 2024年第%02d周.docx", w));
  for (int s = 1; s <= 30; ++s) {
    // Singer numbers cycle 2, 3, 4, 5, 1: song 5 gives 5 % 5 + 1 = 歌手1.
    p.push_back(format("/音乐/歌曲 %02d - 歌手%d.mp3", s, s % 5 + 1));
  }
  for (int m = 1; m <= 12; ++m) {
    for (int d = 1; d <= 10; ++d) {
      // Twelve months of ten photos each: m = 3, d = 12 gives "IMG_20230312_0444.JPG" (12 * 37 =
      // 444). The demo total is 40 + 43 + 52 + 30 + 120 = 285 paths.
      p.push_back(format("/照片/2023/%02d月/IMG_2023%02d", m, m) +
                  format("%02d_%04d.JPG", d, d * 37));
    }
  }
  return p;
}

std::vector<std::string> generatedPaths(int count) {
  std::vector<std::string> p;
  p.reserve(static_cast<size_t>(count));
  for (int i = 1; i <= count; ++i) {
    // The folder number is (i - 1) / 1000 + 1, so file 1000 lands in folder_001 and file 1001 in
    // folder_002. A count of 0 gives an empty list.
    p.push_back(format("/批量/folder_%03d/", (i - 1) / 1000 + 1) + format("file_%06d 文档.txt", i));
  }
  return p;
}

std::vector<std::string> treePaths(int files, int folders) {
  // Fewer than one folder is raised to one, so folderPaths[0] and the modulo below never meet an
  // empty list or a zero divisor.
  folders = std::max(folders, 1);
  std::vector<std::string> folderPaths(static_cast<size_t>(folders));
  folderPaths[0] = "/树/d_00000";
  // Each folder extends an earlier folder's path, so parents are always built first. With 6
  // folders, 1 to 4 sit under d_00000 and 5 sits under d_00001 ((5 - 1) / 4 = 1), giving
  // "/树/d_00000/d_00001/d_00005".
  for (int i = 1; i < folders; ++i)
    folderPaths[static_cast<size_t>(i)] =
        folderPaths[static_cast<size_t>((i - 1) / 4)] + format("/d_%05d", i);
  std::vector<std::string> p;
  p.reserve(static_cast<size_t>(files + folders));
  // Folders come first, each with a trailing slash, and the files follow.
  for (const std::string& folder : folderPaths) p.push_back(folder + "/");
  for (int j = 1; j <= files; ++j)
    p.push_back(folderPaths[static_cast<size_t>((j - 1) % folders)] + format("/f_%06d.txt", j));
  return p;
}

std::vector<std::string> readDataFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open data file " + fileName);
  std::stringstream text;
  text << in.rdbuf();
  // Parsing without exceptions yields a discarded value on bad JSON, an empty file included, and
  // the next check turns that into the runtime_error. An empty array is accepted and gives no
  // paths.
  nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_array()) {
    throw std::runtime_error("data file " + fileName + " is not a JSON list of paths");
  }
  std::vector<std::string> paths;
  for (const auto& item : doc) {
    // One non-string entry rejects the whole file. Strings are taken as they are, with no check
    // for a leading slash.
    if (!item.is_string())
      throw std::runtime_error("data file " + fileName + " holds a non-text entry");
    paths.push_back(item.get<std::string>());
  }
  return paths;
}

}  // namespace netdisk::sim
