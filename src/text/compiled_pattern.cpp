#define PCRE2_CODE_UNIT_WIDTH 16
#include "text/compiled_pattern.h"

#include <pcre2.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace netdisk {
namespace {

// Bound the work and the memory of one match attempt, so that a pathological pattern ends
// with "no more matches" instead of running for hours or exhausting memory.
constexpr uint32_t kMatchLimit = 10'000'000;
constexpr uint32_t kHeapLimitKib = 64 * 1024;
constexpr size_t kJitStackStart = 32 * 1024;
constexpr size_t kJitStackMax = 8 * 1024 * 1024;
constexpr size_t kCacheSize = 8;

}  // namespace

// A match context (limits, JIT stack): one match at a time uses it.
class MatchLease::Resources {
 public:
  Resources() {
    m_context = pcre2_match_context_create(nullptr);
    if (m_context) {
      pcre2_set_match_limit(m_context, kMatchLimit);
      pcre2_set_heap_limit(m_context, kHeapLimitKib);
      m_stack = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
      if (m_stack) pcre2_jit_stack_assign(m_context, nullptr, m_stack);
    }
  }
  ~Resources() {
    pcre2_jit_stack_free(m_stack);
    pcre2_match_context_free(m_context);
  }
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;

  pcre2_match_context* context() const { return m_context; }

 private:
  pcre2_match_context* m_context = nullptr;
  pcre2_jit_stack* m_stack = nullptr;
};

namespace {

using MatchResources = MatchLease::Resources;

// The match contexts not in use, shared by every thread. Not one per thread: mingw-w64 frees
// a thread_local object's storage before its destructor runs when the thread ends, and that
// destructor then frees through a dangling pointer.
class MatchPool {
 public:
  std::unique_ptr<MatchResources> take() {
    {
      const std::lock_guard lock(m_mutex);
      if (!m_free.empty()) {
        std::unique_ptr<MatchResources> resources = std::move(m_free.back());
        m_free.pop_back();
        return resources;
      }
    }
    return std::make_unique<MatchResources>();
  }
  void give(std::unique_ptr<MatchResources> resources) {
    const std::lock_guard lock(m_mutex);
    m_free.push_back(std::move(resources));
  }

 private:
  std::mutex m_mutex;
  std::vector<std::unique_ptr<MatchResources>> m_free;
};

MatchPool& pool() {
  static MatchPool shared;
  return shared;
}

// A match context lent for the length of one search.
class LentResources {
 public:
  LentResources() : m_resources(pool().take()) {}
  ~LentResources() { pool().give(std::move(m_resources)); }
  LentResources(const LentResources&) = delete;
  LentResources& operator=(const LentResources&) = delete;
  pcre2_match_context* context() const { return m_resources->context(); }

 private:
  std::unique_ptr<MatchResources> m_resources;
};

}  // namespace

MatchLease::MatchLease() : m_resources(pool().take()) {}
MatchLease::~MatchLease() { pool().give(std::move(m_resources)); }

struct CompiledPattern::Code {
  pcre2_code* code = nullptr;
  bool jit = false;  // compiled to machine code: pcre2_jit_match may skip the interpreter's checks
  ~Code() { pcre2_code_free(code); }
};

CompiledPattern::CompiledPattern(std::unique_ptr<Code> code) : m_code(std::move(code)) {}
CompiledPattern::~CompiledPattern() = default;

size_t CompiledPattern::groupCount() const {
  uint32_t count = 0;
  pcre2_pattern_info(m_code->code, PCRE2_INFO_CAPTURECOUNT, &count);
  return count;
}

int CompiledPattern::groupNumber(std::u16string_view name) const {
  const std::u16string terminated(name);
  const int number = pcre2_substring_number_from_name(
      m_code->code, reinterpret_cast<PCRE2_SPTR>(terminated.c_str()));
  return number > 0 ? number : -1;
}

