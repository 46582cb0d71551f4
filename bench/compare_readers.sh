#!/usr/bin/env bash
# Times a full read of the generated 100,000-row device table (with its memo file) by
#   kelvaro-dbf dump   (our engine, UTF-8 text to /dev/null)
#   python3-dbfread    (every record read as a dict, memos included)
#   pgdbf              (SQL to /dev/null)
# and prints the times and the ratios against kelvaro-dbf. Aims: dbfread / kelvaro-dbf >= 20,
# pgdbf / kelvaro-dbf >= 1.
#
# usage: bench/compare_readers.sh [BUILD_DIR] [RUNS]
#   BUILD_DIR holds tools/kelvaro-dbf/kelvaro-dbf and bench/gen-tables (default: build); a Release
#   build is what the figures mean. RUNS: rounds (default 10), after one warm-up run of each reader;
#   the readers take turns within a round.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
runs=${2:-10}
dbf_tool=$build/tools/kelvaro-dbf/kelvaro-dbf
gen=$build/bench/gen-tables
python=/usr/bin/python3 # the system Python has the Debian modules

for f in "$dbf_tool" "$gen"; do
  [ -x "$f" ] || { echo "missing $f: build the targets kelvaro-dbf and gen-tables first" >&2; exit 1; }
done
"$python" -c 'import dbfread' 2>/dev/null || { echo "python3-dbfread is not installed" >&2; exit 1; }
command -v pgdbf >/dev/null || { echo "pgdbf is not installed" >&2; exit 1; }

work=$(mktemp -d /tmp/kelvaro-compare.XXXXXX)
trap 'rm -rf "$work"' EXIT
"$gen" "$work" --devices 100000
table=$work/Hardver.dbf
memo=$work/Hardver.dbt
printf 'table: %s (%s bytes, memo %s bytes), %s rounds\n' "$table" \
  "$(stat -c %s "$table")" "$(stat -c %s "$memo")" "$runs"

cat >"$work/dbfread_all.py" <<'EOF'
import sys
import dbfread

n = 0
for record in dbfread.DBF(sys.argv[1], encoding="cp1250"):
    n += 1
if n != 100000:
    sys.exit("dbfread read %d records" % n)
EOF

kelvaro_cmd="$dbf_tool dump $table"
dbfread_cmd="$python $work/dbfread_all.py $table"
pgdbf_cmd="pgdbf -s cp1250 -m $memo $table"

# Mean wall time in seconds of N runs of a command (its output to /dev/null), timed together: taking
# the time costs about 10 ms here, a quarter of one kelvaro-dbf run.
runs_of() {
  local n=$1 cmd=$2 start end
  start=$(date +%s%N)
  for ((j = 0; j < n; j++)); do $cmd >/dev/null; done
  end=$(date +%s%N)
  awk -v ns=$((end - start)) -v n="$n" 'BEGIN { printf "%.4f\n", ns / n / 1e9 }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The readers take turns, run after run: on a shared machine the load moves within seconds, and a
# ratio of times measured minutes apart says more about the load than about the readers. Each round
# times every reader once (kelvaro-dbf as the mean of five runs, being short) and gives a ratio; the
# figures are the medians over the rounds.
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
$kelvaro_cmd >/dev/null
$dbfread_cmd >/dev/null
$pgdbf_cmd >/dev/null
: >"$work/rounds"
for ((i = 0; i < runs; i++)); do
  k=$(runs_of 5 "$kelvaro_cmd")
  d=$(runs_of 1 "$dbfread_cmd")
  p=$(runs_of 1 "$pgdbf_cmd")
  echo "$k $d $p" >>"$work/rounds"
done
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"

t_kelvaro=$(cut -d' ' -f1 "$work/rounds" | median)
t_dbfread=$(cut -d' ' -f2 "$work/rounds" | median)
t_pgdbf=$(cut -d' ' -f3 "$work/rounds" | median)
r_dbfread=$(awk '{ print $2 / $1 }' "$work/rounds" | median)
r_pgdbf=$(awk '{ print $3 / $1 }' "$work/rounds" | median)
r_low=$(awk '{ print $2 / $1 }' "$work/rounds" | sort -g | head -1)
r_high=$(awk '{ print $2 / $1 }' "$work/rounds" | sort -g | tail -1)

awk -v k="$t_kelvaro" -v d="$t_dbfread" -v p="$t_pgdbf" -v rd="$r_dbfread" -v rp="$r_pgdbf" \
  -v lo="$r_low" -v hi="$r_high" -v n="$runs" 'BEGIN {
  printf "medians of %d rounds:\n", n
  printf "%-22s %9.1f ms\n", "kelvaro-dbf dump", k * 1000
  printf "%-22s %9.1f ms\n", "python3-dbfread", d * 1000
  printf "%-22s %9.1f ms\n", "pgdbf", p * 1000
  printf "dbfread / kelvaro-dbf: %6.1fx  (rounds %.1f-%.1fx; aim >= 20x: %s)\n", rd, lo, hi, (rd >= 20 ? "met" : "MISSED")
  printf "pgdbf / kelvaro-dbf:   %6.2fx  (aim >= 1x: %s)\n", rp, (rp >= 1 ? "met" : "MISSED")
}'
