// The cell reader on any text. Properties: a refused read leaves the cell as it was and says
// where ("cell: ..."); the same text gives the same answer twice; what is read stays within
// the reader's limits and writes back and reads again to the same cell.
#include "base/json.h"
#include "fuzz_check.h"
#include "game/creatures/cell.h"

namespace {

using fuzz::check;

game::Cell sentinel() {
  game::Cell c;
  c.cellType = game::kEye;
  c.size = 8;
  c.maxSize = 10;
  c.legLength = 3;
  c.eyeRange = 40;
  c.cellColor = {1, 2, 3, 255};
  c.breederCountdown = c.breederCount = 2;
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::quietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto json = base::parseJson(fuzz::text(data, size));
  if (!json) return 0;
  static const game::Cell kBefore = sentinel();
  game::Cell c = kBefore, again = kBefore;
  const base::Status st = game::fromJson(c, *json);
  const base::Status st2 = game::fromJson(again, *json);
  check(st.ok() == st2.ok() && st.message() == st2.message(), "the same answer twice", st.message());
  check(c == again, "the same cell twice");
  if (!st.ok()) {
    check(c == kBefore, "a refused read leaves the cell unchanged", st.message());
    check(st.message().rfind("cell: ", 0) == 0, "a refusal says where", st.message());
    return 0;
  }
  check(c.size >= 0 && c.size <= game::kMaxCellSize, "size within limits");
  check(c.maxSize >= game::kMinMaxSize && c.maxSize <= game::kMaxCellSize, "max_size within limits");
  check(c.legLength >= 0 && c.legLength <= game::kMaxLegLength, "leg length within limits");
  check(c.eyeRange >= 0 && c.eyeRange <= game::kMaxEyeRange, "eye range within limits");
  check(c.cellType >= 0 && c.cellType < game::kNumCellTypes, "cell type within limits");

  const std::string written = base::toIndentedJson(game::toJson(c));
  auto back = base::parseJson(written);
  check(back.ok(), "what is written parses", written);
  game::Cell c2 = kBefore;
  const base::Status st3 = game::fromJson(c2, *back);
  check(st3.ok(), "what is written reads again", st3.message());
  check(c2 == c, "what is written reads again the same", written);
  return 0;
}
