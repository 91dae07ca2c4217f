/*
 * Supplies the text of three pages and turns a tick's input into paging, scrolling or closing of
 * the box. update() works on page_ and scroll_, while the drawing asks pageLines() for the text of
 * page_ and writes back maxScroll_, lineHeight_ and screenK_. update() therefore scrolls by the
 * measures of the last drawing, and until there has been one maxScroll_ is 0 and nothing scrolls.
 */
#include "game/ui/about.h"

#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "platform/embedded.h"

namespace game {

namespace {
constexpr int kArrowStep = 8;
constexpr int kWheelStep = 3;
}  // namespace

// A tab inside a row splits it into a left and a right column when drawn; a row without one runs
// across the full width. The first row is the one the drawing colours as the title.
std::vector<std::string> howToLines(bool touch, bool streaming) {
  std::vector<std::string> l = {
      "How to play",
      "Rozirozu are little creatures made of cells. They swim, eat the green",
      "algae, breed and evolve on their own. The tardigrades hunt them.",
      "Help them along, or don't, and watch what evolves.",
      "",
  };
  // The touch page returns here, so streaming has no effect on it.
  if (touch) {
    for (const char* s : {"Tap: use the tool (Swimlet, Algae, Mud, Sink)\tDrag: keep using it",
                          "Two fingers: plant algae\tHold on the water: drop a mud island",
                          "Hold on an island: sink it\tPause, then touch a swimlet: inspect it",
                          "Keep: make that swimlet a favorite\tSlower / Faster: speed",
                          "Stick: steer the predator\tBite: bite",
                          "Menu: swarm, predators, room, names,\tchatter, text size, save, load, new world, story", "",
                          "Tap to close"})
      l.emplace_back(s);
    return l;
  }
  for (const char* s : {"Click: add a swimlet\tRight-click: plant algae",
                        "T: Paint mode (hold to keep adding)\tB: start a swarm",
                        "D + click: drop a mud island\tD + right-click: sink one",
                        "P: pause; hover a swimlet to inspect it\tF (paused): keep it as a favorite",
                        "E: design your own swimlet\tTab: leaderboard",
                        "Left / Right: speed\tUp / Down: room for more or fewer swimlets",
                        "] / [: more or fewer predators\tA: auto hunt (the predator hunts alone)",
                        ", / . : steer the predator (Shift: back)\tSpace: bite",
                        "M: predator keeps or switches prey\t/ : commands (!food C4, !name Bob)",
                        "L: names over swimlets\tC: chatter on or off", "H: side panel\tI: this help (Tab: About)",
                        "Ctrl + = / -: bigger or smaller text\tF11: fullscreen",
                        "Ctrl+S: save the world\tCtrl+L: load it", "Shift+N: new world\tClose the window: quit",
                        "G: the pond's story (every family over the run)"})
    l.emplace_back(s);
  l.emplace_back(streaming ? "Ctrl+Y: go live, or stop\tEsc: close this, the editor, fullscreen"
                           : "Esc: close this, the editor, fullscreen");
  l.emplace_back("");
  l.emplace_back("Tab: about Rozirozu   Esc or I: close");
  return l;
}

std::vector<std::string> aboutLines() {
  return {
      std::string("Rozirozu ") + ROZIROZU_VERSION,
      "An evolution simulator: creatures made of cells feed, breed",
      "and evolve, hunted by tardigrades, while viewers lend a hand.",
      "",
      "Made by the Rozirozu makers, for ponds watched alone or together.",
      "Thanks to everyone who named a swimlet or dropped some food.",
      "",
      "Text is set in Noto Sans by the Noto Project Authors, under the",
      "SIL Open Font License 1.1 (Tab shows it). Drawn with SDL2.",
      "",
      "Tab: license   Esc or I: close",
  };
}

// The list is built on the first call and kept for the rest of the run, so the reference stays
// valid. If the embedded file can't be had, the empty list is kept as well and the file isn't
// asked for again.
const std::vector<std::string>& licenseLines() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> out;
    auto bytes = platform::embeddedFile("fonts/OFL.txt");
    if (!bytes) return out;
    std::string text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    // Carriage returns go first, because the trimming below only recognises '\n' and would stop at
    // a '\r'.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    while (!text.empty() && text.back() == '\n') text.pop_back();
    std::size_t start = 0;
    // Blank lines survive as empty entries: "a\n\nb" gives "a", "" and "b". The last line has no
    // break after it, so it leaves the loop through the npos branch.
    while (start <= text.size()) {
      const std::size_t end = text.find('\n', start);
      if (end == std::string::npos) {
        out.push_back(text.substr(start));
        break;
      }
      out.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return out;
  }();
  return lines;
}

