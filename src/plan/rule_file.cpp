/*
 * Reads a JSON list of rule objects into Rule values and writes Rule values back as such a list.
 * readRules parses the text with simdjson and hands each object to readRule, which picks the
 * members by the "rule" kind and reads them through a RuleReader. The reader records every key it
 * looks up, so that nothingElse, called last, can refuse any other member. Texts are UTF-8 in the
 * JSON and GBK in a Rule, converted through codepage in both directions.
 */
#include "plan/rule_file.h"

#include <simdjson.h>

#include <cstdint>
#include <set>

#include "plan/rule_words.h"
#include "text/codepage.h"
#include "web/json_text.h"

namespace netdisk {
namespace {

namespace dom = simdjson::dom;

// Reads the members of one rule object; false with `why` for a member that does not belong or
// is of the wrong kind.
class RuleReader {
 public:
  // `why` is held by reference, so a reader method that fails writes its reason straight into the
  // caller's string.
  RuleReader(dom::object object, std::string& why) : m_object(object), m_why(why) {}

  // A missing member is an error only when required; otherwise `into` keeps what it held. A
  // present member must be a string whose every character has a GBK form.
  bool text(const char* key, Text& into, bool required = false) {
    m_known.insert(key);
    dom::element value;
    if (m_object[key].get(value) != simdjson::SUCCESS) {
      if (required) m_why = "'" + std::string(key) + "' is missing";
      return !required;
    }
    std::string_view utf8;
    if (value.get_string().get(utf8) != simdjson::SUCCESS) {
      m_why = "'" + std::string(key) + "' is not a text";
      return false;
    }
    bool lossless = true;
    into = codepage::utf8ToGbk(utf8, &lossless);
    if (!lossless) m_why = "'" + std::string(key) + "' holds characters GBK cannot represent";
    return lossless;
  }

  bool flag(const char* key, bool& into) {
    m_known.insert(key);
    dom::element value;
    if (m_object[key].get(value) != simdjson::SUCCESS) return true;
    if (value.get_bool().get(into) == simdjson::SUCCESS) return true;
    m_why = "'" + std::string(key) + "' is not true or false";
    return false;
  }

  template <typename Enum>
  bool word(const char* key, Enum& into, bool required = false) {
    Text text;
    if (!this->text(key, text, required)) return false;
    // An empty text, whether absent or given as "", leaves `into` unchanged unless the member is
    // required; a required empty text still goes to fromWord.
    if (text.empty() && !required) return true;
    if (const std::optional<Enum> value = fromWord<Enum>(text)) {
      into = *value;
      return true;
    }
    m_why = "'" + std::string(key) + "' is '" + codepage::gbkToUtf8(text) + "', not one of " +
            wordList<Enum>();
    return false;
  }

  bool count(const char* key, std::size_t& into) {
    m_known.insert(key);
    dom::element value;
    if (m_object[key].get(value) != simdjson::SUCCESS) return true;
    std::uint64_t number = 0;
    // get_uint64 fails on negative, fractional and non-number values, so each of those is refused
    // as not a count.
    if (value.get_uint64().get(number) == simdjson::SUCCESS) {
      into = static_cast<std::size_t>(number);
      return true;
    }
    m_why = "'" + std::string(key) + "' is not a count";
    return false;
  }

  bool scope(Scope& into) { return word("scope", into); }

  /// No member but those read (a misspelt one would be silently ignored otherwise).
  bool nothingElse() {
    // Must run after every read of the rule, since a key counts as known only once a reader method
    // has looked it up.
    for (const dom::key_value_pair member : m_object) {
      if (!m_known.count(std::string(member.key))) {
        m_why = "'" + std::string(member.key) + "' is not a member of this rule";
        return false;
      }
    }
    return true;
  }

