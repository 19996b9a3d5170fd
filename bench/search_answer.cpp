#include "search_answer.h"

#include <cstdint>
#include <cstdio>

#include "text/codepage.h"

namespace netdisk::bench {
namespace {

const char16_t* const kWords[] = {u"课程", u"示例", u"视频", u"文档", u"资料", u"学习笔记",
                                  u"照片", u"备份", u"电影", u"音乐", u"工作", u"项目报告"};
const char* const kExtensions[] = {".mp4", ".pdf", ".txt", ".jpg", ".zip", ".mkv"};

// A small deterministic generator, so that every run measures the same input.
struct Lcg {
  uint64_t state = 0x2545F4914F6CDD1DULL;
  unsigned next(unsigned bound) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // The high bits of the state are kept, then reduced to 0..bound-1; bound must not be zero.
    return static_cast<unsigned>(state >> 33) % bound;
  }
};

std::u16string ascii(const char* text) {
  return std::u16string(text, text + std::char_traits<char>::length(text));
}

// JSON text of `s` the way the service writes it: \uXXXX for non-ASCII, \/ for slashes.
std::string jsonEscaped(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    // The slash test comes before the ASCII branch, because '/' is below 0x80 and would otherwise
    // be written unescaped.
    if (c == u'/') {
      out += "\\/";
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      char buffer[8];
      // Each UTF-16 unit is escaped on its own, so a surrogate pair becomes two escapes; the
      // eight-byte buffer holds the six characters of one escape plus the terminator.
      std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
      out += buffer;
    }
  }
  return out;
}

std::u16string fileName(Lcg& rng, int index) {
  char number[16];
  // The episode number wraps at 100: index 7 gives "07", and index 123 gives "23".
  std::snprintf(number, sizeof number, "%02d", index % 100);
  return u"第" + ascii(number) + u"集 " + kWords[rng.next(12)] + kWords[rng.next(12)] +
         ascii(kExtensions[rng.next(6)]);
}

}  // namespace

SearchAnswer makeSearchAnswer(int files) {
  Lcg rng;
  SearchAnswer answer;
  answer.json = R"({"errno":0,"request_id":8234672361238712,"has_more":0,"list":[)";
  for (int i = 0; i < files; ++i) {
    const std::u16string name = fileName(rng, i);
    const std::u16string path =
        u"/" + std::u16string(kWords[rng.next(12)]) + u"/" + kWords[rng.next(12)] + u"/" + name;
    const unsigned long long fsId = 100000000000000ULL + i * 7919ULL;
    const unsigned time = 1600000000 + i * 3600;
    char head[256];
    std::snprintf(head, sizeof head,
                  R"({"category":1,"fs_id":%llu,"isdir":0,"local_ctime":%u,"local_mtime":%u,)"
                  R"("md5":"%08x%08x%08x%08x",)",
                  fsId, time, time + 60, rng.next(1u << 30), rng.next(1u << 30), i, i * 31);
    char tail[256];
    std::snprintf(tail, sizeof tail,
                  R"("server_ctime":%u,"server_mtime":%u,"size":%u,"share":0,"unlist":0,)"
                  R"("oper_id":2882303761517%04d,"owner_id":0,"wpfile":0,"owner_type":0})",
                  time + 120, time + 180, 1000 + rng.next(1u << 30), i);
    // A comma goes before every record except the first, so the list has no trailing comma.
    if (i > 0) answer.json += ',';
    answer.json += head;
    answer.json +=
        R"("path":")" + jsonEscaped(path) + R"(","server_filename":")" + jsonEscaped(name) + "\",";
    answer.json += tail;
    answer.names.push_back(codepage::utf16ToGbk(name));
    answer.paths.push_back(codepage::utf16ToGbk(path));
  }
  answer.json += R"(],"guid":0,"guid_info":""})";
  return answer;
}

std::string makeMixedUtf8Json(size_t bytes) {
  Lcg rng;
  std::string json = "{\"errno\":0,\"list\":[";
  // Size is checked before each record is added, so the result can exceed `bytes` by up to one
  // record and the closing text.
  for (int i = 0; json.size() < bytes; ++i) {
    const std::u16string name = fileName(rng, i);
    const std::u16string path = u"/" + std::u16string(kWords[rng.next(12)]) + u"/" + name;
    std::string escapedPath = codepage::utf16ToUtf8(path);
    std::string withSlashes;
    for (char c : escapedPath) withSlashes += c == '/' ? std::string("\\/") : std::string(1, c);
    char numbers[160];
    std::snprintf(numbers, sizeof numbers,
                  R"({"fs_id":%d,"isdir":0,"size":%u,"server_mtime":%d,"category":%u,)", i,
                  rng.next(1u << 30), 1600000000 + i, 1 + rng.next(6));
    json += numbers;
    json += "\"path\":\"" + withSlashes + "\",\"server_filename\":\"" +
            codepage::utf16ToUtf8(name) + "\"},";
  }
  // Every record ends with a comma, so an empty object is added to keep the list valid JSON.
  json += "{}]}";
  return json;
}

}  // namespace netdisk::bench