// Returns by value, so the cached licence list is copied on each call for page 2.
std::vector<std::string> AboutPages::pageLines(bool touch) const {
  if (page_ == 1) return aboutLines();
  if (page_ == 2) return licenseLines();
  return howToLines(touch, streaming_);
}

// Closing leaves page_ and scroll_ as they were; opening again goes through openHowTo(), which
// resets both.
void AboutPages::toggle() {
  if (open_) {
    open_ = false;
    base::debugf("About: closed");
    return;
  }
  openHowTo();
}

bool AboutPages::openHowTo() {
  open_ = true;
  page_ = 0;
  scroll_ = 0;
  base::debugf("About: page 0 open");
  return true;
}

// maxScroll_ belongs to the page last drawn; draw() clamps again should the page or window have
// changed since.
void AboutPages::scrollBy(int lines) { scroll_ = std::clamp(scroll_ + lines, 0, std::max(0, maxScroll_)); }

// The branches form one chain, so a tick acts on a single key or pointer action, with keys ahead
// of the pointer.
bool AboutPages::update(const Input& in, TimePoint /*now*/) {
  // The press that closes the box stays the box's until the button comes up.
  tookPointer_ = open_ || (tookPointer_ && (in.down[0] || in.down[1]));
  // On the tick after a closing click this returns false, yet tookPointer_ stays true while button
  // 0 or 1 is held.
  if (!open_) return false;
  if (in.justPressed(Key::Escape) || in.justPressed(Key::I)) {
    open_ = false;
  } else if (in.justPressed(Key::Tab)) {
    // Runs 0, 1, 2 and back to 0. The pages differ in length, so each starts at its top.
    page_ = (page_ + 1) % 3;
    scroll_ = 0;
  } else if (in.justPressed(Key::ArrowDown) || in.justPressed(Key::PageDown)) {
    // With 40 lines and 30 visible, maxScroll_ is 10 and two presses go from 0 to 8 to 10.
    scroll_ = std::min(maxScroll_, scroll_ + kArrowStep);
  } else if (in.justPressed(Key::ArrowUp) || in.justPressed(Key::PageUp)) {
    scroll_ = std::max(0, scroll_ - kArrowStep);
  } else if (in.usingTouch()) {
    // A finger drags the page; lifted without dragging, it closes the box.
    if (in.primaryJustPressed()) {
      // Anchors the drag at the touch point and forgets the previous gesture.
      fingerY_ = in.y;
      fingerDrag_ = false;
    } else if (in.down[0]) {
      // The threshold grows with the text: 12 pixels at screenK_ 1, 18 at 1.5. Once set, the flag
      // holds until the next press, so a finger that returns to its start doesn't count as a tap.
      if (std::abs(in.y - fingerY_) >= static_cast<int>(std::ceil(12 * screenK_))) fingerDrag_ = true;
      if (fingerDrag_ && lineHeight_ > 0) {
        // Division drops the part of a line: with 20-pixel lines a move of 47 pixels scrolls 2
        // lines. The anchor then moves by 40, and the remaining 7 pixels count toward the next
        // tick.
        const int lines = (in.y - fingerY_) / lineHeight_;
        if (lines != 0) {
          scrollBy(-lines);
          fingerY_ += lines * lineHeight_;
        }
      }
    } else if (in.wasDown[0] && !fingerDrag_) {
      // Closes on the lift rather than the press, since only then is it known that the finger
      // didn't drag.
      open_ = false;
    }
  } else if (in.primaryJustPressed()) {
    // The pointer's position isn't looked at, so a click inside the box closes it too.
    open_ = false;
  }
  // Stands outside the chain, so the wheel also works on a tick with a key press. A wheel value of
  // 1 moves 3 lines toward the top.
  if (in.wheel() != 0) scrollBy(-static_cast<int>(in.wheel() * kWheelStep));
  if (!open_) base::debugf("About: closed");
  else if (in.justPressed(Key::Tab)) base::debugf("About: page %d open", page_);
  // Also true on the tick that closed the box, as the box used that input.
  return true;
}

}  // namespace game
