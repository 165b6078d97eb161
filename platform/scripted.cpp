/*
 * Plays key batches from one queue, in the order they were added. A wait takes the front batch, of
 * either kind, only when no key is pending. A pause takes it only if it is marked for a pause, and
 * parks its keys in arrived_ until the next poll or wait.
 */
#include "platform/scripted.h"

#include <utility>

namespace veldran::platform {

void ScriptedBackend::type(std::vector<int> keys) {
  script_.push_back({std::move(keys), false});
}

void ScriptedBackend::type(const char* text) {
  std::vector<int> keys;
  for (const char* p = text; *p != '\0'; ++p) keys.push_back(static_cast<unsigned char>(*p));
  type(std::move(keys));
}

void ScriptedBackend::type_during_pause(std::vector<int> keys) {
  script_.push_back({std::move(keys), true});
}

std::size_t ScriptedBackend::keys_left() const {
  std::size_t n = arrived_.size();
  for (const Batch& batch : script_) n += batch.keys.size();
  return n;
}

void ScriptedBackend::present(const Console& con) {
  if (record_screens_) shown_ = con.screen();
  ++presents_;
}

void ScriptedBackend::release(std::deque<int>& keys) {
  keys.insert(keys.end(), arrived_.begin(), arrived_.end());
  arrived_.clear();
}

void ScriptedBackend::poll_keys(std::deque<int>& keys) {
  release(keys);
}

void ScriptedBackend::wait_keys(std::deque<int>& keys) {
  release(keys);
  // Keys parked by a pause satisfy this wait, so the script does not advance and last_batch_ keeps
  // its value.
  if (!keys.empty()) return;
  if (script_.empty()) throw ScriptEnd();
  last_batch_ = std::move(script_.front().keys);
  script_.pop_front();
  delivered_ += last_batch_.size();
  keys.insert(keys.end(), last_batch_.begin(), last_batch_.end());
}

void ScriptedBackend::pause(int ms) {
  pauses_.push_back({ms, record_screens_ ? shown_ : Screen{}});
  // Only the front batch counts: an ordinary one there holds back a pause batch queued behind it.
  if (!script_.empty() && script_.front().during_pause) {
    const Batch batch = std::move(script_.front());
    script_.pop_front();
    delivered_ += batch.keys.size();
    arrived_.insert(arrived_.end(), batch.keys.begin(), batch.keys.end());
  }
}

}  // namespace veldran::platform
