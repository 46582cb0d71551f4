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
#   build is what the figures mean. RUNS: timed runs per reader (default 10), after one warm-up run.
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
printf 'table: %s (%s bytes, memo %s bytes), %s runs each\n' "$table" \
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

# Mean wall time in seconds of a command (its output to /dev/null).
measure() {
  local cmd=$1
  if command -v hyperfine >/dev/null; then
    hyperfine --style none --warmup 1 --runs "$runs" --output null --export-json "$work/h.json" "$cmd" >/dev/null
    "$python" -c 'import json,sys; print("%.4f" % json.load(open(sys.argv[1]))["results"][0]["mean"])' "$work/h.json"
  else
    $cmd >/dev/null
    local start end
    start=$(date +%s%N)
    for ((i = 0; i < runs; i++)); do $cmd >/dev/null; done
    end=$(date +%s%N)
    awk -v ns=$((end - start)) -v n="$runs" 'BEGIN { printf "%.4f\n", ns / n / 1e9 }'
  fi
}

if command -v hyperfine >/dev/null; then echo "timing with hyperfine"; else echo "timing with a shell loop (mean)"; fi
t_kelvaro=$(measure "$kelvaro_cmd")
t_dbfread=$(measure "$dbfread_cmd")
t_pgdbf=$(measure "$pgdbf_cmd")

awk -v k="$t_kelvaro" -v d="$t_dbfread" -v p="$t_pgdbf" 'BEGIN {
  printf "%-22s %9.1f ms\n", "kelvaro-dbf dump", k * 1000
  printf "%-22s %9.1f ms\n", "python3-dbfread", d * 1000
  printf "%-22s %9.1f ms\n", "pgdbf", p * 1000
  printf "dbfread / kelvaro-dbf: %6.1fx  (aim >= 20x: %s)\n", d / k, (d / k >= 20 ? "met" : "MISSED")
  printf "pgdbf / kelvaro-dbf:   %6.2fx  (aim >= 1x: %s)\n", p / k, (p / k >= 1 ? "met" : "MISSED")
}'
