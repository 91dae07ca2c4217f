/*
 * Runs a table of key rows once per tick, in the order they were added. rows_ and latched_ are
 * parallel, so whatever adds a row must add its latch too.
 */
#include "game/ui/shortcuts.h"

namespace game {

void Shortcuts::add(std::vector<Chord> chords, Fires fires, Action act) {
  rows_.push_back(Row{std::move(chords), fires, std::move(act), {}});
  latched_.push_back(false);
}

void Shortcuts::every(std::function<void()> act) {
  rows_.push_back(Row{{}, Fires::OnHold, {}, std::move(act)});
  latched_.push_back(false);
}

bool Shortcuts::modsHold(const Input& in, const Chord& c) {
  switch (c.mods) {
    case Mods::Any:
      return true;
    case Mods::Ctrl:
      return in.ctrlOrCmd(c.key);
    case Mods::NoCtrl:
      return !in.ctrlOrCmd(c.key);
    case Mods::ShiftNoCtrl:
      return in.shift(c.key) && !in.ctrlOrCmd(c.key);
  }
  return false;
}

void Shortcuts::update(const Input& in) {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    Row& row = rows_[i];
    if (row.always) {
      row.always();
      continue;
    }
    if (row.fires == Fires::OnPress) {
      // The break keeps the row to one action per tick, even when two of its chords go down
      // together.
      for (const Chord& c : row.chords)
        if (modsHold(in, c) && in.justPressed(c.key)) {
          row.act();
          break;
        }
      continue;
    }
    // The latch opens only when no chord is held, so passing from one chord to another without a
    // gap does not fire again.
    bool held = false;
    for (const Chord& c : row.chords) held = held || (modsHold(in, c) && in.held(c.key));
    if (!held) {
      latched_[i] = false;
      continue;
    }
    if (!latched_[i] && row.act()) latched_[i] = true;
  }
}

}  // namespace game
