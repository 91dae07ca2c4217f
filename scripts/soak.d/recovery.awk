# How long the receiver went without new frames after each fault.
#
#   awk -v allowed=35 -f recovery.awk faults.log frames.log
#
# faults.log: "<kind> <start> <end>" (unix seconds with fractions; end = start for instant faults,
#             "-" for a fault whose end never came).
# frames.log: "<unix seconds> <receiver run> <frames of that run>", about one a second.
#
# Faults whose intervals overlap (or touch) form one outage, and so does a fault that starts
# while the frames of the outage so far have not yet come back (within the time allowed): a fault
# that strikes mid-recovery restarts the game's reconnecting, which waits out its back-off, so
# the clock starts again at its end. A fault that comes after the time allowed does not hide a
# recovery that was already too late. Each fault of an outage is measured from the outage's end to the
# first receiver line after it whose run shows more frames than the line before it (a new run's
# first frames count). Prints one line per fault:
#   "<kind> <start> <end> <recovery seconds or -1 when the frames never came back>"
FILENAME == ARGV[1] {
  n++
  kind[n] = $1; start[n] = $2 + 0; stop[n] = ($3 == "-") ? 1e18 : $3 + 0
  next
}
FILENAME == ARGV[2] {
  m++
  t[m] = $1 + 0; run = $2; f = $3 + 0
  grew[m] = (f > ((run in last) ? last[run] : 0))
  last[run] = f
}
END {
  if (allowed == "") allowed = 35
  # Sort the faults by start (insertion sort: a few hundred at most).
  for (i = 1; i <= n; i++) order[i] = i
  for (i = 2; i <= n; i++) {
    k = order[i]; j = i - 1
    while (j >= 1 && start[order[j]] > start[k]) { order[j + 1] = order[j]; j-- }
    order[j + 1] = k
  }
  i = 1
  while (i <= n) {
    # One outage: the faults from i on while each starts before the outage so far has ended.
    first = i; end = stop[order[i]]
    for (;;) {
      while (i + 1 <= n && start[order[i + 1]] <= end + 0.5) {
        i++
        if (stop[order[i]] > end) end = stop[order[i]]
      }
      back = -1
      if (end < 1e17) {
        for (j = 1; j <= m; j++) if (t[j] > end && grew[j]) { back = t[j] - end; break }
      }
      if (i + 1 > n || end >= 1e17) break
      # The next fault, when it came before the frames did and within the time allowed.
      limit = (back < 0) ? end + allowed : end + (back < allowed ? back : allowed)
      if (start[order[i + 1]] >= limit) break
      i++
      if (stop[order[i]] > end) end = stop[order[i]]
    }
    for (k = first; k <= i; k++) {
      x = order[k]
      printf "%s %.1f %s %.1f\n", kind[x], start[x], (stop[x] >= 1e17 ? "-" : sprintf("%.1f", stop[x])), back
    }
    i++
  }
}
