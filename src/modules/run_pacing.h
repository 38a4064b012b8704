// When a running simulation ticks and when it draws: a tick every PICKVA.PAUSE milliseconds, a
// picture at most every frame interval, which grows with the number of creatures so that the
// ticks keep most of the time in a crowded world.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorb::quorbsim {

class RunPacing {
 public:
  static constexpr uint64_t FRAME = 40;  // ms between pictures of a small world
  // The host may wait this long for a key without delaying the next tick.
  static constexpr uint64_t HOST_WAIT = 20;

  static uint64_t frameInterval(std::size_t creatures) { return FRAME + creatures / 25; }

  void start(uint64_t now) { nextTick_ = lastPicture_ = now; }
  bool tickDue(uint64_t now) const { return now >= nextTick_; }
  void ticked(uint64_t now, uint16_t pause) { nextTick_ = now + pause; }
  bool pictureDue(uint64_t now, std::size_t creatures) const {
    return now - lastPicture_ >= frameInterval(creatures);
  }
  void pictured(uint64_t now) { lastPicture_ = now; }
  // Whether there is time to let the host wait for a key before the next tick.
  bool timeToWait(uint64_t now) const { return nextTick_ >= now + HOST_WAIT; }

 private:
  uint64_t nextTick_ = 0;
  uint64_t lastPicture_ = 0;
};

}  // namespace quorb::quorbsim
