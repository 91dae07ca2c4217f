#pragma once
// Mud islands: wobbly discs of land that drop in with a splash, block movement and sight, grow
// algae on their shores and, for half of them, sink after a while. Touching islands form one
// landmass; at most 12 separate standing landmasses (and 64 islands in all) exist at a time.
//
// IslandField owns the islands, the splash ripples and droplets and the cached drawing; it
// keeps the pond's land mask (Pond::landMask) and answers the line-of-sight question that eyes
// and predators ask through Pond::hooks.sightBlocked (see install).
//
// Clocks: animateIslands runs once per unpaused update tick (drop and sink animations, ripples,
// droplets); stepIslands once per simulation step (island lives). Narration is reached only
// through the hooks in IslandEvents; an empty hook does nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/random.h"
#include "base/result.h"
#include "game/predators/predator.h"
#include "game/world/pond.h"

namespace platform {
class Canvas;
class Image;
struct Rect;
}

namespace game {

inline constexpr int kMaxLandmasses = 12;      // separate standing landmasses
inline constexpr int kMaxIslands = 64;         // islands in all, sinking ones included
inline constexpr int kIslandShapeSamples = 32; // radius factors around an island
inline constexpr int kDropFrames = 24;         // update ticks of the drop animation
inline constexpr int kSinkFrames = 60;         // update ticks of the sink animation
inline constexpr double kMinIslandRadius = 20;
inline constexpr double kMaxIslandRadius = 100;
inline constexpr double kPredatorLandRadius = 16.2;  // a predator's body radius for land
inline constexpr int kShorePoints = 64;


struct Island {
  double X = 0, Y = 0;            // centre in world pixels
  double R = 0;                   // base radius, 20 to 100
  std::vector<double> Shape;      // radius factors at 32 directions; empty: a circle
  bool Sinks = false;             // sinks when Life runs out
  int Life = 0;                   // simulation steps left (when Sinks)
  std::int64_t Seed = 0;          // seed of everything drawn about this island later
  int drop = kDropFrames;         // frames since dropped, up to 24 (settled)
  int sinking = 0;                // 0 standing; frames since sinking began, from 1
  std::vector<std::pair<double, double>> fringePts;  // shore points, made on first use

  // Radius in direction theta (radians, 0 along +x, clockwise on screen).
  double radiusAt(double theta) const;
  // Largest distance from the centre any part of the outline reaches: the largest shape
  // factor (at least 1.4) times R.
  double reach() const;
  // Whether (x, y) is on the island.
  bool contains(double x, double y) const;
  // Drawing factors: size (drop bounce, sinking), colour strength, worth drawing.
  double scale() const;
  double opacity() const { return sinking > 0 ? scale() : 1.0; }
  bool visible() const { return scale() > 0.05; }
  bool settled() const { return drop >= kDropFrames; }
  bool standing() const { return sinking == 0; }
  // Seeds of the shore points and the shore patches (Seed + 1, Seed + 2, wrapping).
  std::uint64_t seedPlus(std::uint64_t k) const { return static_cast<std::uint64_t>(Seed) + k; }
};
using IslandPtr = std::shared_ptr<Island>;

// A new standing island at (x, y) with random radius, shape, seed and life. Draws from g in a
// fixed order.
IslandPtr newIsland(base::Rng& g, double x, double y);

// Whether the outlines of a and b overlap along the line between their centres.
bool islandsTouch(const Island& a, const Island& b);

// An expanding (splash) or closing (sinking) water ring.
struct Ripple {
  double x = 0, y = 0, r = 0;
  std::vector<double> shape;
  int age = 0;         // frames since it began
  bool closing = false;
  int frames() const { return closing ? 70 : 90; }
};

// A drop of water or mud flying off a splash.
struct Droplet {
  double x = 0, y = 0, vx = 0, vy = 0;
  int life = 0;  // frames left
  bool mud = false;
};

// Where a creature ended after being moved off land.
enum class AshoreOutcome {
  kNone,   // it was not on land
  kFreed,  // slid along the shore or went back to where it came from
  kStuck,  // lifted to the nearest clear spot (or left where it was when none was found)
};

struct IslandEvents {
  // An island starts sinking: "island_sink" near (x, y) within `radius`.
  std::function<void(double x, double y, double radius)> islandSink;
  // A creature was stopped by a shore ("blocked_island") or stranded ("stuck_ashore").
  std::function<void(const SwimletPtr& s)> blockedIsland;
  std::function<void(const SwimletPtr& s)> stuckAshore;
};

// Turns the creature's legs by at most 6 degrees toward the coast direction closest to where
// it was going; nothing for a swarming creature or a zero normal.
void turnAlongShore(Swimlet& s, double nx, double ny);

class IslandArt;

class IslandField {
 public:
  IslandField();
  ~IslandField();
  IslandField(const IslandField&) = delete;
  IslandField& operator=(const IslandField&) = delete;

