/*
 * Opens the prompt and turns fresh presses of Y or N, or the end of the time, into one answer that
 * closes it.
 */
#include "game/ui/new_world_prompt.h"

namespace game {

void NewWorldPrompt::open(TimePoint now, bool nStillHeld) {
  showNewWorldPrompt = true;
  promptStartTime = now;
  promptTimeout = kTimeout;
  nPressed = nStillHeld;
}

NewWorldPrompt::Answer NewWorldPrompt::answer(const Input& in, TimePoint now) {
  if (!showNewWorldPrompt) return Answer::None;
  const bool yHeld = in.held(Key::Y);
  const bool nHeld = in.held(Key::N);
  Answer a = Answer::None;
  // The time is checked first, so a key pressed at five seconds or later gives TimedOut.
  if (now - promptStartTime < promptTimeout) {
    if (yHeld && !yPressed) {
      showNewWorldPrompt = false;
      yPressed = true;
      a = Answer::Yes;
    } else if (nHeld && !nPressed) {
      nPressed = true;
      showNewWorldPrompt = false;
      a = Answer::No;
    }
    if (!yHeld) yPressed = false;
    if (!nHeld) nPressed = false;
  } else {
    showNewWorldPrompt = false;
    a = Answer::TimedOut;
  }
  return a;
}

}  // namespace game
