#!/usr/bin/env bash
# Draws one Markdown table of a benchmark's output as a horizontal bar chart
# (SVG), so that a ratio table can be looked at as well as read. The bench
# scripts call it for --chart; it works on a saved output too.
#
#   bash scripts/bar-chart.sh [--after REGEX] [--labels COLS] [--values COLS]
#                             [--title TEXT] [--caption TEXT]... <OUTPUT >CHART.svg
#
# --after    the table drawn is the first one after a line matching REGEX
#            (default: the first table)
# --labels   comma-separated columns that name a row (default: the first)
# --values   comma-separated columns drawn as bars, one series each
#            (default: every other column whose cells are numbers)
# --caption  a line under the chart; may be given more than once. The chart
#            always says when, on what processor and at what load it was made.
set -euo pipefail

after="" labels="" values="" title="" captions=()
usage() {
  echo "usage: bar-chart.sh [--after REGEX] [--labels COLS] [--values COLS] [--title TEXT] [--caption TEXT]..." >&2
  exit 2
}
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || usage
  case $1 in
    --after) after=$2 ;;
    --labels) labels=$2 ;;
    --values) values=$2 ;;
    --title) title=$2 ;;
    --caption) captions+=("$2") ;;
    *) usage ;;
  esac
  shift 2
done

# When and where: the numbers mean little without the machine and its load.
cpu=$(sed -n 's/^model name[[:space:]]*: *//p' /proc/cpuinfo 2>/dev/null | head -1)
cores=$(nproc)
read -r _ load5 _ </proc/loadavg
busy=""
if awk -v l="$load5" -v c="$cores" 'BEGIN { exit !(l > c / 4) }'; then
  busy="; other builds ran at the same time, so single times are noisy"
fi
captions+=("Measured $(date -u '+%Y-%m-%d %H:%M UTC') on ${cpu:-an unknown processor}, $cores cores, load average $load5 over 5 minutes$busy.")

