#pragma once
// "Start a new world?": a modal box answered with Y or N, or left alone for five seconds
// (which keeps the world). While it shows nothing else of the game reads input.
#include "game/ui/screen.h"

namespace game {

class NewWorldPrompt final : public Screen {
 public:
  enum class Answer { None, Yes, No, TimedOut };

  // Opens the box. nStillHeld: the N of the Shift+N that opened it is still down, so it is
  // not taken as the answer.
  void open(TimePoint now, bool nStillHeld);
  bool isOpen() const override { return showNewWorldPrompt; }
  bool takesKeys() const override { return showNewWorldPrompt; }
  // Reads Y and N once per press while open.
  Answer answer(const Input& in, TimePoint now);
  bool update(const Input& in, TimePoint now) override { return answer(in, now) != Answer::None || isOpen(); }
  void draw(platform::Canvas& screen, const UiView& view, TimePoint now) const override;

  static constexpr Duration kTimeout = std::chrono::seconds(5);

 private:
  bool showNewWorldPrompt = false;
  bool yPressed = false;
  bool nPressed = false;
  TimePoint promptStartTime{};
  Duration promptTimeout{0};
};

}  // namespace game