 private:
  dom::object m_object;
  std::string& m_why;
  std::set<std::string> m_known{"rule"};
};

bool readRule(dom::object object, Rule& rule, std::string& why) {
  RuleReader r(object, why);
  Text kind;
  if (!r.text("rule", kind, true)) return false;
  const std::optional<RuleKind> read = fromWord<RuleKind>(kind);
  if (!read) {
    why = "'rule' is '" + codepage::gbkToUtf8(kind) +
          "', not one of replace, regex, affix, insert, case";
    return false;
  }
  rule.kind = *read;
  // Each case chains its reads with &&, so the first failing member stops the rest and leaves its
  // reason in `why`.
  switch (*read) {
    case RuleKind::Replace:
      return r.text("find", rule.find, true) && r.text("with", rule.with, true) &&
             r.flag("ignoreCase", rule.ignoreCase) && r.scope(rule.scope) && r.nothingElse();
    case RuleKind::Regex:
      // Set before reading, so an absent ignoreCase reads as false.
      rule.ignoreCase = false;
      return r.text("pattern", rule.find, true) && r.text("to", rule.with, true) &&
             r.flag("ignoreCase", rule.ignoreCase) && r.scope(rule.scope) && r.nothingElse();
    case RuleKind::Affix:
      return r.text("prefix", rule.prefix) && r.text("suffix", rule.suffix) && r.nothingElse();
    case RuleKind::Insert: {
      Text before, after;
      if (!r.text("text", rule.text, true) || !r.text("before", before) ||
          !r.text("after", after) || !r.text("exclude", rule.exclude) || !r.nothingElse())
        return false;
      // Presence is judged by emptiness, so "before":"" counts as not given; both empty and both
      // set are refused alike.
      if (before.empty() == after.empty()) {
        why = "give exactly one of 'before' and 'after'";
        return false;
      }
      rule.position = before.empty() ? InsertPosition::After : InsertPosition::Before;
      rule.anchor = before.empty() ? after : before;
      return true;
    }
    case RuleKind::Case:
      return r.word("to", rule.letterCase, true) && r.nothingElse();
    case RuleKind::Mapping:
      // As recorded: the table itself is not in the JSON.
      return r.count("rows", rule.tableRows) && r.nothingElse();
  }
  return false;
}

// Turns a GBK text back into UTF-8 and writes it as a JSON string value, the way back from what
// RuleReader::text reads.
std::string text(const Text& gbk) { return jsonString(codepage::gbkToUtf8(gbk)); }

}  // namespace

std::optional<std::vector<Rule>> readRules(std::string_view json, std::string& error) {
  dom::parser parser;
  dom::element root;
  if (parser.parse(json.data(), json.size()).get(root) != simdjson::SUCCESS) {
    error = "not JSON";
    return std::nullopt;
  }
  dom::array list;
  if (root.get_array().get(list) != simdjson::SUCCESS) {
    error = "not a JSON list of rule objects";
    return std::nullopt;
  }
  std::vector<Rule> rules;
  for (dom::element item : list) {
    dom::object object;
    Rule rule;
    std::string why;
    // A non-object item sets `why`, so the read below is skipped and the same error path is taken.
    if (item.get_object().get(object) != simdjson::SUCCESS) why = "not an object";
    if (why.empty() && readRule(object, rule, why)) {
      rules.push_back(std::move(rule));
      continue;
    }
    // Every earlier item was pushed, so rules.size() + 1 is the failing item's place: with two
    // rules read, a bad third item is reported as "rule 3".
    error = "rule " + std::to_string(rules.size() + 1) + ": " + why;
    return std::nullopt;
  }
  // "[]" is refused, so a successful result always holds at least one rule.
  if (rules.empty()) {
    error = "the list holds no rule";
    return std::nullopt;
  }
  return rules;
}

std::string rulesJson(const std::vector<Rule>& rules) {
  std::string json = "[";
  for (const Rule& rule : rules) {
    // json holds only "[" until the first object is written, so a comma goes before every object
    // but the first.
    if (json.size() > 1) json += ',';
    switch (rule.kind) {
      case RuleKind::Replace:
        json += "{\"rule\":\"replace\",\"find\":" + text(rule.find) +
                ",\"with\":" + text(rule.with) +
                ",\"ignoreCase\":" + (rule.ignoreCase ? "true" : "false") + ",\"scope\":\"" +
                std::string(wordOf(rule.scope)) + "\"}";
        break;
      case RuleKind::Regex:
        json += "{\"rule\":\"regex\",\"pattern\":" + text(rule.find) +
                ",\"to\":" + text(rule.with) +
                ",\"ignoreCase\":" + (rule.ignoreCase ? "true" : "false") + ",\"scope\":\"" +
                std::string(wordOf(rule.scope)) + "\"}";
        break;
      case RuleKind::Affix:
        json += "{\"rule\":\"affix\",\"prefix\":" + text(rule.prefix) +
                ",\"suffix\":" + text(rule.suffix) + "}";
        break;
      case RuleKind::Insert:
        json += "{\"rule\":\"insert\",\"text\":" + text(rule.text) + ",\"" +
                std::string(wordOf(rule.position)) + "\":" + text(rule.anchor) +
                ",\"exclude\":" + text(rule.exclude) + "}";
        break;
      case RuleKind::Case:
        json += std::string("{\"rule\":\"case\",\"to\":\"") + std::string(wordOf(rule.letterCase)) +
                "\"}";
        break;
      case RuleKind::Mapping:
        // A loaded table writes its own size; otherwise the count read from the JSON is written
        // again.
        json += "{\"rule\":\"mapping\",\"rows\":" +
                std::to_string(rule.table ? rule.table->size() : rule.tableRows) + "}";
        break;
    }
  }
  return json + "]";
}

}  // namespace netdisk
