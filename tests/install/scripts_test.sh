#!/usr/bin/env bash
# The set-up scripts where a machine differs from ours: its own Debian
# mirror, a repository folder whose name has a space, a build that is not
# there yet. (The Windows build itself is tested by scripts/test-windows.)
#   scripts_test.sh SOURCE_DIR
set -euo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() {  # description command...
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

# A copy of the scripts in a folder whose name has a space.
repo="$work/office share/pellinor"
mkdir -p "$repo"
cp -r "$source/scripts" "$source/CMakeLists.txt" "$repo/"
release=$(. /etc/os-release && echo "$VERSION_CODENAME")

# deb-src entries come from the machine's own apt sources, in both formats,
# for its own release only.
apt="$work/apt etc"
mkdir -p "$apt/sources.list.d"
cat >"$apt/sources.list" <<LIST
deb [arch=amd64 signed-by=/usr/share/keyrings/office.gpg] http://mirror.office.example/debian $release main contrib
deb http://elsewhere.example/other otherrelease main
LIST
cat >"$apt/sources.list.d/security.sources" <<SOURCES
Types: deb
URIs: http://mirror.office.example/debian-security
Suites: $release-security
Components: main
Signed-By: /usr/share/keyrings/office.gpg
SOURCES
entries=$(PELLINOR_APT_ETC="$apt" "$repo/scripts/build-windows" deb-src)
check "the mirror's archive, release and components" grep -qx "URIs: http://mirror.office.example/debian" <<<"$entries"
check "its suite and components" grep -qx "Components: main contrib" <<<"$entries"
check "its key" grep -qx "Signed-By: /usr/share/keyrings/office.gpg" <<<"$entries"
check "the security archive too" grep -qx "Suites: $release-security" <<<"$entries"
check "no other release" bash -c '! grep -q elsewhere <<<"$1"' _ "$entries"
check "nothing where no source fits" test -z "$(PELLINOR_APT_ETC="$work/none" "$repo/scripts/build-windows" deb-src)"

# A sysroot under a folder with a space: "ready" names what is missing.
out=$(PELLINOR_WIN_SYSROOT="$work/my sysroot" "$repo/scripts/build-windows" ready 2>&1 || true)
check "ready names the sysroot and what it lacks" grep -q "the sysroot $work/my sysroot lacks a current build of: zlib" <<<"$out"

# The Windows tests without a setup.exe say so themselves.
mkdir -p "$work/win build/bin"
touch "$work/win build/bin/pellinor-batch.exe"
chmod +x "$work/win build/bin/pellinor-batch.exe"
out=$(PELLINOR_WIN_BUILD_DIR="$work/win build" "$repo/scripts/test-windows" 2>&1 || true)
check "test-windows says the setup.exe is missing" grep -q "no setup.exe in $work/win build/dist" <<<"$out"

out=$("$repo/scripts/install-deps" --everything 2>&1 || true)
check "install-deps refuses what it does not know" grep -q "usage: scripts/install-deps \[--tests\]" <<<"$out"

((failures == 0)) || { echo "$failures checks failed"; exit 1; }
