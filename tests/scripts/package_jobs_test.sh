#!/usr/bin/env bash
# scripts/package takes KELVARO_JOBS as scripts/test does: the build it starts gets that many jobs, and
# a value that is no number of jobs is refused before anything is built. `cmake` is a stand-in on the
# PATH that writes down what it was asked and stops the packing there.
#
#   package_jobs_test.sh SOURCE-DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package_jobs_test: $*" >&2; exit 1; }

mkdir -p "$work/bin" "$work/build"
cat >"$work/bin/cmake" <<STUB
#!/usr/bin/env bash
echo "\$*" >>"$work/cmake-calls"
exit 3
STUB
chmod +x "$work/bin/cmake"

# A number no machine's processor count is likely to be, and never this one's.
jobs=$(($(nproc) + 3))
if KELVARO_JOBS=$jobs PATH="$work/bin:$PATH" "$source_dir/scripts/package" --build-dir "$work/build" \
     --out "$work/out" >"$work/out.txt" 2>&1; then
  fail "the packing went on past the stand-in's failed build"
fi
grep -q -- "--build $work/build -j $jobs --target kelvaro_installed" "$work/cmake-calls" ||
  fail "the build was not given KELVARO_JOBS=$jobs: $(cat "$work/cmake-calls" 2>/dev/null)"

for bad in 0 x -2 "1 2"; do
  rm -f "$work/cmake-calls"
  if KELVARO_JOBS=$bad PATH="$work/bin:$PATH" "$source_dir/scripts/package" --build-dir "$work/build" \
       --out "$work/out" >"$work/out.txt" 2>&1; then
    fail "KELVARO_JOBS=\"$bad\" was taken"
  fi
  grep -q "KELVARO_JOBS must be a number of jobs" "$work/out.txt" ||
    fail "KELVARO_JOBS=\"$bad\" refused without saying why: $(cat "$work/out.txt")"
  [ ! -e "$work/cmake-calls" ] || fail "KELVARO_JOBS=\"$bad\" still started a build"
done
echo "package_jobs_test: passed"
