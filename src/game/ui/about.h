#pragma once
// The about and help pages: a modal box over the pond, opened with I, by the side panel's help
// button, and once at the first start (the how-to page). Tab cycles three pages: how to play,
// about (name, version, credits) and the font's licence; long pages scroll by 8 lines with the
// arrows, 3 a wheel notch, or by dragging a finger. Escape, I, a click or a tap closes it.
//
// The rules and the pages' lines are in about.cpp, the box's drawing in about_draw.cpp.
#include <string>
#include <vector>

#include "game/ui/screen.h"

namespace game {

// The how-to page for the keyboard and mouse (streaming: whether the Ctrl+Y row shows) or for
// touch; two columns are separated by a tab.
std::vector<std::string> howToLines(bool touch, bool streaming);
std::vector<std::string> aboutLines();
// The font's licence, one entry per line, carriage returns removed, trailing breaks trimmed.
const std::vector<std::string>& licenseLines();

class AboutPages final : public Screen {
 public:
  bool isOpen() const override { return open_; }
  bool takesKeys() const override { return isOpen(); }
  bool update(const Input& in, TimePoint now) override;
  void draw(platform::Canvas& screen, const UiView& view, TimePoint now) const override;
  // I: open on the how-to page, or close.
  void toggle();
  // Opens the how-to page. Gives true when the page really showed (only then is it marked seen).
  bool openHowTo();
  void close() { open_ = false; }
  // The box had the pointer this tick (it was open, or the press that closed it is still held):
  // the panels and the pond under it ignore this tick's press and wheel.
  bool tookPointer() const { return tookPointer_; }
  // Started with streaming enabled: the how-to page lists Ctrl+Y.
  void setStreaming(bool on) { streaming_ = on; }

  int page() const { return page_; }
  int scroll() const { return scroll_; }
  int maxScroll() const { return maxScroll_; }
  // The lines of the page showing.
  std::vector<std::string> pageLines(bool touch) const;

 private:
  void scrollBy(int lines);

  bool open_ = false;
  int page_ = 0;
  mutable int scroll_ = 0;         // clamped by each drawing
  mutable int maxScroll_ = 0;      // set by each drawing
  mutable int lineHeight_ = 0;     // of the last drawing (touch scrolling)
  mutable double screenK_ = 1;
  bool tookPointer_ = false;
  bool streaming_ = false;
  int fingerY_ = 0;
  bool fingerDrag_ = false;
};

}  // namespace game
