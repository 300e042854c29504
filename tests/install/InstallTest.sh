#!/usr/bin/env bash
# The game installed as a desktop program, checked the way a desktop and a player meet it.
#   InstallTest.sh prefix BUILD_DIR APP_ID SONG CMAKE
#     `cmake --install` into a temporary prefix: the menu entry, the software-centre entry, the
#     icons and the manual pass their validators and agree with the program, and the installed
#     program plays a song through on the content of the prefix.
#   InstallTest.sh deb BUILD_DIR APP_ID SONG CPACK
#     CPack's Debian package: its control fields and files, and the program unpacked from it
#     playing a song through.
set -uo pipefail
mode="$1" build="$2" id="$3" song="$4" tool="$5"
# Away from the build folder, so the program cannot find the content it was built beside.
work="$(mktemp -d "${TMPDIR:-/tmp}/railbeat-install.XXXXXX")"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
need() {
  for t in "$@"; do
    command -v "$t" >/dev/null || { echo "FAIL: $t is missing (scripts/deps.sh installs it)"; exit 1; }
  done
}

# png_size FILE: "WIDTHxHEIGHT" from the PNG header (big-endian words at bytes 16 and 20).
png_size() {
  local w h
  w=$(od -An -tu1 -j16 -N4 "$1" | awk '{print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4}')
  h=$(od -An -tu1 -j20 -N4 "$1" | awk '{print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4}')
  echo "${w}x${h}"
}

# play ROOT: the program under ROOT/bin plays SONG through on ROOT/share/railbeat/content.
play() {
  local root="$1" data="$work/data-$mode" out status
  out="$(env -u RB_FONT_DIR -u SDL_VIDEODRIVER "$root/bin/railbeat" --headless --auto --song "$song" \
    --report "$work/report.json" --data-dir "$data" 2>&1)"
  status=$?
  [ "$status" -eq 0 ] || fail "the installed program exited with $status: $out"
  grep -q '"outcome": "finished"' "$work/report.json" 2>/dev/null ||
    fail "the song did not play through: $(cat "$work/report.json" 2>/dev/null)"
  grep -q "asset catalogue: [0-9]* assets from $root/share/railbeat/content\$" <<<"$out" ||
    fail "the program did not read the installed content: $out"
  # A font it cannot find is logged as a warning, not an error.
  if grep -E 'error:|font|not found' <<<"$out" >/dev/null; then
    fail "the run logged a fault: $(grep -E 'error:|font|not found' <<<"$out")"
  fi
}

