#pragma once

#include "text/text.h"

namespace netdisk {

enum class Answer { Yes, No };

/// A yes/no question (GBK texts) and the answer a plain Enter gives.
struct Question {
  Text message;
  Text caption;
  Answer defaultAnswer = Answer::No;
  /// Yes sends files to the recycle bin: a front end that cannot ask takes it only when the
  /// user said so beforehand (the command line's --yes).
  bool deletes = false;
};

/// Questions and notes to the user.
class Prompts {
 public:
  virtual ~Prompts() = default;

  virtual Answer ask(const Question& question) = 0;
  /// A note with one OK button (GBK texts).
  virtual void tell(const Text& message, const Text& caption) = 0;
};

}  // namespace netdisk
