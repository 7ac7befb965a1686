#!/usr/bin/env bash
# Installs the build folder into a temporary prefix and checks the tree: the game, the
# desktop entry (desktop-file-validate where desktop-file-utils is installed), the hicolor
# icons, every asset file; then runs the installed game from a folder with no assets in
# sight and no VELMOTH_ASSETS, so it can only find them relative to itself.
set -uo pipefail
build=${1:?build folder}
src=${2:?source folder}
version=${3:?project version}
work=$(mktemp -d "${TMPDIR:-/tmp}/velmoth-install-XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAIL: cmake --install failed"
  exit 1
fi

game=$prefix/bin/velmoth
[ -x "$game" ] || fail "no executable at bin/velmoth"
entry=$prefix/share/applications/velmoth.desktop
if [ -f "$entry" ]; then
  grep -qx 'Exec=velmoth' "$entry" || fail "the desktop entry does not start velmoth"
  grep -qx 'Icon=velmoth' "$entry" || fail "the desktop entry does not name the icon"
  if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$entry" || fail "desktop-file-validate refuses the entry"
  else
    echo "note: desktop-file-validate is not installed; the entry was not validated"
  fi
else
  fail "no share/applications/velmoth.desktop"
fi
for n in 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${n}x${n}/apps/velmoth.png
  if [ ! -f "$icon" ]; then
    fail "no ${n}x${n} icon"
  elif command -v identify >/dev/null 2>&1; then
    size=$(identify -format '%wx%h' "$icon" 2>/dev/null)
    [ "$size" = "${n}x${n}" ] || fail "the ${n}x${n} icon is $size"
  fi
done
# Every asset of the source tree, byte for byte.
assets=$prefix/share/velmoth/assets
(cd "$src/assets" && find . -type f) | sort >"$work/want"
if [ -d "$assets" ]; then
  (cd "$assets" && find . -type f) | sort >"$work/have"
  missing=$(comm -23 "$work/want" "$work/have")
  [ -z "$missing" ] || fail "assets not installed: $(echo "$missing" | head -5 | tr '\n' ' ')"
  while read -r f; do
    [ -f "$assets/$f" ] && ! cmp -s "$src/assets/$f" "$assets/$f" && fail "asset differs: $f"
  done <"$work/want"
else
  fail "no share/velmoth/assets"
fi

if [ -x "$game" ]; then
  mkdir -p "$work/data" "$work/empty"
  run() {
    (cd "$work/empty" && env -u VELMOTH_ASSETS XDG_DATA_HOME="$work/data" "$@")
  }
  out=$(run "$game" --version 2>&1)
  [ "$out" = "velmoth $version" ] || fail "--version says '$out', not 'velmoth $version'"
  out=$(run "$game" --headless --frames 1 2>&1)
  code=$?
  [ $code -eq 0 ] || fail "--headless --frames 1 exits $code: $out"
  echo "$out" | grep -q '^After 1 frames' || fail "a headless frame did not run: $out"
  out=$(run env VELMOTH_EXIT_AFTER_FIRST_FRAME=1 "$game" --headless 2>&1)
  code=$?
  [ $code -eq 0 ] || fail "VELMOTH_EXIT_AFTER_FIRST_FRAME=1 --headless exits $code: $out"
  # The same binary outside its tree has no assets: it says so and fails, which shows the
  # runs above found them through the install layout and nothing else.
  cp "$game" "$work/empty/velmoth"
  out=$(run "$work/empty/velmoth" --headless --frames 1 2>&1)
  code=$?
  [ $code -eq 1 ] || fail "a copy away from its assets exits $code, not 1: $out"
  echo "$out" | grep -q 'no assets folder' || fail "a copy away from its assets does not say why: $out"
fi

if [ $failures -gt 0 ]; then
  echo "$failures check(s) failed; install log:"
  cat "$work/install.log"
  exit 1
fi
echo "install tree checked: $(wc -l <"$work/want") assets, entry, icons, the game starts"
