#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ports/login_flow.h"
#include "ports/pacer.h"
#include "ports/progress.h"
#include "ports/prompts.h"
#include "run/batch.h"

namespace netdisk::testing {

/// A pacer that records the pauses asked of it; with `sleeps` it waits them times `scale`.
class FakePacer : public Pacer {
 public:
  bool pause(int ms) override { return wait(ms, stop); }
  /// Goes on after a stop; only `abort` ends it.
  bool pauseToFinish(int ms) override { return wait(ms, abort); }
  bool abortRequested() const override { return abort; }
  /// The time moved on by the pauses it did not sleep.
  std::chrono::steady_clock::time_point now() const override {
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(skipped);
  }
  int randomInRange(int low, int high) override {
    randomRanges.push_back({low, high});
    return pickHighest ? high : low;
  }
  bool stopRequested() const override { return stop; }
  double paceScale() const override { return scale; }

  std::vector<int> pauses;
  std::vector<std::pair<int, int>> randomRanges;
  std::function<void(int)> onPause;  // runs during a pause (a stop, say)
  bool pickHighest = false;
  bool stop = false;
  bool abort = false;  // a second stop: the request under way is given up too
  double scale = 0;    // the pace scale reported to the commands
  bool sleeps = false;
  std::chrono::duration<double, std::milli> skipped{0};

 private:
  // Records the pause and waits it (or counts it waited) unless `ended` is set by then.
  bool wait(int ms, const bool& ended) {
    pauses.push_back(ms);
    if (onPause) onPause(ms);
    if (!ended && sleeps)
      std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms * scale));
    else if (!ended)
      skipped += std::chrono::duration<double, std::milli>(ms * scale);
    return !ended;
  }
};

/// Answers questions from a script (none left: the question's default) and records them.
class FakePrompts : public Prompts {
 public:
  Answer ask(const Question& question) override {
    questions.push_back(question);
    if (answers.empty()) return question.defaultAnswer;
    const Answer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void tell(const Text& message, const Text& caption) override {
    notes.push_back({message, caption, Answer::Yes});
  }

  std::deque<Answer> answers;
  std::vector<Question> questions;
  std::vector<Question> notes;
};

/// The login window as a script: `onLogin` is what the user does there (none: closes it).
class FakeLogin : public LoginFlow {
 public:
  bool showLogin(const Text& why) override {
    reasons.push_back(why);
    return onLogin ? onLogin() : false;
  }
  void showVerification() override { ++verifications; }

  std::function<bool()> onLogin;
  std::vector<Text> reasons;  // why each login window opened
  int verifications = 0;
};

/// Records what a command reported.
class RecordingProgress : public Progress {
 public:
  void listingCleared() override { ++clears; }
  void rowsAdded(std::size_t first, std::size_t count) override {
    added.push_back({first, count});
    if (onRowsAdded) onRowsAdded();
  }
  void batchStarted(std::shared_ptr<const Batch> shown) override {
    batch = std::move(shown);
    ++batches;
  }
  void rowsChanged(std::size_t first, std::size_t last) override {
    changed.push_back({first, last});
  }
  void counts(const RunCounts& value) override {
    lastCounts = value;
    if (onCounts) onCounts(value);
  }
  void status(const Text& text) override { statuses.push_back(text); }
  void sessionChanged() override { ++sessionChanges; }

  int clears = 0;
  std::vector<std::pair<std::size_t, std::size_t>> added;
  std::function<void()> onRowsAdded;   // runs as rows are told (a stop, say)
  std::shared_ptr<const Batch> batch;  // the last batch begun
  int batches = 0;
  std::vector<std::pair<std::size_t, std::size_t>> changed;
  RunCounts lastCounts;
  std::function<void(const RunCounts&)> onCounts;  // sees every count told
  std::vector<Text> statuses;
  int sessionChanges = 0;
};

}  // namespace netdisk::testing
