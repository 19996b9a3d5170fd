#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "listing/row_state.h"
#include "text/text.h"

// What the user asked for, captured once when the button is clicked (texts in GBK).
namespace netdisk {

enum class InsertPosition { Before, After };
/// The part of a name a rule acts on. The extension is the text from the last dot, when that
/// dot is neither the first nor the last character; the stem is the rest.
enum class Scope { Name, Stem, Extension };
enum class LetterCase { Lower, Upper, Title };

enum class RuleKind {
  Replace,  // every occurrence of `find` by `with`
  Affix,    // `prefix` in front, `suffix` in front of the extension
  Insert,   // `text` before or after every occurrence of `anchor`; names holding `exclude` kept
  Regex,    // every match of the pattern `find` by the template `with` ($1, ${name}, $$)
  Case,     // the stem in lower, upper or title case
  Mapping,  // the new name a rename table gives the row's path
};

/// A rename table: full path (GBK) -> new name (GBK).
using RenameTable = std::unordered_map<Text, Text>;

/// One rule of a rename. A counter ${start=S,increment=I,padding=P} may stand in any text a
/// rule puts into a name (`with`, `prefix`, `suffix`, `text`).
struct Rule {
  RuleKind kind = RuleKind::Replace;
  Text find;               // replace: the text; regex: the pattern
  Text with;               // replace: the replacement; regex: the template
  bool ignoreCase = true;  // replace: ASCII case ignored (the described rule); regex: any case
  Scope scope = Scope::Name;
  Text prefix;
  Text suffix;
  Text text;     // insert: what is inserted
  Text anchor;   // insert: where (every occurrence, ASCII case ignored)
  Text exclude;  // insert: names holding it (exact case) keep their name
  InsertPosition position = InsertPosition::Before;
  LetterCase letterCase = LetterCase::Lower;
  std::shared_ptr<const RenameTable> table;  // mapping
  std::size_t tableRows = 0;  // mapping read back from a record, which keeps only the row count
};

/// Which listed rows a batch acts on; the others are skipped as "filtered".
struct Filter {
  enum class Kinds { All, Files, Folders };
  Kinds only = Kinds::All;
  /// Extensions (without the dot, any case; empty: every row). A folder has none.
  std::vector<Text> extensions;
  /// The service's modification time (seconds since the epoch): at or after `newer`, before
  /// `older`; -1: no bound. A row whose time is not known is left out by a bound.
  std::int64_t newer = -1;
  std::int64_t older = -1;
  /// The size in bytes, both bounds included; -1: no bound. A folder has no size.
  std::int64_t minSize = -1;
  std::int64_t maxSize = -1;

  bool active() const {
    return only != Kinds::All || !extensions.empty() || newer >= 0 || older >= 0 || minSize >= 0 ||
           maxSize >= 0;
  }
};

/// A date as users write it, "YYYY-MM-DD" or "YYYY-MM-DDTHH:MM" (local time), in seconds since
/// the epoch; none when it is no such date.
std::optional<std::int64_t> readLocalDate(std::string_view text);
/// A size as users write it: bytes, or a whole number with K, M or G (1 024-based, any case);
/// none when it is no such size.
std::optional<std::int64_t> readSize(std::string_view text);

/// The date and size bounds as a form's fields give them (empty: no bound).
struct FilterBoundTexts {
  std::string newer, older, minSize, maxSize;
};
/// Reads `texts` into `filter`'s bounds (spaces around a value ignored); the first field that
/// holds no date or size is named in `error` (UTF-8, with how to write it), and false. Every
/// front end with such fields reads them so.
bool readFilterBounds(const FilterBoundTexts& texts, Filter& filter, std::string& error);

/// The extensions a user wrote (GBK): separated by commas (ASCII or wide), semicolons or white
/// space, each without its leading dots; empty entries dropped. Every front end reads them so.
std::vector<Text> readExtensions(std::string_view list);

/// The order in which a counter numbers the rows: the listing's, by a key (natural: runs of
/// digits compare as numbers), or as a front end shows them.
enum class NameOrder { List, Name, Natural, Mtime, Size, Path, Shown };

/// What a batch does with a name another file has in the target folder, or another row of the
/// batch gets: skip the row ("exists", "duplicate"), or give it the first free "stem (1).ext",
/// "stem (2).ext", ...
enum class OnClash { Skip, Number };

struct RenameRequest {
  std::vector<Rule> rules;  // applied in order, each to what the one before made
  Filter filter;
  /// The listing's rows in the order the counter counts them (the order the window shows);
  /// empty: list order.
  std::vector<std::size_t> counterOrder;
  /// What `counterOrder` follows, as recorded.
  NameOrder order = NameOrder::List;
  bool descending = false;
  int perTask = 100;  // files per file-manager task, 1 to 100
  OnClash onClash = OnClash::Skip;
};

/// The folders a move or copy puts rows into, as listed before planning (GBK; "/" the root):
/// the names each holds, and the folders that do not exist yet.
struct FolderNames {
  std::unordered_map<Text, std::vector<Text>> names;
  std::vector<Text> missing;
};

/// A move or a copy: each row into the folder `dest` gives it, under the name the rules give
/// it (no rules: its own).
struct PlaceRequest {
  Operation operation = Operation::Move;
  RenameRequest naming;  // the rules, filter, order, files per task and what a clash does
  Text dest;             // GBK; may hold tokens and a regex rule's groups
  /// The destination folders as listed before planning; none: only the listing is known.
  std::shared_ptr<const FolderNames> folders;
};

/// The described functions, each a rename of one rule (`search` is the keyword box).
RenameRequest replaceRequest(Text search, Text replacement);
RenameRequest affixRequest(Text prefix, Text suffix);
RenameRequest insertRequest(Text search, Text insertText, Text exclusion, InsertPosition position);

/// What a rename is: replace, affix or insert for one described rule, else rules.
RunKind kindOf(const RenameRequest& request);

struct DeleteRequest {
  bool includeFolders = false;  // folders go too (with everything inside them)
  Filter filter;
};

}  // namespace netdisk
