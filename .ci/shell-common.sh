# The shell helpers of .ci/windows.sh and web/build.sh (sourced, not run): messages, running as
# root, installing missing Debian packages, Debian's package versions, and Debian's source packages
# (SDL2, and pugixml for the Windows build), fetched through a private apt configuration whose
# deb-src entries mirror the machine's deb entries. The machine's own source lists and package
# lists are left untouched.
#
# The sourcing script sets `script_name` (the prefix of its error messages) before sourcing, and
# `scratch`, a temporary folder of its own that it removes on exit, before fetching a source.

log() { printf '==> %s\n' "$*" >&2; }
die() {
  printf '%s: %s\n' "${script_name:-${0##*/}}" "$*" >&2
  exit 1
}
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs those of the Debian packages named that are not installed yet.
install_missing_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    log "installing ${missing[*]}"
    # Through env, as sudo would drop an exported variable.
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# The installed version of the Debian package $1; empty when it is not installed.
package_version() {
  dpkg-query -W -f='${Version}' "$1" 2>/dev/null || true
}

# The version of Debian's SDL2 the native build uses: the installed one, else the one apt would
# install.
debian_sdl2_version() {
  local version
  version="$(package_version libsdl2-dev)"
  if [ -z "$version" ]; then
    version="$(apt-cache policy libsdl2-dev | sed -n 's/^[[:space:]]*Candidate:[[:space:]]*//p')"
  fi
  [ -n "$version" ] && [ "$version" != "(none)" ] || die "cannot tell which SDL2 version Debian has"
  printf '%s\n' "$version"
}

# The deb-src entries mirroring the machine's deb entries: one-line entries from *.list files,
# deb822 stanzas from *.sources files (disabled stanzas skipped).
write_source_entries() {
  local list_out="$1" sources_out="$2" f
  : >"$list_out"
  : >"$sources_out"
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n -e 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' "$f" >>"$list_out"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '
      BEGIN { RS = ""; FS = "\n" }
      {
        keep = 0; disabled = 0; out = ""
        for (i = 1; i <= NF; i++) {
          line = $i
          if (line ~ /^#/) continue
          if (tolower(line) ~ /^types:/) {
            if (line ~ /[[:space:]:]deb([[:space:]]|$)/) keep = 1
            line = "Types: deb-src"
          }
          if (tolower(line) ~ /^enabled:[[:space:]]*no/) disabled = 1
          out = out line "\n"
        }
        if (keep && !disabled) printf "%s\n", out
      }' "$f" >>"$sources_out"
  done
  [ -s "$list_out" ] || [ -s "$sources_out" ] || die "no Debian package sources found in /etc/apt"
}

# Downloads and unpacks Debian's source package $1 (a binary package's name, or the source's) of
# version $2 into folder $3; prints the path of the source tree, the folder whose name starts with
# $4 and that holds a CMakeLists.txt.
fetch_debian_source() {
  local package="$1" version="$2" dest="$3" prefix="$4"
  local apt_dir="$scratch/apt"
  mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$dest"
  # apt downloads as the unprivileged user _apt when it can reach the target folders.
  chmod 755 "$scratch"
  if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then chown _apt "$dest"; fi
  write_source_entries "$apt_dir/sources.list" "$apt_dir/parts/ghoul-romp-src.sources"
  local apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/parts"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
    -o "APT::Get::List-Cleanup=0")
  log "fetching the $package $version source package"
  apt-get "${apt_opts[@]}" -qq update >&2
  (cd "$dest" && apt-get "${apt_opts[@]}" -qq source "$package=$version" >&2) ||
    die "cannot fetch the source package $package=$version"
  # The temporary entry goes again at once, together with its package lists.
  rm -rf "$apt_dir"
  local tree
  tree="$(find "$dest" -mindepth 1 -maxdepth 1 -type d -name "$prefix*" | head -n 1)"
  [ -n "$tree" ] && [ -f "$tree/CMakeLists.txt" ] || die "the $package source package did not unpack"
  printf '%s\n' "$tree"
}

# Downloads and unpacks Debian's SDL2 source package of version $1 into folder $2; prints the
# source tree's path.
fetch_sdl2_source() {
  fetch_debian_source libsdl2 "$1" "$2" libsdl2-
}
