# Sourced by the scripts that build Windows dependencies from Debian source packages
# (scripts/windows-deps.sh, scripts/windows-qt.sh). Before sourcing, set:
#   src    the folder the sources are fetched and unpacked into (src/PACKAGE/tree)
#   say, die  the calling script's message functions
# Defines fetch_source PACKAGE (sets src_tree, src_version) and describe_source PACKAGE.
#
# Debian sources through a private apt configuration

aptdir=$src/apt
apt_opts=(
  -o "Dir::Etc::SourceList=$aptdir/deb-src.sources" -o "Dir::Etc::SourceParts=-"
  -o "Dir::State::Lists=$aptdir/lists" -o "Dir::Cache=$aptdir/cache"
  -o "APT::Get::Only-Source=true" -q
)
apt_updated=0

# The deb-src twin of every Debian entry of the system's apt sources for this release (the
# release itself and its -updates/-security suites), so the private configuration uses the same
# archive and the same keyring (Signed-By) as the system.
write_src_sources() {
  local codename
  codename=$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release | tr -d '"')
  [ -n "$codename" ] || die "no VERSION_CODENAME in /etc/os-release"
  mkdir -p "$aptdir/lists/partial" "$aptdir/cache/archives/partial"
  {
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      # deb822 stanzas: keep those of type deb with a suite of this release, as deb-src.
      awk -v rel="$codename" 'BEGIN { RS = ""; ORS = "\n\n" }
        {
          deb = 0; suite = 0; off = 0; out = ""
          n = split($0, line, "\n")
          for (i = 1; i <= n; i++) {
            if (line[i] ~ /^#/) continue
            if (line[i] ~ /^Types:/ && line[i] ~ /[ \t]deb([ \t]|$)/) { deb = 1; line[i] = "Types: deb-src" }
            if (line[i] ~ /^Enabled:[ \t]*no/) off = 1
            if (line[i] ~ /^Suites:/) {
              m = split(line[i], s, /[ \t]+/)
              for (j = 2; j <= m; j++) if (s[j] ~ ("^" rel "(-[a-z]+)?$")) suite = 1
            }
            out = out line[i] "\n"
          }
          if (deb && suite && !off) print out
        }' "$f"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] || continue
      # One-line entries are written as deb822 stanzas too (one file format for apt).
      awk -v rel="$codename" '
        $1 == "deb" {
          i = 2; opts = ""
          if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) { opts = opts " " $i; i++ } opts = opts " " $i; i++ }
          uri = $i; suite = $(i + 1); comps = ""
          for (j = i + 2; j <= NF; j++) comps = comps " " $j
          if (suite !~ ("^" rel "(-[a-z]+)?$")) next
          print "Types: deb-src"; print "URIs: " uri; print "Suites: " suite; print "Components:" comps
          if (match(opts, /signed-by=[^] ]+/)) print "Signed-By: " substr(opts, RSTART + 10, RLENGTH - 10)
          print ""
        }' "$f"
    done
  } >"$aptdir/deb-src.sources.new"
  grep -q '^Types: deb-src' "$aptdir/deb-src.sources.new" ||
    die "no Debian '$codename' entry in the apt sources to take the source packages from"
  mv "$aptdir/deb-src.sources.new" "$aptdir/deb-src.sources"
}

apt_update() {
  [ "$apt_updated" -eq 0 ] || return 0
  write_src_sources
  say "reading the Debian source index (private apt configuration in $aptdir)"
  apt-get "${apt_opts[@]}" update >"$aptdir/update.log" 2>&1 || {
    cat "$aptdir/update.log" >&2
    die "apt-get update of the source index failed"
  }
  apt_updated=1
}

