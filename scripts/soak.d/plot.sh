#!/usr/bin/env bash
# Draws a soak's samples as one PNG with ImageMagick: resident memory, the C heap in use, the
# game's frame rate, the streamer's Sent rate and the living population over the minutes of the
# run, one panel each,
# with a grey tick at every fault's start.
#
#   scripts/soak.d/plot.sh samples.tsv faults.log T0 out.png
#
# samples.tsv: a header line, then tab-separated columns as scripts/soak writes them (column 1
# the minute, 3 RSS in KiB, 8 FPS, 10 Sent, 12 population, 21 heap in MiB). faults.log: "<kind> <start> <end>"
# in unix seconds; T0 the run's start in unix seconds.
set -euo pipefail
samples=$1 faults=$2 t0=$3 out=$4
font=/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf
[ -f "$font" ] || font=DejaVu-Sans

W=1100 PH=190 L=80 R=30 TOP=40
args=()
# Each panel: title, column, scale (divides the value), colour.
panels=("Resident memory (MiB)|3|1024|#1f5fbf" "C heap in use (MiB)|21|1|#d68910" "Game frames per second|8|1|#2a9d3a"
        "Sent to the encoder (fps)|10|1|#c0392b" "Living swimlets|12|1|#8e44ad")
H=$((TOP + ${#panels[@]} * (PH + 30) + 30))
tmax=$(awk -F'\t' 'NR > 1 && $1 + 0 > m { m = $1 + 0 } END { print (m > 0 ? m : 1) }' "$samples")
ticks=$(awk -v t0="$t0" '{ print ($2 - t0) / 60 }' "$faults" 2>/dev/null | tr '\n' ' ')
i=0
for p in "${panels[@]}"; do
  IFS='|' read -r title col scale colour <<<"$p"
  y0=$((TOP + i * (PH + 30)))
  # min and max of the column (as scaled), and the polyline.
  read -r lo hi pts < <(awk -F'\t' -v c="$col" -v s="$scale" -v tmax="$tmax" -v L="$L" -v R="$R" -v W="$W" \
      -v y0="$y0" -v PH="$PH" '
    NR > 1 && $c != "" && $c != "-" { n++; x[n] = $1 + 0; v[n] = $c / s; if (n == 1 || v[n] < lo) lo = v[n]; if (n == 1 || v[n] > hi) hi = v[n] }
    END {
      if (n == 0) { print "0 0 -"; exit }
      if (hi - lo < 1e-9) { hi = lo + 1 }
      pad = (hi - lo) * 0.1; lo2 = lo - pad; hi2 = hi + pad; if (lo >= 0 && lo2 < 0) lo2 = 0
      s = ""
      for (k = 1; k <= n; k++) {
        px = L + (W - L - R) * x[k] / tmax; py = y0 + PH - PH * (v[k] - lo2) / (hi2 - lo2)
        s = s sprintf("%.1f,%.1f ", px, py)
      }
      printf "%.3g %.3g %s\n", lo, hi, s
    }' "$samples")
  args+=(-stroke '#888888' -fill none -draw "rectangle $L,$y0 $((W - R)),$((y0 + PH))")
  for m in $ticks; do
    x=$(awk -v m="$m" -v tmax="$tmax" -v L="$L" -v R="$R" -v W="$W" 'BEGIN { printf "%.1f", L + (W - L - R) * m / tmax }')
    args+=(-stroke '#cccccc' -draw "line $x,$y0 $x,$((y0 + PH))")
  done
  if [ "$pts" != "-" ]; then
    args+=(-stroke "$colour" -strokewidth 2 -fill none -draw "polyline $pts" -strokewidth 1)
  fi
  args+=(-stroke none -fill black -pointsize 14 -draw "text $L,$((y0 - 6)) '$title: $lo to $hi'")
  i=$((i + 1))
done
args+=(-stroke none -fill black -pointsize 13
       -draw "text $L,$((H - 10)) 'minutes of the run (0 to $(printf '%.1f' "$tmax")); grey lines: faults'")
convert -size "${W}x${H}" xc:white -font "$font" "${args[@]}" "$out"
