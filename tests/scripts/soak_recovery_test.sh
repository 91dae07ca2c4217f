#!/usr/bin/env bash
# scripts/soak.d/recovery.awk on small logs: one case per outage shape, each with the recovery
# times it must print (one per fault, in order of start).
set -euo pipefail
awk_file=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0

# frames: "<time> <run> <frames>" lines from a list of "time:run:frames".
frames() { for x in "$@"; do IFS=: read -r t r f <<<"$x"; echo "$t $r $f"; done; }

check() {
  local name=$1 want=$2
  local got
  got=$(awk -v allowed=35 -f "$awk_file" "$tmp/faults" "$tmp/frames" | awk '{ printf "%s%s", sep, $4; sep = " " }')
  if [ "$got" = "$want" ]; then echo "ok: $name"; else echo "FAIL: $name: got '$got', want '$want'"; failed=1; fi
}

# A receiver killed from 100 to 120; frames of its next run from 125.
printf 'receiver_kill 100 120\n' >"$tmp/faults"
frames 90:1:10 99:1:40 121:2:0 125:2:30 >"$tmp/frames"
check "one fault, frames back 5 s after its end" "5.0"

# The encoder killed at 123, before the frames came back: one outage, measured from 123.
printf 'receiver_kill 100 120\nencoder_kill 123 123\n' >"$tmp/faults"
frames 99:1:40 140:2:0 150:2:30 >"$tmp/frames"
check "a fault mid-recovery joins the outage" "27.0 27.0"

# Overlapping faults, given out of order: one outage from the later end.
printf 'offair 110 130\nreceiver_freeze 100 120\n' >"$tmp/faults"
frames 99:1:40 131:1:40 133:1:55 >"$tmp/frames"
check "overlapping faults are one outage" "3.0 3.0"

# Frames back at 170 (50 s late); a fault at 160 comes after the 35 s allowed: the first is late.
printf 'receiver_kill 100 120\nresize 160 160\n' >"$tmp/faults"
frames 99:1:40 170:2:10 >"$tmp/frames"
check "a later fault does not hide a late recovery" "50.0 10.0"

# Frames back at 125, a fault at 130: two outages.
printf 'receiver_kill 100 120\nsaveload 130 131\n' >"$tmp/faults"
frames 99:1:40 125:2:5 131:2:9 133:2:20 >"$tmp/frames"
check "a fault after the recovery is an outage of its own" "5.0 2.0"

# Frames never grow again; a fault whose end never came.
printf 'receiver_kill 100 120\n' >"$tmp/faults"
frames 99:1:40 130:2:0 140:2:0 >"$tmp/frames"
check "frames that never come back" "-1.0"
printf 'receiver_freeze 100 -\n' >"$tmp/faults"
frames 99:1:40 130:1:80 >"$tmp/frames"
check "a fault that never ended" "-1.0"

exit $failed