# fetch_source PACKAGE: downloads the newest version of a Debian source package into
# src/PACKAGE and unpacks it to src/PACKAGE/tree; prints nothing, sets src_tree and src_version.
fetch_source() {
  local pkg=$1 dir=$src/$1 tmp name size hash version dsc have_all=1 f
  src_tree=$dir/tree
  if [ -f "$dir/.unpacked" ]; then
    src_version=$(head -n1 "$dir/.unpacked")
    return 0
  fi
  apt_update
  rm -rf "$dir"
  mkdir -p "$dir/download"
  # Every file of the package with the SHA-256 from the signed source index. apt leaves out of
  # this listing the files already present, so it is taken in an empty folder.
  tmp=$(mktemp -d)
  (cd "$tmp" && apt-get "${apt_opts[@]}" --print-uris source "$pkg") >"$dir/uris.raw" ||
    { rm -rf "$tmp"; die "apt-get source --print-uris $pkg failed"; }
  rm -rf "$tmp"
  grep "^'" "$dir/uris.raw" | awk '{ print $2, $3, $4 }' >"$dir/files"
  [ -s "$dir/files" ] || die "no source files listed for $pkg"
  dsc=$(awk '$1 ~ /\.dsc$/ { print $1 }' "$dir/files")
  [ -n "$dsc" ] || die "no .dsc listed for $pkg"
  version=${dsc#"${pkg}_"}
  version=${version%.dsc}

  # apt checks each file as it arrives and keeps none that fails; a file the archive does not
  # have makes the command fail, which is judged below file by file.
  (cd "$dir/download" && apt-get "${apt_opts[@]}" --download-only source "$pkg") \
    >"$dir/download.log" 2>&1 || true
  while read -r name size hash; do
    f=$dir/download/$name
    if [ ! -f "$f" ]; then
      have_all=0
      say "$name is not in the archive ($(grep -m1 -i "$name" "$dir/download.log" | sed 's/^ *//' || true))"
      continue
    fi
    [ "$(stat -c %s "$f")" = "$size" ] || die "$name: size differs from the signed index"
    [ "SHA256:$(sha256sum "$f" | cut -d' ' -f1)" = "$hash" ] ||
      die "$name: SHA-256 differs from the signed index"
    say "verified $name ($hash)"
  done <"$dir/files"
  [ -f "$dir/download/$dsc" ] || die "$dsc could not be fetched"

  if [ "$have_all" -eq 1 ]; then
    # dpkg-source checks every file against the checksums of the .dsc and applies Debian's
    # patches.
    dpkg-source -x "$dir/download/$dsc" "$dir/tree" >"$dir/unpack.log" 2>&1 ||
      { cat "$dir/unpack.log" >&2; die "dpkg-source -x $dsc failed"; }
  else
    # Without Debian's packaging tarball the upstream tarball is used as it is. It is checked
    # above against the signed index and here against the .dsc's own checksums.
    local orig orig_hash
    orig=$(awk '$1 ~ /\.orig\.tar\./ { print $1 }' "$dir/files")
    if [ -z "$orig" ] || [ ! -f "$dir/download/$orig" ]; then
      die "$pkg: the upstream tarball could not be fetched"
    fi
    orig_hash=$(sed -n '/^Checksums-Sha256:/,/^[A-Z]/p' "$dir/download/$dsc" | awk -v n="$orig" '$3 == n { print $1 }')
    [ "$orig_hash" = "$(sha256sum "$dir/download/$orig" | cut -d' ' -f1)" ] ||
      die "$orig: SHA-256 differs from $dsc"
    say "$pkg: building the upstream tarball $orig without Debian's patches (their tarball is missing)"
    mkdir -p "$dir/tree"
    tar -xf "$dir/download/$orig" -C "$dir/tree" --strip-components=1
  fi
  src_version=$version
  {
    echo "$version"
    if [ "$have_all" -eq 1 ]; then echo "unpacked with dpkg-source"; else echo "upstream tarball only"; fi
    cat "$dir/files"
  } >"$dir/.unpacked"
}

# Prints the version and the apt-verified files a source tree was made from.
describe_source() {
  local files="" name
  while read -r name _; do
    if [ -f "$src/$1/download/$name" ]; then files="$files $name"; else files="$files ($name missing)"; fi
  done < <(sed 1,2d "$src/$1/.unpacked")
  say "$1 $(sed -n 1p "$src/$1/.unpacked"), $(sed -n 2p "$src/$1/.unpacked"):$files"
}
