#include "web/service_answer.h"

#include <simdjson.h>

#include "text/codepage.h"
#include "web/json_scan.h"

namespace netdisk {
namespace {

namespace dom = simdjson::dom;

// A JSON string in GBK; `exact` turns false when a character had no GBK form or was a NUL.
Text gbkOf(std::string_view utf8, bool& exact) {
  bool lossless = true;
  Text text = codepage::utf8ToGbk(utf8, &lossless);
  if (!lossless || text.find('\0') != Text::npos) exact = false;
  return text;
}

std::optional<std::int64_t> integerOf(dom::element value) {
  std::int64_t number = 0;
  if (value.get_int64().get(number) == simdjson::SUCCESS) return number;
  std::uint64_t unsignedNumber = 0;
  if (value.get_uint64().get(unsignedNumber) == simdjson::SUCCESS)
    return static_cast<std::int64_t>(unsignedNumber);
  // Some answers write numbers as strings.
  std::string_view text;
  if (value.get_string().get(text) != simdjson::SUCCESS || text.empty() || text.size() > 19)
    return std::nullopt;
  std::int64_t parsed = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    parsed = parsed * 10 + (c - '0');
  }
  return parsed;
}

std::optional<std::int64_t> memberInteger(dom::object object, std::string_view key) {
  dom::element value;
  if (object[key].get(value) != simdjson::SUCCESS) return std::nullopt;
  return integerOf(value);
}

std::optional<std::string_view> memberString(dom::object object, std::string_view key) {
  std::string_view text;
  if (object[key].get_string().get(text) != simdjson::SUCCESS) return std::nullopt;
  return text;
}

TaskStatus statusOf(std::string_view word) {
  if (word == "pending") return TaskStatus::Pending;
  if (word == "running") return TaskStatus::Running;
  if (word == "success") return TaskStatus::Success;
  if (word == "failed") return TaskStatus::Failed;
  return TaskStatus::None;
}

// One entry of "list": a listed file (it has a server_filename) or a failed item (a from). The
// members are read in one pass, whatever their order.
void readListItem(dom::object item, ServiceAnswer& answer) {
  std::optional<std::string_view> name, path, from, to;
  std::optional<std::int64_t> fsId, isDir, errorCode;
  FileMeta meta;
  // A time or size the answer gives as a whole number (a negative one is none).
  const auto known = [](dom::element value, std::int64_t& into) {
    if (const auto number = integerOf(value); number && *number >= 0) into = *number;
  };
  for (const dom::key_value_pair member : item) {
    const std::string_view key = member.key;
    std::string_view text;
    if (key == "server_filename" || key == "path" || key == "from" || key == "to") {
      if (member.value.get_string().get(text) != simdjson::SUCCESS) continue;
      (key == "server_filename" ? name : key == "path" ? path : key == "from" ? from : to) = text;
    } else if (key == "size") {
      known(member.value, meta.size);
    } else if (key == "server_mtime") {
      known(member.value, meta.mtime);
    } else if (key == "server_ctime") {
      known(member.value, meta.ctime);
    } else if (key == "local_mtime") {
      known(member.value, meta.localMtime);
    } else if (key == "local_ctime") {
      known(member.value, meta.localCtime);
    } else if (key == "md5") {
      if (member.value.get_string().get(text) == simdjson::SUCCESS && text.size() <= 64)
        meta.md5 = std::string(text);
    } else if (key == "fs_id") {
      fsId = integerOf(member.value);
    } else if (key == "isdir") {
      isDir = integerOf(member.value);
    } else if (key == "error_code") {
      errorCode = integerOf(member.value);
    }
  }
  if (name && path) {
    ListedEntry entry;
    entry.name = gbkOf(*name, entry.exact);
    entry.path = gbkOf(*path, entry.exact);
    if (!entry.exact) entry.sentPath = std::string(*path);
    entry.fsId = static_cast<std::uint64_t>(fsId.value_or(0));
    entry.isDir = isDir.value_or(0) != 0;
    entry.meta = std::move(meta);
    answer.files.push_back(std::move(entry));
  } else if (from) {
    bool exact = true;
    FailedItem failed;
    failed.from = gbkOf(*from, exact);
    failed.to = gbkOf(to.value_or(""), exact);
    failed.errorCode = static_cast<int>(errorCode.value_or(0));
    failed.fsId = static_cast<std::uint64_t>(fsId.value_or(0));
    answer.failed.push_back(std::move(failed));
  } else {
    ++answer.malformed;
  }
}

// The members of the answer but its list; false when it has no numeric errno.
bool readEnvelope(dom::object root, ServiceAnswer& answer) {
  const auto errorNumber = memberInteger(root, "errno");
  if (!errorNumber) return false;
  answer.parsed = true;
  answer.errorNumber = static_cast<int>(*errorNumber);
  if (const auto taskErrno = memberInteger(root, "task_errno"))
    answer.taskErrno = static_cast<int>(*taskErrno);
  if (const auto status = memberString(root, "status")) answer.status = statusOf(*status);
  if (const auto taskId = memberInteger(root, "taskid"); taskId && *taskId >= 0)
    answer.taskId = static_cast<std::uint64_t>(*taskId);
  if (const auto hasMore = memberInteger(root, "has_more"))
    answer.hasMore = static_cast<int>(*hasMore);
  // An answer given at once names each item that failed in "info": its id and its errno.
  dom::array info;
  if (root["info"].get_array().get(info) == simdjson::SUCCESS) {
    for (dom::element item : info) {
      dom::object object;
      if (item.get_object().get(object) != simdjson::SUCCESS) continue;
      const auto fsId = memberInteger(object, "fs_id");
      const auto errorNumber = memberInteger(object, "errno");
      if (!fsId || !errorNumber || *errorNumber == 0) continue;
      FailedItem failed;
      failed.fsId = static_cast<std::uint64_t>(*fsId);
      failed.errorCode = static_cast<int>(*errorNumber);
      answer.failed.push_back(std::move(failed));
    }
  }
  return true;
}

void readListEntry(dom::element item, ServiceAnswer& answer) {
  dom::object object;
  if (item.get_object().get(object) == simdjson::SUCCESS) {
    readListItem(object, answer);
  } else {
    ++answer.malformed;
  }
}

// An answer whose whole does not parse (an entry with bytes that are not UTF-8, a number out of
// range): the members are found by their brackets and read one by one, so that a bad entry of
// the list spoils only itself. Anything else wrong leaves the answer unparsed.
ServiceAnswer readPiecewise(std::string_view body) {
  ServiceAnswer answer;
  const auto members = json_scan::objectMembers(body);
  if (!members) return answer;
  std::string envelope = "{";
  std::string_view list;
  for (const auto& [key, value] : *members) {
    if (key == "list") {
      list = value;
      continue;
    }
    if (envelope.size() > 1) envelope += ',';
    envelope.append("\"").append(key).append("\":").append(value);
  }
  envelope += '}';
  dom::parser parser;
  dom::object root;
  if (parser.parse(envelope).get_object().get(root) != simdjson::SUCCESS ||
      !readEnvelope(root, answer))
    return ServiceAnswer{};
  if (list.empty()) return answer;
  const auto entries = json_scan::arrayElements(list);
  if (!entries) return ServiceAnswer{};
  for (const std::string_view entry : *entries) {
    dom::element item;
    if (parser.parse(entry.data(), entry.size()).get(item) != simdjson::SUCCESS) {
      ++answer.malformed;
      continue;
    }
    readListEntry(item, answer);
  }
  return answer;
}

}  // namespace

ServiceAnswer readServiceAnswer(std::string_view body) {
  dom::parser parser;
  ServiceAnswer answer;
  dom::object root;
  if (parser.parse(body.data(), body.size()).get_object().get(root) != simdjson::SUCCESS)
    return readPiecewise(body);
  if (!readEnvelope(root, answer)) return answer;
  dom::array list;
  if (root["list"].get_array().get(list) == simdjson::SUCCESS) {
    for (dom::element item : list) readListEntry(item, answer);
  }
  return answer;
}

}  // namespace netdisk