check_prefix() {
  need desktop-file-validate appstreamcli groff rsvg-convert compare identify od
  local prefix="$work/prefix" out
  out="$("$tool" --install "$build" --prefix "$prefix" 2>&1)" || { fail "cmake --install failed: $out"; return; }
  local entry="$prefix/share/applications/$id.desktop" meta="$prefix/share/metainfo/$id.metainfo.xml"

  # The menu entry and the software-centre entry, each through its validator; validate-tree
  # also finds the metainfo's desktop file in the tree (the icons are checked below).
  out="$(desktop-file-validate "$entry" 2>&1)" || fail "desktop-file-validate: $out"
  [ -z "$out" ] || fail "desktop-file-validate warns: $out"
  out="$(appstreamcli validate-tree --no-net --strict "$prefix" 2>&1)" || fail "appstreamcli validate-tree: $out"
  grep -qx "Exec=$prefix/bin/railbeat" "$entry" || fail "the menu entry does not start the prefix's program: $(grep Exec "$entry")"
  grep -qx "Icon=$id" "$entry" || fail "the menu entry's icon is not $id"

  # The newest release is the version the program reports.
  local version newest
  version="$("$prefix/bin/railbeat" --version | awk '{print $2}')"
  newest="$(grep -o '<release version="[^"]*"' "$meta" | head -1 | cut -d'"' -f2)"
  [ "$newest" = "$version" ] || fail "the newest release in the metainfo is '$newest', the program is $version"

  # Every screenshot the metainfo names is installed, at the size it says.
  local shots=0 line url w h file
  while read -r line; do
    url="$(sed -E 's/.*>([^<]+)<.*/\1/' <<<"$line")"
    w="$(sed -E 's/.*width="([0-9]+)".*/\1/' <<<"$line")"
    h="$(sed -E 's/.*height="([0-9]+)".*/\1/' <<<"$line")"
    file="$prefix/share/railbeat/screenshots/${url##*/}"
    shots=$((shots + 1))
    if [ ! -f "$file" ]; then
      fail "screenshot $url is not installed as $file"
    elif [ "$(png_size "$file")" != "${w}x$h" ]; then
      fail "$file is $(png_size "$file"), the metainfo says ${w}x$h"
    fi
  done < <(grep '<image' "$meta")
  [ "$shots" -gt 0 ] || fail "the metainfo names no screenshot"

  # The icon at each size of the theme, and the scalable one drawing the same picture.
  local size icon
  for size in 16 22 24 32 48 64 128 256 512; do
    icon="$prefix/share/icons/hicolor/${size}x$size/apps/$id.png"
    if [ ! -f "$icon" ]; then
      fail "no $size px icon"
    elif [ "$(png_size "$icon")" != "${size}x$size" ]; then
      fail "the $size px icon is $(png_size "$icon")"
    fi
  done
  # An opaque picture inside the rounded square, clear corners (and a picture, not a flat fill,
  # which an empty drawing in both forms would also "agree" on).
  local look
  look="$(identify -format '%[fx:p{64,64}.a] %[fx:p{1,1}.a] %[fx:standard_deviation]' \
    "$prefix/share/icons/hicolor/128x128/apps/$id.png" 2>&1)"
  awk -v l="$look" 'BEGIN { split(l, v, " "); exit !(v[1] == 1 && v[2] == 0 && v[3] > 0.1) }' ||
    fail "the 128 px icon is not an opaque picture with clear corners (centre alpha, corner alpha, spread: $look)"
  local svg="$prefix/share/icons/hicolor/scalable/apps/$id.svg" rmse
  if rsvg-convert -w 128 -h 128 "$svg" -o "$work/svg.png" 2>"$work/rsvg.log"; then
    # compare prints "absolute (normalised)" to stderr and exits 1 when the pictures differ at all.
    rmse="$(compare -metric RMSE "$prefix/share/icons/hicolor/128x128/apps/$id.png" "$work/svg.png" null: 2>&1 | sed -E 's/.*\((.*)\).*/\1/')"
    awk -v e="$rmse" 'BEGIN { exit !(e + 0 == e && e < 0.02) }' || fail "the SVG icon does not draw the PNG's picture (RMSE $rmse)"
  else
    fail "the SVG icon does not render: $(cat "$work/rsvg.log")"
  fi

  # The manual renders without warnings and describes every option --help lists.
  local man="$prefix/share/man/man6/railbeat.6.gz" text opt
  text="$(zcat "$man" | groff -man -Tutf8 -ww -P-cbou 2>"$work/groff.log")" || fail "groff failed on the manual"
  [ ! -s "$work/groff.log" ] || fail "groff warns about the manual: $(cat "$work/groff.log")"
  for opt in $("$prefix/bin/railbeat" --help | grep -oE '^ +-[^ ]+' | tr ',' '\n'); do
    grep -qE "^ +([^ ]+, )?$opt( |,|$)" <<<"$text" || fail "the manual does not describe $opt"
  done

  play "$prefix"
}

check_deb() {
  need dpkg-deb dpkg dpkg-parsechangelog
  local out deb arch
  out="$("$tool" -G DEB --config "$build/CPackConfig.cmake" -B "$work/cpack" 2>&1)" || { fail "cpack failed: $out"; return; }
  arch="$(dpkg --print-architecture)"
  deb="$(ls "$work"/cpack/railbeat_*_"$arch".deb 2>/dev/null)"
  [ -f "$deb" ] || { fail "no railbeat_<version>_$arch.deb in $(ls "$work/cpack")"; return; }

  local field depends
  [ "$(dpkg-deb --field "$deb" Package)" = railbeat ] || fail "the package is not called railbeat"
  [ "$(dpkg-deb --field "$deb" Section)" = games ] || fail "the package is not in games"
  depends="$(dpkg-deb --field "$deb" Depends)"
  # The libraries dpkg-shlibdeps found beside the ones the game opens at run time and its fonts.
  for field in libc6 libsdl2-2.0-0 libgl1 libegl1 fonts-inter fonts-dejavu-core fonts-material-design-icons-iconfont; do
    grep -qE "(^|, )$field( |,|$)" <<<"$depends" || fail "Depends lacks $field: $depends"
  done

  # Every file under /usr and owned by root, the programs and content where the game looks.
  local contents path
  contents="$(dpkg-deb --contents "$deb")"
  out="$(awk '$2 != "root/root" || ($6 != "./" && $6 !~ /^\.\/usr\//)' <<<"$contents")"
  [ -z "$out" ] || fail "files outside /usr or not root's: $(head -5 <<<"$out")"
  for path in usr/bin/railbeat usr/share/railbeat/content/manifest.json "usr/share/applications/$id.desktop" \
              "usr/share/metainfo/$id.metainfo.xml" "usr/share/icons/hicolor/scalable/apps/$id.svg" \
              usr/share/man/man6/railbeat.6.gz; do
    grep -q " \./$path\$" <<<"$contents" || fail "the package lacks /$path"
  done

  # Unpacked into a throwaway root: the menu entry names /usr/bin/railbeat (not the staging
  # folder CPack built in), and the program plays from the unpacked content.
  dpkg -x "$deb" "$work/root" || { fail "dpkg -x failed"; return; }
  grep -qx "Exec=/usr/bin/railbeat" "$work/root/usr/share/applications/$id.desktop" ||
    fail "the packaged menu entry says $(grep Exec "$work/root/usr/share/applications/$id.desktop")"
  # The changelog dpkg reads is the package's own version.
  zcat "$work/root/usr/share/doc/railbeat/changelog.gz" > "$work/changelog" 2>/dev/null
  [ "$(dpkg-parsechangelog -l "$work/changelog" -S Version 2>&1)" = "$(dpkg-deb --field "$deb" Version)" ] ||
    fail "the changelog's newest entry is not the package's version: $(head -1 "$work/changelog")"
  play "$work/root/usr"
}

case "$mode" in
  prefix) check_prefix ;;
  deb) check_deb ;;
  *) echo "unknown mode $mode"; exit 2 ;;
esac
if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "install ($mode): every check passed"
