// The game's keyboard shortcuts, as one table in the order they are tried (the order matters
// where keys share letters), and the pointer's actions on the pond while no window or text
// field has the keyboard.
#include "base/log.h"
#include "game/algae/algae.h"
#include "game/creatures/breeding.h"
#include "game/shell/game.h"

namespace game {

void Game::buildShortcuts() {
  Shortcuts& k = shortcuts;
  // 2. Pause.
  k.add({Key::P}, Fires::OnHold, [this] {
    setPaused(!paused);
    return true;
  });
  // 3. Bite.
  k.add({Key::Space}, Fires::OnHold, [this] {
    if (!hasLeadPredator()) return false;
    startLeadBite();
    return true;
  });
  // 4-5. Fullscreen.
  k.add({Key::F11}, Fires::OnHold, [this] {
    tickHost_->setFullscreen(!tickHost_->isFullscreen());
    return true;
  });
  k.add({Key::Escape}, Fires::OnPress, [this] {
    editorEscape(*tickHost_);
    return true;
  });
  // 6-9. About box, chatter, names, console.
  k.add({Key::I, Mods::NoCtrl}, Fires::OnPress, [this] {
    about.toggle();
    return true;
  });
  k.add({Key::C, Mods::NoCtrl}, Fires::OnPress, [this] {
    narration.setChatterHidden(!narration.chatterHidden());
    setStatus(std::string("Chatter: ") + (narration.chatterHidden() ? "Off" : "On"));
    base::debugf("%s", statusMsg);
    return true;
  });
  k.add({Key::L, Mods::NoCtrl}, Fires::OnHold, [this] {
    narration.setNamesHidden(!narration.namesHidden());
    setStatus(std::string("Names: ") + (narration.namesHidden() ? "hidden" : "shown"));
    return true;
  });
  k.add({Key::Slash}, Fires::OnPress, [this] {
    console.open();
    return true;
  });
  // 10-11. Leaderboard, designer.
  k.add({Key::Tab}, Fires::OnHold, [this] {
    board.toggle();
    return true;
  });
  k.add({Key::E}, Fires::OnHold, [this] {
    designer.toggle();
    return true;
  });
  // 12. Pointer.
  k.every([this] {
    if (in.usingTouch()) touchWorld();
    else pointerActions();
  });
  // 13-14. Side panel, paint mode.
  k.add({Key::H}, Fires::OnHold, [this] {
    sidePanel.panelHidden = !sidePanel.panelHidden;
    return true;
  });
  k.add({Key::T}, Fires::OnHold, [this] {
    paintMode = !paintMode;
    setStatus(std::string("Paint mode: ") + (paintMode ? "On" : "Off"));
    base::debugf("Pointer: paint mode %s", paintMode ? "on" : "off");
    return true;
  });
  // 15-16. Speed.
  k.add({Key::ArrowLeft}, Fires::OnHold, [this] {
    if (speedLevel <= 0) return false;
    --speedLevel;
    base::debugf("Speed decreased to level %d", speedLevel);
    return true;
  });
  k.add({Key::ArrowRight}, Fires::OnHold, [this] {
    if (speedLevel >= 10) return false;
    ++speedLevel;
    base::debugf("Speed increased to level %d", speedLevel);
    return true;
  });
  // 17-18. Text size.
  k.add({Key::Equal, Mods::Ctrl}, Fires::OnPress, [this] {
    changeTextSize(+1);
    return true;
  });
  k.add({Key::Minus, Mods::Ctrl}, Fires::OnPress, [this] {
    changeTextSize(-1);
    return true;
  });
  // 19-20. Carrying capacity.
  k.add({{Key::ArrowUp}, {Key::Equal, Mods::NoCtrl}}, Fires::OnHold, [this] {
    Pond& pond = world.pond;
    if (pond.carryingCapacity >= 150) return false;
    pond.carryingCapacity = std::min(150, pond.carryingCapacity + 10);
    base::logf("Carrying capacity increased to %d", pond.carryingCapacity);
    return true;
  });
  k.add({{Key::ArrowDown}, {Key::Minus, Mods::NoCtrl}}, Fires::OnHold, [this] {
    Pond& pond = world.pond;
    if (pond.carryingCapacity <= 10) return false;
    pond.carryingCapacity = std::max(10, pond.carryingCapacity - 10);
    base::logf("Carrying capacity decreased to %d", pond.carryingCapacity);
    return true;
  });
  // 21-22. Save and load.
  k.add({Key::S, Mods::Ctrl}, Fires::OnHold, [this] {
    saveGameByKey();
    return true;
  });
  k.add({Key::L, Mods::Ctrl}, Fires::OnHold, [this] {
    loadGameByKey();
    return true;
  });
  // 23. New world. Keys are not read while the prompt shows, so the latch of a Shift+N still
  // held when the prompt closes keeps it from opening again.
  k.add({Key::N, Mods::ShiftNoCtrl}, Fires::OnHold, [this] {
    openNewWorldPrompt();
    return true;
  });
  // 24. Streaming.
  k.add({Key::Y, Mods::Ctrl}, Fires::OnHold, [this] {
    toggleStreaming();
    return true;
  });
  // 25-28. Predators.
  k.add({Key::A}, Fires::OnHold, [this] {
    if (!hasLeadPredator()) return false;
    toggleLeadAuto();
    return true;
  });
  k.add({Key::M}, Fires::OnHold, [this] {
    if (!hasLeadPredator()) return false;
    toggleLeadHuntMode();
    return true;
  });
  k.add({Key::BracketRight}, Fires::OnHold, [this] {
    addPredatorByKey();
    return true;
  });
  k.add({Key::BracketLeft}, Fires::OnHold, [this] {
    removePredatorByKey();
    return true;
  });
  // 29. Favourite.
  k.add({Key::F}, Fires::OnHold, [this] {
    addHoveredFavorite();
    return true;
  });
  // 30. Swarm.
  k.add({Key::B}, Fires::OnHold, [this] {
    startSwarmByKey();
    return true;
  });
  // The pond's story.
  k.add({Key::G, Mods::NoCtrl}, Fires::OnHold, [this] {
    toggleStory();
    return true;
  });
}

void Game::handleKeys(platform::Host& host) {
  tickHost_ = &host;
  // 1. Steering of the lead predator: held keys, no latch.
  world.predators.steer(in.held(Key::Comma), in.held(Key::Period), in.shift());
  shortcuts.update(in);
}

void Game::pointerActions() {
  if (about.tookPointer()) return;  // the press that closed the about box, still held
  const int x = in.x, y = in.y;
  if (in.held(Key::D)) {
    // Island mode: nothing else of the pointer acts while D is held.
    if (!paused && inWorldView(x, y)) {
      if (in.primaryJustPressed()) {
        if (dropIslandAt(x, y)) {
          base::debugf("Pointer: island dropped at %d,%d", x, y);
          noteIslandDrop(x, y);
        } else {
          setStatus(tooManyIslandsText(world.islands));
        }
      } else if (in.secondaryJustPressed()) {
        removeIslandAt(x, y);
      }
    }
    return;
  }
  if (paused || !inWorldView(x, y) || scrollDragging() || designer.placing()) return;
  if (paintMode ? in.down[0] : in.primaryJustPressed()) {
    if (addSwimletAt(world.pond, x, y)) base::debugf("Pointer: swimlet added at %d,%d", x, y);
  }
  const int dx = x - world.pond.lastFoodX, dy = y - world.pond.lastFoodY;
  if (in.secondaryJustPressed() || (paintMode && in.down[1] && dx * dx + dy * dy >= 400)) addFood(world.pond, x, y);
}

}  // namespace game
