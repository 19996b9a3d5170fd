/*
 * Reads the tokens written inside "${...}" in a rule's GBK text and gives each row the text they
 * stand for. parseCounters cuts a text into literals and tokens, handing counter parts to
 * readCounter and dates to readDate; readRegexTemplate feeds those pieces into a replacement
 * template with each token as a hole. When rows are named, tokenText numbers them through
 * Counter::at, formats dates through dateText and an optional LocalDays cache, or cuts the folder
 * or extension from the row's path and name.
 */
#include "plan/counter.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <limits>

#include "plan/rename_rules.h"
#include "platform/platform.h"
#include "text/codepage.h"
#include "text/compiled_pattern.h"
#include "text/replacement_template.h"

namespace netdisk {
namespace {

// Reads "start=S,increment=I,padding=P,reset=folder" (each part optional, any order); false
// with `error`.
bool readCounter(std::string_view inside, Counter& counter, RuleError& error) {
  // Each comma-separated part is split at its first "="; a part without one has an empty value. A
  // key given twice keeps its last value.
  while (!inside.empty()) {
    const std::size_t comma = inside.find(',');
    const std::string_view part = inside.substr(0, comma);
    inside = comma == std::string_view::npos ? std::string_view() : inside.substr(comma + 1);
    const std::size_t equals = part.find('=');
    const std::string_view key = part.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : part.substr(equals + 1);
    if (key == "reset") {
      if (value != "folder") {
        error.fault = RuleFault::CounterReset;
        error.detail = codepage::gbkToUtf8(value);
        return false;
      }
      counter.perFolder = true;
      continue;
    }
    // Every key but reset needs a whole number, read before the key is known, so "foo=x" reports
    // the part, not the key; "start=-3" is taken, "start=3x" is not.
    long long number = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (value.empty() || ec != std::errc() || end != value.data() + value.size()) {
      error.fault = RuleFault::CounterPart;
      error.detail = codepage::gbkToUtf8(part);
      return false;
    }
    if (key == "start") {
      counter.start = number;
    } else if (key == "increment") {
      counter.increment = number;
    } else if (key == "padding") {
      if (number < 0 || number > 30) {
        error.fault = RuleFault::CounterPadding;
        return false;
      }
      counter.padding = static_cast<int>(number);
    } else {
      error.fault = RuleFault::CounterKey;
      error.detail = codepage::gbkToUtf8(key);
      return false;
    }
  }
  return true;
}

// Reads "date[:FIELD[:FORMAT]]" (after "date"); false with `error`.
bool readDate(std::string_view rest, NameToken& token, RuleError& error) {
  token.kind = NameToken::Kind::Date;
  token.format = "%Y-%m-%d";
  // "${date}" keeps the defaults: the token's default field, the modification time, shown as
  // %Y-%m-%d.
  if (rest.empty()) return true;
  rest.remove_prefix(1);  // the colon
  const std::size_t colon = rest.find(':');
  const std::string_view field = rest.substr(0, colon);
  static constexpr std::pair<std::string_view, DateField> kFields[] = {
      {"mtime", DateField::Mtime},
      {"ctime", DateField::Ctime},
      {"localMtime", DateField::LocalMtime},
      {"localCtime", DateField::LocalCtime}};
  const auto known = std::find_if(std::begin(kFields), std::end(kFields),
                                  [&](const auto& pair) { return pair.first == field; });
  if (known == std::end(kFields)) {
    error.fault = RuleFault::DateField;
    error.detail = codepage::gbkToUtf8(field);
    return false;
  }
  token.field = known->second;
  if (colon == std::string_view::npos) return true;
  const std::string_view format = rest.substr(colon + 1);
  // Walks the format a character at a time; each "%" must be followed by one of Y m d H M S or %,
  // and the ++i below steps past that letter, so "%%Y" reads as a "%" then a plain "Y".
  for (std::size_t i = 0; i < format.size(); i += codepage::characterSize(format, i)) {
    if (format[i] != '%') continue;
    const char what = i + 1 < format.size() ? format[i + 1] : '\0';
    if (std::string_view("YmdHMS%").find(what) == std::string_view::npos || what == '\0') {
      error.fault = RuleFault::DateFormat;
      error.detail = codepage::gbkToUtf8(format.substr(i, what == '\0' ? 1 : 2));
      return false;
    }
    ++i;
  }
  token.format = std::string(format);
  return true;
}

// A whole number of at least `digits` digits, zeros in front.
void appendNumber(Text& out, int value, int digits) {
  char text[12];
  int written = 0;
  // Digits are gathered lowest first, at least one so zero gives "0"; negatives print as 0. With
  // value 7 and digits 2 the buffer holds "7","0" and is copied out backwards as "07".
  for (unsigned rest = static_cast<unsigned>(value < 0 ? 0 : value); rest > 0 || written == 0;
       rest /= 10)
    text[written++] = static_cast<char>('0' + rest % 10);
  for (; written < digits; ++written) text[written] = '0';
  while (written > 0) out += text[--written];
}

std::optional<Text> dateText(const NameToken& token, const TokenRow& row) {
  const FileMeta* meta = row.meta;
  if (!meta) return std::nullopt;
  const std::int64_t seconds = token.field == DateField::Mtime        ? meta->mtime
                               : token.field == DateField::Ctime      ? meta->ctime
                               : token.field == DateField::LocalMtime ? meta->localMtime
                                                                      : meta->localCtime;
  // A time the service marks unknown, or one before the epoch, gives no text, so the row's date is
  // reported missing.
  if (seconds == FileMeta::kUnknown || seconds < 0) return std::nullopt;
  const std::tm local =
      row.days ? row.days->at(seconds) : platform::localTime(static_cast<std::time_t>(seconds));
  Text out;
  const std::string_view format = token.format;
  for (std::size_t i = 0; i < format.size();) {
    const std::size_t size = codepage::characterSize(format, i);
    // Two-byte characters and a lone "%" at the end are copied as they stand; readDate lets only
    // the six letters and "%" follow a "%", so the default case writes the "%" of "%%".
    if (format[i] != '%' || size != 1 || i + 1 >= format.size()) {
      out.append(format.substr(i, size));
      i += size;
      continue;
    }
    switch (format[i + 1]) {
      case 'Y':
        appendNumber(out, local.tm_year + 1900, 4);
        break;
      case 'm':
        appendNumber(out, local.tm_mon + 1, 2);
        break;
      case 'd':
        appendNumber(out, local.tm_mday, 2);
        break;
      case 'H':
        appendNumber(out, local.tm_hour, 2);
        break;
      case 'M':
        appendNumber(out, local.tm_min, 2);
        break;
      case 'S':
        appendNumber(out, local.tm_sec, 2);
        break;
      default:
        out += format[i + 1];
        break;  // "%%"
    }
    i += 2;
  }
  return out;
}

}  // namespace

std::tm LocalDays::at(std::int64_t seconds) {
  // A second within the day cached last is built from that day's midnight plus the offset into it:
  // 3725 seconds past the day's start gives 01:02:05 without asking the platform. The starting
  // range 1..0 is empty, so the first call looks up.
  if (seconds >= m_start && seconds < m_end) {
    std::tm local = m_midnight;
    const auto into = static_cast<int>(seconds - m_start);
    local.tm_hour = into / 3600;
    local.tm_min = into / 60 % 60;
    local.tm_sec = into % 60;
    return local;
  }
  const std::tm local = platform::localTime(static_cast<std::time_t>(seconds));
  // The day is kept when its clock runs 00:00:00 to 23:59:59 evenly (no change of the zone's
  // offset within it).
  const std::int64_t start =
      seconds - (local.tm_hour * 3600 + local.tm_min * 60 + std::min(local.tm_sec, 59));
  const std::tm first = platform::localTime(static_cast<std::time_t>(start));
  const std::tm last = platform::localTime(static_cast<std::time_t>(start + 86399));
  const auto sameDay = [&](const std::tm& other) {
    return other.tm_year == local.tm_year && other.tm_yday == local.tm_yday;
  };
  // Only a day whose first and last seconds read exactly 00:00:00 and 23:59:59 on the same
  // calendar day is cached; a day with a change of offset is looked up each time.
  if (sameDay(first) && sameDay(last) && first.tm_hour == 0 && first.tm_min == 0 &&
      first.tm_sec == 0 && last.tm_hour == 23 && last.tm_min == 59 && last.tm_sec == 59) {
    m_start = start;
    m_end = start + 86400;
    m_midnight = first;
  }
  return local;
}

std::optional<Text> tokenText(const NameToken& token, const TokenRow& row) {
  switch (token.kind) {
    case NameToken::Kind::Counter:
      return token.counter.at(token.counter.perFolder ? row.countedInFolder : row.counted);
    case NameToken::Kind::Date:
      return dateText(token, row);
    case NameToken::Kind::Parent: {
      const std::size_t slash = row.path.rfind('/');
      // For "/a/b/c.txt" the last slash is at 4 and the one before at 2, giving "b"; a row
      // directly under "/" has an empty parent.
      if (slash == std::string_view::npos || slash == 0) return Text();
      const std::size_t before = row.path.rfind('/', slash - 1);
      return Text(row.path.substr(before + 1, slash - before - 1));
    }
    case NameToken::Kind::Ext: {
      const std::size_t dot = extensionDot(row.name);
      // A name with no extension gets a fixed GBK word in place of one.
      if (dot == std::string_view::npos) return codepage::utf8ToGbk("无扩展名");
      Text ext(row.name.substr(dot + 1));
      // Only ASCII capitals are lowered; two-byte characters are stepped over whole, as their GBK
      // trail bytes may fall in A to Z.
      for (std::size_t i = 0; i < ext.size(); i += codepage::characterSize(ext, i))
        if (ext[i] >= 'A' && ext[i] <= 'Z') ext[i] = static_cast<char>(ext[i] + 0x20);
      return ext;
    }
  }
  return Text();
}

bool Counter::fits(std::size_t rows) const {
  if (rows == 0) return true;
  if (rows - 1 > static_cast<std::size_t>(std::numeric_limits<long long>::max())) return false;
  // The numbers run in a line: the first and the last are the ends.
  long long travel = 0, last = 0;
  // The values move in one direction, so none between the first and last can overflow once these
  // two do not: start 1, increment 2 and 4 rows end at 7.
  return !__builtin_mul_overflow(static_cast<long long>(rows - 1), increment, &travel) &&
         !__builtin_add_overflow(start, travel, &last);
}

Text Counter::at(std::size_t index) const {
  const long long value = start + static_cast<long long>(index) * increment;
  // The magnitude as unsigned: the most negative number has no positive counterpart.
  const unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                                 : static_cast<unsigned long long>(value);
  std::string digits = std::to_string(magnitude);
  // Padding counts digits without the sign: start -5 with padding 3 gives "-005".
  if (digits.size() < static_cast<std::size_t>(padding))
    digits.insert(0, static_cast<std::size_t>(padding) - digits.size(), '0');
  return value < 0 ? "-" + digits : digits;
}

bool holdsCounter(const std::vector<NameToken>& tokens, bool perFolder) {
  return std::any_of(tokens.begin(), tokens.end(), [perFolder](const NameToken& token) {
    return token.kind == NameToken::Kind::Counter && (!perFolder || token.counter.perFolder);
  });
}

bool CountedText::expand(const TokenRow& row, Text& out, DateField& missing) const {
  // literals holds one more entry than tokens, so each token is followed by literals[i + 1].
  out += literals[0];
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    std::optional<Text> text = tokenText(tokens[i], row);
    if (!text) {
      missing = tokens[i].field;
      return false;
    }
    out += *text;
    out += literals[i + 1];
  }
  return true;
}

