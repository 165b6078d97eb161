// A back end for tests: keys come from a script, pauses return at once and are recorded with
// the screen they showed, bells are counted.
#pragma once

#include <deque>
#include <stdexcept>
#include <vector>

#include "platform/console.h"

namespace veldran::platform {

// Thrown when the program waits for a key and the script has none left.
struct ScriptEnd : std::runtime_error {
  ScriptEnd() : std::runtime_error("key script exhausted") {}
};

class ScriptedBackend : public Backend {
 public:
  struct Pause {
    int ms;
    Screen screen;  // what the screen showed during the pause (blank when not recorded)
  };

  // Keys the user types once the program waits for one: they arrive together, so the
  // program finds them all waiting (typed ahead) as it goes on.
  void type(std::vector<int> keys);
  // Plain text typed in one go.
  void type(const char* text);
  // Keys the user types during the next pause.
  void type_during_pause(std::vector<int> keys);

  int bells() const { return bells_; }
  const std::vector<Pause>& pauses() const { return pauses_; }
  int presents() const { return presents_; }
  // Key codes still unread by the program, waiting ones and scripted ones.
  std::size_t keys_left() const;
  // Key codes handed to the program so far, and the last batch handed over at a wait.
  std::size_t keys_delivered() const { return delivered_; }
  const std::vector<int>& last_batch() const { return last_batch_; }
  // Key codes a pause released that the program has not polled yet.
  std::size_t keys_arrived() const { return arrived_.size(); }
  // Whether each pause keeps a copy of the screen it showed (on by default).
  void record_screens(bool on) { record_screens_ = on; }

  void present(const Console& con) override;
  void poll_keys(std::deque<int>& keys) override;
  void wait_keys(std::deque<int>& keys) override;
  void pause(int ms) override;
  void bell() override { ++bells_; }

 private:
  struct Batch {
    std::vector<int> keys;
    bool during_pause;
  };
  void release(std::deque<int>& keys);

  std::deque<Batch> script_;
  std::deque<int> arrived_;  // released by a pause, not yet handed to the console
  Screen shown_;             // the screen as last presented
  std::vector<Pause> pauses_;
  std::vector<int> last_batch_;
  std::size_t delivered_ = 0;
  bool record_screens_ = true;
  int bells_ = 0;
  int presents_ = 0;
};

}  // namespace veldran::platform
