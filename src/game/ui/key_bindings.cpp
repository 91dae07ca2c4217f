// The keyboard shortcuts and pointer actions that act on the pond while no window or text
// field has the keyboard. The order matters where keys share letters.
#include "base/log.h"
#include "game/algae/algae.h"
#include "game/creatures/breeding.h"
#include "game/shell/game.h"

namespace game {
namespace {

// Runs action once per press: when held and the latch is clear. The latch is set when action
// gives true, and cleared on a tick where the key is not held.
template <class Action>
void latched(bool held, bool& latch, Action action) {
  if (!held) {
    latch = false;
    return;
  }
  if (!latch && action()) latch = true;
}

}  // namespace

void Game::handleKeys(platform::Host& host) {
  const bool ctrl = in.ctrlOrCmd();
  const bool shift = in.shift();

  // 1. Steering of the lead predator.
  predators.steer(in.held(Key::Comma), in.held(Key::Period), shift);
  // 2. Pause.
  latched(in.held(Key::P), pPressed, [&] {
    setPaused(!paused);
    return true;
  });
  // 3. Bite.
  latched(in.held(Key::Space), spacePressed, [&] {
    if (!hasLeadPredator()) return false;
    startLeadBite();
    return true;
  });
  // 4-5. Fullscreen.
  latched(in.held(Key::F11), f11Pressed, [&] {
    host.setFullscreen(!host.isFullscreen());
    return true;
  });
  if (in.justPressed(Key::Escape)) editorEscape(host);
  // 6-9. About box, chatter, names, console.
  if (in.justPressed(Key::I) && !ctrl) toggleAbout();
  if (in.justPressed(Key::C) && !ctrl) {
    chatterHidden = !chatterHidden;
    setStatus(std::string("Chatter: ") + (chatterHidden ? "Off" : "On"));
  }
  latched(in.held(Key::L) && !ctrl, labelPressed, [&] {
    namesHidden = !namesHidden;
    setStatus(std::string("Names: ") + (namesHidden ? "hidden" : "shown"));
    return true;
  });
  if (in.justPressed(Key::Slash)) openConsole();
  // 10-11. Leaderboard, designer.
  latched(in.held(Key::Tab), tabPressed, [&] {
    toggleBoard();
    return true;
  });
  latched(in.held(Key::E), ePressed, [&] {
    toggleEditor();
    return true;
  });
  // 12. Pointer.
  if (in.usingTouch()) touchWorld();
  else pointerActions();
  // 13-14. Side panel, paint mode.
  latched(in.held(Key::H), hPressed, [&] {
    panelHidden = !panelHidden;
    return true;
  });
  latched(in.held(Key::T), tPressed, [&] {
    paintMode = !paintMode;
    setStatus(std::string("Paint mode: ") + (paintMode ? "On" : "Off"));
    base::debugf("Pointer: paint mode %s", paintMode ? "on" : "off");
    return true;
  });
  // 15-16. Speed.
  latched(in.held(Key::ArrowLeft), leftPressed, [&] {
    if (speedLevel <= 0) return false;
    --speedLevel;
    base::debugf("Speed decreased to level %d", speedLevel);
    return true;
  });
  latched(in.held(Key::ArrowRight), rightPressed, [&] {
    if (speedLevel >= 10) return false;
    ++speedLevel;
    base::debugf("Speed increased to level %d", speedLevel);
    return true;
  });
  // 17-18. Text size.
  if (ctrl && in.justPressed(Key::Equal)) changeTextSize(+1);
  if (ctrl && in.justPressed(Key::Minus)) changeTextSize(-1);
  // 19-20. Carrying capacity.
  latched(in.held(Key::ArrowUp) || (in.held(Key::Equal) && !ctrl), upPressed, [&] {
    if (pond.carryingCapacity >= 150) return false;
    pond.carryingCapacity = std::min(150, pond.carryingCapacity + 10);
    base::logf("Carrying capacity increased to %d", pond.carryingCapacity);
    return true;
  });
  latched(in.held(Key::ArrowDown) || (in.held(Key::Minus) && !ctrl), downPressed, [&] {
    if (pond.carryingCapacity <= 10) return false;
    pond.carryingCapacity = std::max(10, pond.carryingCapacity - 10);
    base::logf("Carrying capacity decreased to %d", pond.carryingCapacity);
    return true;
  });
  // 21-22. Save and load.
  latched(ctrl && in.held(Key::S), sPressed, [&] {
    saveGameByKey();
    return true;
  });
  latched(ctrl && in.held(Key::L), lPressed, [&] {
    loadGameByKey();
    return true;
  });
  // 23. New world (the latch stays while the prompt shows).
  const bool newWorldCombo = shift && !ctrl && in.held(Key::N);
  if (newWorldCombo && !nPressed) {
    nPressed = true;
    openNewWorldPrompt();
  } else if (!newWorldCombo && !showNewWorldPrompt) {
    nPressed = false;
  }
  // 24. Streaming.
  latched(ctrl && in.held(Key::Y), streamPressed, [&] {
    toggleStreaming();
    return true;
  });
  // 25-28. Predators.
  latched(in.held(Key::A), aPressed, [&] {
    if (!hasLeadPredator()) return false;
    toggleLeadAuto();
    return true;
  });
  latched(in.held(Key::M), mPressed, [&] {
    if (!hasLeadPredator()) return false;
    toggleLeadHuntMode();
    return true;
  });
  latched(in.held(Key::BracketRight), addPredPressed, [&] {
    addPredatorByKey();
    return true;
  });
  latched(in.held(Key::BracketLeft), removePredPressed, [&] {
    removePredatorByKey();
    return true;
  });
  // 29. Favourite (the latch is set whenever F is held).
  if (in.held(Key::F)) {
    if (!fPressed) addHoveredFavorite();
    fPressed = true;
  } else {
    fPressed = false;
  }
  // 30. Swarm.
  latched(in.held(Key::B), bPressed, [&] {
    startSwarmByKey();
    return true;
  });
}

void Game::pointerActions() {
  const int x = in.x, y = in.y;
  if (in.held(Key::D)) {
    // Island mode: nothing else of the pointer acts while D is held.
    if (!paused && inWorldView(x, y)) {
      if (in.primaryJustPressed()) {
        if (dropIslandAt(x, y)) noteIslandDrop(x, y);
        else setStatus(tooManyIslandsText());
      } else if (in.secondaryJustPressed()) {
        removeIslandAt(x, y);
      }
    }
    return;
  }
  if (paused || !inWorldView(x, y) || scrollDragging() || editorPlacing()) return;
  if (paintMode ? in.down[0] : in.primaryJustPressed()) {
    if (addSwimletAt(pond, x, y)) base::debugf("Pointer: swimlet added at %d,%d", x, y);
  }
  const int dx = x - pond.lastFoodX, dy = y - pond.lastFoodY;
  if (in.secondaryJustPressed() || (paintMode && in.down[1] && dx * dx + dy * dy >= 400)) addFood(pond, x, y);
}

}  // namespace game
