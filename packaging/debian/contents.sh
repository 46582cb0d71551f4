# What the package's control archive says of its files, read from the staged tree alone, so that one
# build gives the same package bytes whoever packs it, under whatever locale, on whatever file system.
# Sourced by scripts/package and by the package's tests (tests/packaging).

# installed_size STAGE: the Installed-Size field in KiB, as dpkg-gencontrol computes it where it is
# not given (deb-substvars(5)): every regular file and symbolic link its size rounded up to whole KiB,
# a file of several hard links once, and 1 KiB for anything else (a folder, the staging folder
# itself). The control folder DEBIAN is not installed and not counted. From the files' sizes, not
# the blocks the staging file system gives them (`du`), which differ from one file system to another
# and for a file with holes.
installed_size() {
  (cd "$1" && find . -path ./DEBIAN -prune -o -printf '%y %s %D:%i %n\n') | LC_ALL=C awk '
    $1 == "f" || $1 == "l" {
      if (!($3 in linked)) kib += int(($2 + 1023) / 1024)
      if ($4 > 1) linked[$3] = 1
      next
    }
    { kib += 1 }
    END { print kib }'
}

# md5sums STAGE: the lines of DEBIAN/md5sums for every regular file outside DEBIAN, in the order of the
# names' bytes (the C locale's), not the caller's collation: under hu_HU.UTF-8 "kelvaro.1.gz" sorts
# before "kelvaro-dbf.1.gz", under C after it.
md5sums() {
  (cd "$1" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | LC_ALL=C sort -z | xargs -0r md5sum --)
}