  // --- the islands ---
  const std::vector<IslandPtr>& islands() const { return islands_; }
  int count() const { return static_cast<int>(islands_.size()); }
  const std::vector<Ripple>& ripples() const { return ripples_; }
  const std::vector<Droplet>& droplets() const { return droplets_; }
  // Groups of touching islands (indices into islands()), in the order of their first island.
  std::vector<std::vector<int>> landmasses() const;
  // Landmasses with at least one island that is not sinking.
  int standingLandmasses() const;

  // --- land and sight ---
  // Points pond.hooks.sightBlocked at this field (the field and the pond must outlive the hook).
  void install(Pond& pond) const;
  // Recomputes pond.landMask from every island (world-sized; all water without islands).
  void rebuildIslandMask(Pond& pond) const;
  // Whether land lies on the straight line between the points (end points never count).
  bool sightBlocked(const Pond& pond, double x0, double y0, double x1, double y1) const;
  // Whether the mask marks pixel index idx as land (false for an empty mask or a bad index).
  static bool islandAtIndex(const Pond& pond, std::int64_t idx);

  // --- dropping, sinking, clocks ---
  // Makes an island at (x, y) from g and adds it (see addIsland). False when refused.
  bool dropIsland(Pond& pond, std::span<const PredatorPtr> predators, double x, double y,
                  base::Rng& g = base::sharedRng());
  // Adds a made island: refused (false, nothing changes) when it would be a 13th separate
  // standing landmass or the 65th island. Otherwise the mask is rebuilt, algae under land
  // drowns, the algae ring is painted, creatures and predators are pushed ashore, and the
  // island splashes.
  bool addIsland(Pond& pond, std::span<const PredatorPtr> predators, IslandPtr island);
  // Starts sinking the whole landmass under (x, y); false when there is none or the island
  // there is already sinking.
  bool removeIslandAt(double x, double y);
  // The splash: one ripple and 18 droplets, made from the island's seed.
  void kerplop(Island& island);
  // One simulation step of island lives.
  void stepIslands();
  // One update tick of drop, sinking, ripple and droplet animation.
  void animateIslands(Pond& pond);
  // No islands, ripples or droplets; the mask is rebuilt.
  void clearIslands(Pond& pond);
  // Replaces the islands with loaded ones (settled and standing), rebuilds the mask, drowns the
  // algae under land and grows the shores at once. Islands wholly outside the pond's world are
  // left out; more than 64 islands are refused as islandsFromJson refuses them (nothing changes).
  base::Status loadIslands(Pond& pond, std::vector<Island> loaded);
  // Moves islands, ripples and droplets with the world (now W x H) and forgets the shore points;
  // islands wholly outside the world are removed. The caller rebuilds the mask afterwards.
  void shiftWorld(double dx, double dy, int W, int H);

  // --- shores ---
  // Every living creature, then every predator, off land.
  void pushEverythingAshore(Pond& pond, std::span<const PredatorPtr> predators) const;
  // Every living creature off land (after a simulation step), with the narration events.
  void swimletsAshore(Pond& pond) const;
  // One creature off land, without events.
  AshoreOutcome swimletAshore(Pond& pond, Swimlet& s) const;
  // Whether any cell of the creature lies on a land pixel.
  static bool swimletOnLand(const Pond& pond, const Swimlet& s);
  // One predator off land (a predator still walking in ends its walk there); every predator
  // of a list.
  void predatorAshore(const Pond& pond, Predator& p) const;
  void predatorsAshore(const Pond& pond, std::span<const PredatorPtr> predators) const;
  // The predator land test: its pixel or one of 8 points 16.2 around it is land (points
  // outside the world are water).
  static bool bodyOnIsland(const Pond& pond, double x, double y);
  // Unit vector from land toward water at (x, y).
  std::pair<double, double> shoreNormal(const Pond& pond, double x, double y) const;
  // The nearest point inside the world where bodyOnIsland is false; (x, y) when none.
  static std::pair<double, double> nearestClearSpot(const Pond& pond, double x, double y);
  // The island's 64 shore points (made on first use from Seed + 1).
  static const std::vector<std::pair<double, double>>& fringe(Island& island);
  // Paints the ring of shore algae (value 3) around the island.
  static void placeFringe(Pond& pond, Island& island);
  // Two to four spots on the outline for shore patches, away from other islands.
  std::vector<std::pair<int, int>> shorePatchSpots(const Island& island, base::Rng& g) const;
  // Starts the shore patches (when the island settles) / grows them at once (on load).
  void sproutShore(Pond& pond, const Island& island) const;
  void growShoreNow(Pond& pond, const Island& island) const;

