#!/usr/bin/env bash
# Runs bench/backup_bench and prints the times of the program's backup (plain and AES-256) against
# `zip -9 -q`, and of its restore against `unzip -q`, with the ratios. Aims: backup / zip <= 1.25 (both
# kinds), restore / unzip <= 2.
#
# usage: bench/backup_bench.sh [BUILD_DIR]   (default: build; a RelWithDebInfo or Release build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
bench=$build/bench/backup_bench
[ -x "$bench" ] || { echo "missing $bench: build the target backup_bench first" >&2; exit 1; }
for tool in zip unzip; do
  command -v $tool >/dev/null || { echo "$tool is not installed (scripts/setup)" >&2; exit 1; }
done
json=$(mktemp /tmp/kelvaro-backup-bench.XXXXXX.json)
trap 'rm -f "$json"' EXIT
"$bench" --benchmark_out="$json" --benchmark_out_format=json >/dev/null
python3 - "$json" <<'PY'
import json, sys
runs = {b["name"].split("/iterations")[0].removesuffix("/real_time"): b["real_time"] / 1000.0
        for b in json.load(open(sys.argv[1]))["benchmarks"]}
def t(name):
    return next(v for k, v in runs.items() if k.startswith(name))
rows = [("backup", t("Backup/Plain"), t("Zip9"), "zip -9", 1.25),
        ("backup AES-256", t("Backup/Aes256"), t("Zip9"), "zip -9", 1.25),
        ("restore", t("Restore"), t("Unzip"), "unzip -q", 2.0)]
for what, ours, theirs, tool, aim in rows:
    ratio = ours / theirs
    print(f"{what:15s} {ours:6.2f} s   {tool:8s} {theirs:6.2f} s   ratio {ratio:4.2f} (aim <= {aim}) "
          f"{'met' if ratio <= aim else 'NOT met'}")
PY