caption_text=$(printf '%s\n' "${captions[@]}")
awk -v after="$after" -v labels="$labels" -v values="$values" -v title="$title" -v captions="$caption_text" '
function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t]+$/, "", s); return s }
function cells(line, out,   n, i, parts) {
  sub(/^[ \t]*\|/, "", line); sub(/\|[ \t]*$/, "", line)
  n = split(line, parts, "|")
  for (i = 1; i <= n; i++) out[i] = trim(parts[i])
  return n
}
function isnumber(s) { return s ~ /^-?[0-9]+(\.[0-9]+)?$/ }
function esc(s) { gsub(/&/, "\\&amp;", s); gsub(/</, "\\&lt;", s); gsub(/>/, "\\&gt;", s); gsub(/"/, "\\&quot;", s); return s }
function column(name,   i) { for (i = 1; i <= ncols; i++) if (head[i] == name) return i; return 0 }

BEGIN { state = (after == "") ? 1 : 0 }
state == 0 { if ($0 ~ after) state = 1; next }
state == 1 && /^[ \t]*\|/ { ncols = cells($0, head); state = 2; next }
state == 2 { state = 3; next }  # the |---| line
state == 3 && /^[ \t]*\|/ { nrows++; cells($0, row); for (i = 1; i <= ncols; i++) cell[nrows, i] = row[i]; next }
state == 3 { state = 4 }

END {
  if (nrows == 0) { print "bar-chart.sh: no table found" > "/dev/stderr"; exit 1 }
  # Which columns name the rows, which are drawn.
  nl = 0
  if (labels == "") lab[++nl] = 1
  else { n = split(labels, names, ","); for (i = 1; i <= n; i++) {
    c = column(names[i]); if (!c) { print "bar-chart.sh: no column \"" names[i] "\"" > "/dev/stderr"; exit 1 }
    lab[++nl] = c; islabel[c] = 1 } }
  islabel[lab[1]] = 1
  ns = 0
  if (values != "") { n = split(values, names, ","); for (i = 1; i <= n; i++) {
    c = column(names[i]); if (!c) { print "bar-chart.sh: no column \"" names[i] "\"" > "/dev/stderr"; exit 1 }
    series[++ns] = c } }
  else for (c = 1; c <= ncols; c++) {
    if (islabel[c]) continue
    numbers = 0; others = 0
    for (r = 1; r <= nrows; r++) { v = cell[r, c]; if (isnumber(v)) numbers++; else if (v != "" && v !~ /^\(.*\)$/) others++ }
    if (numbers > 0 && others == 0) series[++ns] = c
  }
  if (ns == 0) { print "bar-chart.sh: no column of numbers to draw" > "/dev/stderr"; exit 1 }

  # The scale: a round step, at most six of them, and always past 1 (ours = theirs).
  top = 1
  for (r = 1; r <= nrows; r++) for (s = 1; s <= ns; s++) { v = cell[r, series[s]]; if (isnumber(v) && v + 0 > top) top = v + 0 }
  split("0.1 0.2 0.25 0.5 1 2 2.5 5 10 20 25 50 100 200 250 500 1000", steps, " ")
  for (i = 1; steps[i] != ""; i++) { step = steps[i]; if (top / step <= 6) break }
  ticks = int(top / step); if (ticks * step < top) ticks++
  axis = ticks * step

  # Geometry, in pixels; text widths estimated from the character count.
  longest = 0
  for (r = 1; r <= nrows; r++) {
    name = ""
    for (i = 1; i <= nl; i++) name = name (i > 1 ? " " : "") cell[r, lab[i]]
    rowname[r] = name
    if (length(name) > longest) longest = length(name)
  }
  bar = 9; gap = 7; plot = 420
  x0 = int(longest * 7.2) + 16
  rowh = ns * bar + gap
  ncap = split(captions, caption, "\n")
  y0 = (title != "" ? 30 : 8) + 24
  plotH = nrows * rowh
  width = x0 + plot + 56
  # 14-pixel bold runs about 9 pixels a character; 7.8 cut the end off.
  if (length(title) * 9 + 16 > width) width = int(length(title) * 9) + 16
  for (i = 1; i <= ncap; i++) if (length(caption[i]) * 6.1 + 16 > width) width = int(length(caption[i]) * 6.1) + 16
  height = y0 + plotH + 22 + ncap * 16 + 8

  printf "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\" style=\"font-family: DejaVu Sans, Verdana, sans-serif; font-size: 12px\">\n", width, height, width, height
  printf "<rect width=\"100%%\" height=\"100%%\" fill=\"#ffffff\"/>\n"
  if (title != "") printf "<text x=\"8\" y=\"20\" font-size=\"14\" font-weight=\"bold\">%s</text>\n", esc(title)
  split("#3b6ea8 #e09a2c #5a9e5a #b04f4f", colour, " ")
  lx = x0
  for (s = 1; s <= ns; s++) {
    printf "<rect x=\"%d\" y=\"%d\" width=\"12\" height=\"12\" fill=\"%s\"/><text x=\"%d\" y=\"%d\">%s</text>\n", lx, y0 - 22, colour[(s - 1) % 4 + 1], lx + 16, y0 - 12, esc(head[series[s]])
    lx += 16 + length(head[series[s]]) * 7 + 18
  }
  for (t = 0; t <= ticks; t++) {
    x = x0 + plot * t * step / axis
    one = (t * step == 1)
    printf "<line x1=\"%.1f\" y1=\"%d\" x2=\"%.1f\" y2=\"%d\" stroke=\"%s\"%s/>\n", x, y0 - 4, x, y0 + plotH, one ? "#555555" : "#dddddd", one ? " stroke-dasharray=\"4 3\"" : ""
    printf "<text x=\"%.1f\" y=\"%d\" text-anchor=\"middle\" fill=\"#555555\">%g</text>\n", x, y0 + plotH + 14, t * step
  }
  for (r = 1; r <= nrows; r++) {
    y = y0 + (r - 1) * rowh
    printf "<text x=\"%d\" y=\"%d\" text-anchor=\"end\">%s</text>\n", x0 - 6, y + ns * bar / 2 + 4, esc(rowname[r])
    for (s = 1; s <= ns; s++) {
      v = cell[r, series[s]]
      by = y + (s - 1) * bar
      if (!isnumber(v)) { printf "<text x=\"%d\" y=\"%d\" font-size=\"10\" fill=\"#888888\">%s</text>\n", x0 + 4, by + 9, esc(v == "" ? "(none)" : v); continue }
      w = plot * v / axis
      printf "<rect x=\"%d\" y=\"%d\" width=\"%.1f\" height=\"%d\" fill=\"%s\"/>", x0, by, w, bar - 1, colour[(s - 1) % 4 + 1]
      printf "<text x=\"%.1f\" y=\"%d\" font-size=\"9\">%s</text>\n", x0 + w + 3, by + 8, v
    }
  }
  for (i = 1; i <= ncap; i++)
    printf "<text x=\"8\" y=\"%d\" font-size=\"11\" fill=\"#444444\">%s</text>\n", y0 + plotH + 22 + i * 16, esc(caption[i])
  print "</svg>"
}'
