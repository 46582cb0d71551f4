#!/usr/bin/env bash
# The control archive's account of the staged files (packaging/debian/contents.sh) on a small staged
# tree that holds what makes the usual shortcuts go wrong: names that sort apart under hu_HU.UTF-8 and
# C, a file with a hole (which `du` counts by its blocks), hard links, a symbolic link, an empty file,
# sizes on both sides of a KiB, an empty folder and a control folder.
#
#   package_contents_test.sh SOURCE-DIR installed-size|md5sums
#     installed-size: Installed-Size is what dpkg-gencontrol computes for the same tree, and the sum
#                     worked out by hand; the control folder does not count.
#     md5sums:        the same lines under C and under hu_HU.UTF-8, in the names' byte order.
set -euo pipefail
source_dir=$1
check=$2
source "$source_dir/packaging/debian/contents.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package_contents_test: $*" >&2; exit 1; }

stage=$work/stage
mkdir -p "$stage"/usr/{bin,share/man/man1,share/kelvaro,share/doc/kelvaro,share/empty}
head -c 1025 /dev/zero >"$stage/usr/bin/kelvaro"                        # 2 KiB
: >"$stage/usr/share/man/man1/kelvaro.1.gz"                             # 0
printf x >"$stage/usr/share/man/man1/kelvaro-dbf.1.gz"                  # 1
head -c 1024 /dev/zero >"$stage/usr/share/man/man1/kelvaro-initdata.1.gz" # 1
truncate -s 100K "$stage/usr/share/kelvaro/Leírás.pdf"                  # 100, no block on disk
head -c 3000 /dev/zero >"$stage/usr/share/doc/kelvaro/copyright"        # 3, once for both links
ln "$stage/usr/share/doc/kelvaro/copyright" "$stage/usr/share/doc/kelvaro/copyright.hu"
ln -s ../kelvaro/Leírás.pdf "$stage/usr/share/doc/kelvaro/manual.pdf"   # 1 (its target's 23 bytes)
# Folders: the staging folder, usr, bin, share, man, man1, kelvaro, doc, doc/kelvaro, empty.
expected_size=$((2 + 0 + 1 + 1 + 100 + 3 + 1 + 10))

case "$check" in
installed-size)
  # dpkg-gencontrol over the tree, before the control folder exists, as a source package would run it.
  mkdir -p "$work/source/debian"
  printf 'Source: kelvaro\nMaintainer: K <k@kelvaro.hu>\n\nPackage: kelvaro\nArchitecture: all\nDescription: k\n k\n' \
    >"$work/source/debian/control"
  cp "$source_dir/packaging/debian/changelog" "$work/source/debian/changelog"
  dpkg_size=$(cd "$work/source" && dpkg-gencontrol -pkelvaro -P"$stage" -O 2>/dev/null |
               sed -n 's/^Installed-Size: //p')
  [ "$dpkg_size" = "$expected_size" ] || fail "dpkg-gencontrol gives $dpkg_size KiB, the hand sum $expected_size"
  mkdir "$stage/DEBIAN"
  head -c 5000 /dev/zero >"$stage/DEBIAN/md5sums"
  size=$(installed_size "$stage")
  [ "$size" = "$expected_size" ] || fail "Installed-Size is $size KiB, dpkg-gencontrol's $expected_size"
  ;;
md5sums)
  locale -a | grep -qix 'hu_HU\.utf-\?8' || fail "no hu_HU.UTF-8 locale (scripts/setup generates it)"
  mkdir "$stage/DEBIAN"
  : >"$stage/DEBIAN/control"
  in_c=$(LC_ALL=C md5sums "$stage")
  in_hu=$(LANG=hu_HU.UTF-8 LC_ALL=hu_HU.UTF-8 md5sums "$stage")
  [ "$in_c" = "$in_hu" ] || fail "md5sums under hu_HU.UTF-8 differ from under C:"$'\n'"$in_hu"$'\n'"$in_c"
  expected_names='usr/bin/kelvaro
usr/share/doc/kelvaro/copyright
usr/share/doc/kelvaro/copyright.hu
usr/share/kelvaro/Leírás.pdf
usr/share/man/man1/kelvaro-dbf.1.gz
usr/share/man/man1/kelvaro-initdata.1.gz
usr/share/man/man1/kelvaro.1.gz'
  names=$(printf '%s\n' "$in_hu" | sed 's/^[0-9a-f]\{32\}  //')
  [ "$names" = "$expected_names" ] || fail "md5sums lists, in this order:"$'\n'"$names"
  printf '%s\n' "$in_hu" | (cd "$stage" && md5sum --check --quiet) || fail "md5sums does not hold the files' sums"
  ;;
*)
  fail "unknown check $check"
  ;;
esac
