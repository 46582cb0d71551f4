#!/usr/bin/env bash
# A ctest run of three tests of the engine's test program, as scripts/test runs the suite: one that
# takes on another account, run as an ordinary account so that the root-skip helper skips it as it
# would were it to skip always; one that needs another locale, run without it; one that passes. The
# run alone passes, as CI did with every root test skipped; scripts/skipped-tests reads its JUnit report.
#   skipped_tests_test.sh CASE SOURCE_DIR CTEST TEST_PROGRAM
set -euo pipefail
case_name=$1 source=$2 ctest=$3 program=$4
list="$source/scripts/skipped-tests"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The ordinary account runs a copy within its reach: the checkout may lie in a folder closed to it.
chmod 755 "$work"
cp "$program" "$work/tests"
ordinary=""
if [ "$(id -u)" = 0 ]; then ordinary="setpriv --reuid nobody --regid nogroup --clear-groups"; fi
cat >"$work/CTestTestfile.cmake" <<TESTS
add_test(Root.TakesAnotherAccount $ordinary $work/tests --gtest_filter=ReadOnlyFiles.OpenReadOnlyAndReadWithEveryWriteRefused)
add_test(Locale.Hungarian env -u LC_ALL $work/tests --gtest_filter=DesktopLocale.*)
add_test(Plain.Passes $work/tests --gtest_filter=RerunAs.HandsThePartItsArgument)
set_tests_properties(Root.TakesAnotherAccount Locale.Hungarian Plain.Passes PROPERTIES SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]")
TESTS

root_line="skipped: Root.TakesAnotherAccount — needs root to take on another account; run the tests as root to include it"
locale_line="skipped: Locale.Hungarian — needs a Hungarian LC_ALL; set LC_ALL=hu_HU.UTF-8 to include it (ctest's hu_HU.* run of the suite does; scripts/setup generates the locale)"

# Runs ctest on the three tests (less those `exclude` names) and the list on its report with `options`;
# fails unless the list ends with `status` and prints `expected` on stdout.
check() {
  local exclude=$1 options=$2 status=$3 expected=$4 seen=0 printed
  (cd "$work" && "$ctest" -Q --output-junit "$work/report.xml" ${exclude:+-E "$exclude"}) ||
    { echo "the ctest run itself failed" >&2; exit 1; }
  printed=$("$list" $options "$work/report.xml" 2>"$work/said") || seen=$?
  if [ "$seen" != "$status" ] || [ "$printed" != "$expected" ]; then
    echo "scripts/skipped-tests $options: status $seen (expected $status), printed:" >&2
    printf '%s\n' "$printed" >&2
    echo "expected:" >&2
    printf '%s\n' "$expected" >&2
    cat "$work/said" >&2
    exit 1
  fi
  cat "$work/said"
}

case $case_name in
  lists_each_skip_with_its_reason)
    check "" "" 0 "$root_line"$'\n'"$locale_line" ;;
  root_run_fails_on_a_skip_for_want_of_root)
    said=$(check "" --root 1 "$root_line"$'\n'"$locale_line")
    case $said in
      *"for want of root"*Root.TakesAnotherAccount*) ;;
      *) echo "the refusal does not name the test skipped for want of root: $said" >&2; exit 1 ;;
    esac ;;
  root_run_passes_other_skips)
    check Root --root 0 "$locale_line" ;;
  *) echo "no case $case_name" >&2; exit 1 ;;
esac