size_t CompiledPattern::findMatches(std::u16string_view subject, bool global,
                                    std::vector<size_t>& spans, bool* limitHit,
                                    const MatchLease* lease) const {
  if (limitHit) *limitHit = false;
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(m_code->code, nullptr);
  if (!data) return 0;
  std::optional<LentResources> lent;
  if (!lease) lent.emplace();
  pcre2_match_context* context = lease ? lease->resources()->context() : lent->context();
  const auto* units = reinterpret_cast<PCRE2_SPTR>(subject.data());
  const size_t pairs = groupCount() + 1;
  size_t count = 0;
  size_t offset = 0;
  while (offset <= subject.size()) {
    int rc = m_code->jit
                 ? pcre2_jit_match(m_code->code, units, subject.size(), offset, 0, data, context)
                 : pcre2_match(m_code->code, units, subject.size(), offset, 0, data, context);
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT)  // the interpreter keeps its frames on the heap
      rc = pcre2_match(m_code->code, units, subject.size(), offset, PCRE2_NO_JIT, data, context);
    // No (further) match, or a limit was hit: the matches so far are the result.
    if (rc < 0) {
      if (rc != PCRE2_ERROR_NOMATCH && limitHit) *limitHit = true;
      break;
    }
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    for (size_t i = 0; i < pairs * 2; ++i)
      spans.push_back(ovector[i] == PCRE2_UNSET ? kUnsetOffset : ovector[i]);
    ++count;
    if (!global) break;
    // As in the script engines, an empty match moves the next search one unit on.
    offset = ovector[1] > ovector[0] ? ovector[1] : ovector[1] + 1;
  }
  pcre2_match_data_free(data);
  return count;
}

std::shared_ptr<const CompiledPattern> compilePattern(std::u16string_view pattern,
                                                      PatternOptions options,
                                                      PatternError* failure) {
  // The compiled code is immutable, so executes with the same pattern and options share it.
  static std::mutex mutex;
  static std::vector<std::pair<std::u16string, std::shared_ptr<const CompiledPattern>>> cache;
  std::u16string key(pattern);
  key += static_cast<char16_t>(u'0' + (options.ignoreCase ? 1 : 0) + (options.multiline ? 2 : 0));
  {
    const std::lock_guard lock(mutex);
    const auto hit = std::find_if(cache.begin(), cache.end(),
                                  [&](const auto& entry) { return entry.first == key; });
    if (hit != cache.end()) {
      std::rotate(cache.begin(), hit, hit + 1);  // most recently used first
      return cache.front().second;
    }
  }

  // Script-compatible options: \u and \x escapes, unset back references match empty, [] and
  // [^] allowed, "$" only at the very end unless multiline; "." stops at CR and LF. Invalid
  // UTF-16 in a subject (which the codepage never produces) cannot make a match misbehave.
  uint32_t flags = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_ALT_BSUX |
                   PCRE2_MATCH_UNSET_BACKREF | PCRE2_ALLOW_EMPTY_CLASS;
  flags |= options.ignoreCase ? PCRE2_CASELESS : 0;
  flags |= options.multiline ? PCRE2_MULTILINE : PCRE2_DOLLAR_ENDONLY;
  pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
  if (!context) return nullptr;
  pcre2_set_newline(context, PCRE2_NEWLINE_ANYCRLF);
#ifdef PCRE2_EXTRA_ALT_BSUX
  pcre2_set_compile_extra_options(context, PCRE2_EXTRA_ALT_BSUX);
#endif
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  auto code = std::make_unique<CompiledPattern::Code>();
  code->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags,
                             &error, &errorOffset, context);
  pcre2_compile_context_free(context);
  if (!code->code) {
    if (failure) {
      PCRE2_UCHAR16 message[256];
      const int length = pcre2_get_error_message(error, message, 256);
      failure->message.clear();
      for (int i = 0; i < length; ++i) failure->message += static_cast<char>(message[i] & 0x7F);
      failure->offset = errorOffset;
      failure->code = error;
    }
    return nullptr;
  }
  // Without JIT support (or when it fails) pcre2_match runs the interpreter.
  code->jit = pcre2_jit_compile(code->code, PCRE2_JIT_COMPLETE) == 0;

  auto compiled = std::make_shared<const CompiledPattern>(std::move(code));
  const std::lock_guard lock(mutex);
  cache.insert(cache.begin(), {std::move(key), compiled});
  if (cache.size() > kCacheSize) cache.pop_back();
  return compiled;
}

}  // namespace netdisk