std::optional<CountedText> parseCounters(std::string_view text, bool keepDollars, RuleError& error,
                                         const std::function<bool(std::string_view)>& isGroup) {
  CountedText counted;
  const auto hole = [&](NameToken token) {
    counted.tokens.push_back(std::move(token));
    counted.literals.emplace_back();
  };
  for (std::size_t i = 0; i < text.size();) {
    // Two-byte characters are taken whole: a GBK trail byte may be "{" or "}".
    if (codepage::characterSize(text, i) == 2) {
      counted.literals.back().append(text.substr(i, 2));
      i += 2;
      continue;
    }
    // "$$" is consumed here as a pair, so the "$" after it never starts a token.
    if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '$') {
      counted.literals.back() += keepDollars ? "$$" : "$";
      i += 2;
      continue;
    }
    if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '{') {
      // The closing "}" is searched by whole characters; with none, the "$" falls through as a
      // literal and the rest is read on as plain text.
      std::size_t close = i + 2;
      while (close < text.size() && text[close] != '}')
        close += codepage::characterSize(text, close);
      if (close < text.size()) {
        const std::string_view inside = text.substr(i + 2, close - i - 2);
        NameToken token;
        bool taken = true;
        // "date" and "date:..." go to readDate with the colon kept; an empty token or one holding
        // "=" is a counter, so "${}" counts 1, 2, 3. Anything else is left for the regex template,
        // written out again byte by byte from its "$".
        if (inside == "date" || inside.rfind("date:", 0) == 0) {
          if (!readDate(inside.substr(4), token, error)) return std::nullopt;
        } else if ((inside == "parent" || inside == "ext") && !(isGroup && isGroup(inside))) {
          token.kind = inside == "ext" ? NameToken::Kind::Ext : NameToken::Kind::Parent;
        } else if (inside.empty() || inside.find('=') != std::string_view::npos) {
          if (!readCounter(inside, token.counter, error)) return std::nullopt;
        } else {
          taken = false;  // a group name, handed on
        }
        if (taken) {
          hole(std::move(token));
          i = close + 1;
          continue;
        }
      }
    }
    counted.literals.back() += text[i];
    ++i;
  }
  return counted;
}

bool readRegexTemplate(const CountedText& counted, const CompiledPattern& pattern,
                       ReplacementTemplate& replacement, std::vector<NameToken>& holes,
                       RuleError& error) {
  for (std::size_t part = 0; part < counted.literals.size(); ++part) {
    TemplateFault fault;
    // Each literal part is read in the rules' template dialect against the pattern, so group
    // references inside it are checked here.
    if (!replacement.append(codepage::gbkToUtf16(counted.literals[part]), TemplateDialect::Rules,
                            pattern, &fault)) {
      if (fault.kind == TemplateFault::Kind::GroupNumber) {
        error.fault = RuleFault::GroupNumber;
        error.at = fault.group;
        error.groups = pattern.groupCount();
      } else {
        error.fault = RuleFault::GroupName;
        error.detail = codepage::gbkToUtf8(codepage::utf16ToGbk(fault.name));
      }
      return false;
    }
    // A hole follows every literal but the last, and its token is appended in the same order as
    // the template's holes.
    if (part < counted.tokens.size()) {
      holes.push_back(counted.tokens[part]);
      replacement.appendHole();
    }
  }
  return true;
}

}  // namespace netdisk