  // --- JSON (the "islands" list of the world save) ---
  base::OrderedJson toJson() const;

  // --- drawing (islands_draw.cpp) ---
  // Ripples, land (settled land from the cached layer), shore plants and droplets.
  void draw(platform::Canvas& screen, const Pond& pond);
  // Settled, standing islands on the minimap, scaled by (sx, sy).
  void drawMinimapIslands(platform::Canvas& minimap, double sx, double sy) const;
  // Releases the cached images (they are made again when needed).
  void releaseImages();
  // How often the cached layer has been redrawn (for tests and the health of the cache).
  int layerRedraws() const;
  // The cached layer of settled land (invalid when there is none) and the disjoint rectangles
  // of it that hold all its land: the screen gets the layer through these alone.
  platform::Image layerImage() const;
  std::vector<platform::Rect> layerBoxes() const;

  IslandEvents events;

 private:
  void startSinking(Island& island);
  void noteSink(const Island& island) const;

  std::vector<IslandPtr> islands_;
  std::vector<Ripple> ripples_;
  std::vector<Droplet> droplets_;
  std::unique_ptr<IslandArt> art_;
};

// Which limit refused a drop, as shown: "(12)" when the separate standing landmasses are at
// their limit, "(64 in all)" when the islands in all (sinking ones included) are.
std::string islandLimitReached(const IslandField& field);
// The status text of a refused drop: "Too many islands (12)" or "Too many islands (64 in all)".
std::string tooManyIslandsText(const IslandField& field);

// Whether no part of the island's outline (1.4 R around its centre) lies in a W x H world.
bool islandOutsideWorld(const Island& island, int W, int H);
// The one limit on a list of islands from outside: at most 64, the most the game ever holds.
base::Status checkIslandCount(std::size_t n);

// What an island read from a file may hold besides R and its shape: a centre within a million
// pixels of the world's corner (either sign) and a life from 0 to a million steps (the game
// gives 7200 to 14399 and only counts down, stopping at 0).
inline constexpr double kMaxIslandCoord = 1e6;
inline constexpr int kMaxIslandLife = 1'000'000;

// The JSON form of one island (seven keys, always written).
base::OrderedJson toJson(const Island& island);
// Reads one island strictly: a centre within the limits above, R from 20 to 100, a shape of 32
// factors (each above 0 and at most 2) or none, a life within the limits, an integer seed.
// "x", "y" and "r" are required. On failure `out` is unchanged.
base::Status fromJson(Island& out, const base::Json& j);
// Reads the "islands" list of a world of W x H: at most 64 islands (checkIslandCount), each read
// as above; islands wholly outside the world are dropped, as a resize drops them.
base::Result<std::vector<Island>> islandsFromJson(const base::Json& list, int W, int H);

// The viewer command that drops a mud island. The grid reference, the random spot, the
// highlight and the narration come from the callers' parts of the game.
struct MudCommandHooks {
  // The pond point of a grid reference such as "C4"; nothing when it is not one.
  std::function<std::optional<std::pair<double, double>>(const std::string& ref)> gridPoint;
  // A random spot of the visible world.
  std::function<std::pair<double, double>()> randomWorldSpot;
  std::function<void(int kind, const std::string& text)> addHighlight;
  // A chatter event near a point; vars holds the blanks.
  std::function<void(const std::string& trigger, const std::vector<std::pair<std::string, std::string>>& vars,
                     double x, double y, double radius)>
      chatterNear;
};
// False (nothing dropped) when `arg` is not empty and not a grid reference; true otherwise,
// also when the drop was refused (announced as "<viewer>: too many islands (12)").
bool chatMud(IslandField& field, Pond& pond, std::span<const PredatorPtr> predators, const std::string& viewer,
             const std::string& arg, const MudCommandHooks& hooks, base::Rng& g = base::sharedRng());

}  // namespace game
