#pragma once
// A keyboard shortcut table: rows of keys with their modifiers and an action, run in order
// once per tick. A row keeps its own latch, so a held key acts once per press.
#include <functional>
#include <string>
#include <vector>

#include "game/ui/input.h"

namespace game {

// Which modifiers a chord asks for. Any: whatever is held. Ctrl: Ctrl or Cmd held. NoCtrl:
// neither held. ShiftNoCtrl: Shift held and neither Ctrl nor Cmd. "Held" counts also what was
// held as the chord's key went down (Input::ctrlOrCmd(key)), so a chord sent at once is read
// whole.
enum class Mods { Any, Ctrl, NoCtrl, ShiftNoCtrl };

struct Chord {
  Key key;
  Mods mods = Mods::Any;
};

// How a row fires.
//  OnHold: once per hold of the chord; an action that gives false has not taken the press and
//          is tried again on the next tick while the chord is still held.
//  OnPress: on the tick the key goes down (physical or virtual), whatever the action gives.
enum class Fires { OnHold, OnPress };

class Shortcuts {
 public:
  using Action = std::function<bool()>;

  // A row: any of the chords fires it (they share one latch).
  void add(std::vector<Chord> chords, Fires fires, Action act);
  void add(Chord chord, Fires fires, Action act) { add(std::vector<Chord>{chord}, fires, std::move(act)); }
  // A row that runs on every tick, in its place in the order (pointer actions between keys).
  void every(std::function<void()> act);

  // Runs the rows in the order they were added.
  void update(const Input& in);

  std::size_t size() const { return rows_.size(); }

 private:
  struct Row {
    std::vector<Chord> chords;
    Fires fires = Fires::OnHold;
    Action act;
    std::function<void()> always;
  };
  static bool modsHold(const Input& in, const Chord& c);
  std::vector<Row> rows_;
  std::vector<bool> latched_;
};

}  // namespace game
