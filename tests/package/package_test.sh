#!/usr/bin/env bash
# The Debian package as a user meets it: made with cpack from the build tree,
# checked by lintian, installed with apt, the installed programs run from
# PATH, a CUT file opened through the desktop entry and thumbnailed through
# the thumbnailer entry (by the tumbler service, and as GNOME's thumbnail
# library runs it), then purged, leaving nothing behind.
#   package_test.sh BUILD_DIR
# It changes the system, so it runs only as root (as CI does), and never
# where the package is installed already: that installation is the user's
# and is left as it is. Exit status 77 (skipped) then, or when dpkg is
# missing; the reason is the line that starts with SKIP.
set -u
build=$1
package=zendry-cut-utils
version=${ZENDRY_VERSION:?the version the programs were built with}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[ "$(id -u)" -eq 0 ] || { echo "SKIP: installing a package needs root"; exit 77; }
for tool in dpkg dpkg-deb dpkg-shlibdeps cpack; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
# A package on the system already (installed, or removed with its files
# kept) is the user's: this test would replace and purge it.
state=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)
if [ -n "$state" ] && [ "$state" != not-installed ]; then
    echo "SKIP: $package $(dpkg-query -W -f='${Version}' "$package") is $state on this system; the test would replace and purge it"
    exit 77
fi

for tool in Xvfb xdotool xdg-mime gio gdbus man lintian dpkg-parsechangelog apt-get \
    dbus-run-session dbus-monitor /usr/lib/*/tumbler-1/tumblerd; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

work=$(mktemp -d /tmp/zendry-package.XXXXXX)
xvfb_pid="" cut_pid="" ours=0
cleanup() {
    [ -n "$cut_pid" ] && kill "$cut_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    [ "$ours" -eq 1 ] && dpkg-query -W "$package" >/dev/null 2>&1 && dpkg_locked --purge "$package" >/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# dpkg ARGS..., waiting while another package manager holds the lock.
dpkg_locked() {
    local i out
    for i in $(seq 120); do
        out=$(DEBIAN_FRONTEND=noninteractive dpkg "$@" 2>&1) && { echo "$out"; return 0; }
        grep -q "lock" <<<"$out" || { echo "$out"; return 1; }
        sleep 1
    done
    echo "$out"
    return 1
}

# What a purge must give back: the files under the desktop's folders that
# the package touches (the programs and man pages are checked one by one
# from the package's own list, as other packages share those folders).
snapshot() {
    find /usr/share/applications /usr/share/mime /usr/share/thumbnailers \
        /usr/share/icons/hicolor /usr/share/bash-completion -xdev -print 2>/dev/null | sort
}

before=$(snapshot)

# ---- the package -------------------------------------------------------
cpack -G DEB -B "$work/cpack" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
deb=$(ls "$work"/cpack/*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || { cat "$work/cpack.log"; echo "FAIL: cpack made no .deb"; exit 1; }

depends=$(dpkg-deb -f "$deb" Depends)
# Computed from the programs by dpkg-shlibdeps: the C++ run-time and Qt,
# and the library cuttool takes the reports' digests with (nettle); named
# by the package, the one it writes compressed TIFF files and reads its
# outputs back with (libtiff, loaded when a command first needs it).
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libtiff6; do
    grep -qF "$lib (>= " <<<"$depends" || fail "Depends lacks $lib (with its version): $depends"
done
# Debian's nettle symbols give no lower version, so the name alone.
grep -qE '(^|, )libnettle8( |,|$)' <<<"$depends" || fail "Depends lacks libnettle8: $depends"
[ -n "$(dpkg-deb -f "$deb" Description | sed -n 2p)" ] || fail "no long description"
[ "$(dpkg-deb -f "$deb" Section)" = graphics ] || fail "section"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version)"

# Debian's own checks: no error and no warning (an overridden tag is listed,
# with its reason, in the package's lintian overrides).
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
    fail "lintian: $(grep -v 'running with root privileges' "$work/lintian.log")"
# The changelog's latest entry is this version.
logged=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/$package/changelog.gz | gzip -dc |
    dpkg-parsechangelog -l - -S Version 2>&1)
[ "$logged" = "$version" ] || fail "the changelog's latest entry is '$logged', not $version"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
expected=(/usr/bin/zendry-cut /usr/bin/zendry-tiff /usr/bin/cuttool
    /usr/share/applications/zendry-cut.desktop /usr/share/applications/zendry-tiff.desktop
    /usr/share/mime/packages/zendry-cut.xml /usr/share/thumbnailers/zendry-cut.thumbnailer
    /usr/share/man/man1/cuttool.1.gz /usr/share/man/man1/zendry-cut.1.gz
    /usr/share/man/man1/zendry-tiff.1.gz /usr/share/bash-completion/completions/cuttool
    /usr/share/doc/$package/copyright /usr/share/doc/$package/changelog.gz
    /usr/share/doc/$package/cluster.md)
for size in 16 22 24 32 48 64 128 256; do
    for p in cut tiff; do
        expected+=("/usr/share/icons/hicolor/${size}x$size/apps/zendry-$p.png")
    done
done
for f in "${expected[@]}"; do
    grep -qxF "$f" <<<"$contents" || fail "the package lacks $f"
done
outside=$(grep -v '^/usr/' <<<"$contents" | grep -v '^/$')
[ -z "$outside" ] || fail "files outside /usr: $outside"
# Nothing is generated into the package: the caches belong to the system.
grep -E '/mime/[^p]|mimeinfo.cache|icon-theme.cache' <<<"$contents" && fail "the package holds a cache"

# ---- installed ----------------------------------------------------------
# As the README installs it; apt may add what the package needs, and is
# never to remove a package for it.
ours=1
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-remove --no-install-recommends \
    -o DPkg::Lock::Timeout=120 "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; echo "FAIL: apt-get install $deb"; exit 1; }
[ "$(dpkg-query -W -f='${Status}' "$package")" = "install ok installed" ] ||
    { echo "FAIL: the package is not installed"; exit 1; }
installed=$(dpkg -L "$package")

# The system's own triggers refreshed the caches.
grep -q '^image/x-zendry-cut' /usr/share/mime/types 2>/dev/null ||
    fail "the MIME database does not know image/x-zendry-cut"
if command -v update-desktop-database >/dev/null; then
    grep -q 'image/x-zendry-cut=zendry-cut.desktop' /usr/share/applications/mimeinfo.cache ||
        fail "mimeinfo.cache does not name zendry-cut.desktop"
fi
# (Unless dpkg is told to leave manual pages out, as slim images are.)
if ! grep -qs '^path-exclude.*/usr/share/man' /etc/dpkg/dpkg.cfg /etc/dpkg/dpkg.cfg.d/*; then
    for page in zendry-cut zendry-tiff cuttool; do
        man -w "$page" >/dev/null 2>&1 || fail "man does not find $page(1)"
    done
fi

# The programs from PATH.
cd "$work" || exit 1
[ "$(command -v zendry-tiff)" = /usr/bin/zendry-tiff ] || fail "zendry-tiff is not on PATH"
out=$(env -u DISPLAY zendry-tiff --version) || fail "zendry-tiff --version: status $?"
[ "$out" = "Zendry Cut File Utilities $version"$'\n'"Zendry TIFF File Utility Version 1.04" ] ||
    fail "zendry-tiff --version: '$out'"
for program in zendry-cut zendry-tiff; do
    env -u DISPLAY "$program" --help | grep -q "^Usage: $program" || fail "$program --help"
done
cuttool --version | grep -q "^cuttool " || fail "cuttool --version"
# The completion where bash-completion loads it from.
offered=$(bash -c 'source /usr/share/bash-completion/completions/cuttool
    COMP_WORDS=(cuttool th); COMP_CWORD=1; _cuttool; echo "${COMPREPLY[*]}"')
[ "$offered" = thumbnail ] || fail "the installed completion offers '$offered' for 'cuttool th'"
cuttool sample SAMPLE.CUT >/dev/null || fail "cuttool sample: status $?"
cuttool tiff SAMPLE.CUT >/dev/null || fail "cuttool tiff: status $?"
[ "$(head -c 4 SAMPLE.TIF | od -An -tx1 | tr -d ' ')" = 49492a00 ] || fail "cuttool tiff wrote no TIFF file"
out=$(cuttool verify SAMPLE.CUT SAMPLE.TIF) || fail "cuttool verify: status $?"
[ "$out" = "SAMPLE.TIF: every pixel matches SAMPLE.CUT (320 x 200)" ] || fail "cuttool verify: '$out'"

# A folder of pictures with long names and spaces in them.
pictures="$work/Pictures of the archive/scanned in the year 1989/a folder with a long name/and one more"
mkdir -p "$pictures"
cuttool sample "$pictures/Harbour View.CUT" --width 240 --height 120 >/dev/null
cp "$pictures/Harbour View.CUT" "$pictures/lower case.cut"
cp "$pictures/Harbour View.CUT" "$pictures/Mixed.Cut"
for f in "Harbour View.CUT" "lower case.cut" "Mixed.Cut"; do
    type=$(XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype "$pictures/$f")
    [ "$type" = image/x-zendry-cut ] || fail "xdg-mime query filetype '$f': '$type'"
done
default=$(XDG_CURRENT_DESKTOP=GNOME xdg-mime query default image/x-zendry-cut)
[ "$default" = zendry-cut.desktop ] || fail "xdg-mime query default: '$default'"

# The width x height of a PNG file, or nothing when it is not one.
png_size() {
    [ "$(head -c 8 "$1" 2>/dev/null | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || return 0
    od -An -tu1 -j16 -N8 "$1" | awk '{print $3*256+$4 "x" $7*256+$8}'
}
thumbnailed="$pictures/Harbour View.CUT"  # 240 x 120
uri=$(gio info "$thumbnailed" | sed -n 's/^uri: //p')

# The thumbnailer entry as GNOME's thumbnail library runs it: the Exec line
# with %s the size, %i the input, %o the output and %u the input's URI
# filled in, the output a name in a fresh temporary folder, in a bare
# environment.
entry=/usr/share/thumbnailers/zendry-cut.thumbnailer
read -r -a words <<<"$(sed -n 's/^Exec=//p' "$entry")"
command -v "${words[0]}" >/dev/null || fail "the thumbnailer's program ${words[0]} is not on PATH"
output=$(mktemp -d "$work/thumbnailer.XXXXXX")/thumbnail.png
args=()
for w in "${words[@]}"; do
    w=${w//%s/64}
    w=${w//%i/$thumbnailed}
    w=${w//%o/$output}
    w=${w//%u/$uri}
    args+=("$w")
done
env -i PATH=/usr/bin:/bin "${args[@]}" || fail "the thumbnailer's Exec line: status $?"
size=$(png_size "$output")
[ "$size" = 64x32 ] || fail "the thumbnailer's Exec line wrote '$size', not a 64x32 PNG"

# The same file through the tumbler service, as Thunar asks for it: over
# D-Bus, in a session bus of its own and a private home, the thumbnail of
# the normal size (128) in the cache under the MD5 of the file's URI.
# tumbler hands the thumbnailer an empty output file that it has open, and
# reads the PNG back through that open file.
home="$work/home"
mkdir "$home"
cached="$home/.cache/thumbnails/normal/$(printf '%s' "$uri" | md5sum | cut -d' ' -f1).png"
# (dbus-monitor sees the answers, which tumbler sends to the caller alone.)
env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_DIRS=/usr/local/share:/usr/share \
    timeout 60 dbus-run-session -- bash -c '
    uri=$1 log=$2 T=org.freedesktop.thumbnails.Thumbnailer1
    dbus-monitor --session "type=signal,interface=$T" >"$log" 2>&1 &
    monitor=$!
    for _ in $(seq 100); do grep -q "member=NameLost" "$log" && break; sleep 0.1; done
    gdbus call --session --dest $T --object-path /org/freedesktop/thumbnails/Thumbnailer1 \
        --method $T.Queue "[\"$uri\"]" "[\"image/x-zendry-cut\"]" normal default 0 >/dev/null
    for _ in $(seq 300); do grep -q "member=Finished" "$log" && break; sleep 0.1; done
    kill "$monitor"' _ "$uri" "$work/tumbler.log" >"$work/bus.log" 2>&1
grep -q "member=Finished" "$work/tumbler.log" || fail "tumbler did not finish: $(cat "$work/bus.log")"
if grep -q "member=Error" "$work/tumbler.log"; then
    fail "tumbler: $(sed -n '/member=Error/,/member=/s/^ *string "\(.*\)"$/\1/p' "$work/tumbler.log" | tail -n1)"
fi
size=$(png_size "$cached")
[ "$size" = 128x64 ] || fail "tumbler's cached thumbnail of $uri is '$size', not a 128x64 PNG"

# zendry-cut, in an X server, opening files through its desktop entry as a
# file manager does.
if [ -z "${DISPLAY:-}" ]; then
    for n in $(seq 211 260); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=$n; break; }
    done
    Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$display"
    for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
fi
# Opens file in zendry-cut through the desktop entry's Exec line, as a
# launcher fills it in (%f the one file, %% a per cent sign, no other field
# code), and checks that the picture is loaded: a failed load shows an error
# box and gives the title back to CUT.CUT. The title shows the bare name when
# the program opened the file from its own directory; `shown` is that name,
# or empty when the title keeps the name out.
open_in_cut() {
    local file=$1 shown=$2 w window="" name
    local -a words args=()
    read -r -a words <<<"$(sed -n 's/^Exec=//p' /usr/share/applications/zendry-cut.desktop)"
    for w in "${words[@]}"; do
        case $w in
            %f) args+=("$file") ;;
            %[uUFdDnNickvm]) ;;
            *) args+=("${w//%%/%}") ;;
        esac
    done
    (cd / && exec env -u QT_QPA_PLATFORM "${args[@]}") >"$work/launch.log" 2>&1 &
    cut_pid=$!
    for _ in $(seq 100); do
        window=$(xdotool search --pid "$cut_pid" --name "^Zendry Cut File Utility" 2>/dev/null | head -n1)
        [ -n "$window" ] && break
        sleep 0.1
    done
    if [ -z "$window" ]; then
        fail "zendry-cut shows no window for '$file': $(cat "$work/launch.log")"
    else
        [ "$(readlink "/proc/$cut_pid/exe" 2>/dev/null)" = /usr/bin/zendry-cut ] ||
            fail "the window is not the installed zendry-cut's"
        sleep 1
        name=$(xdotool getwindowname "$window" 2>/dev/null)
        case $name in *CUT.CUT) fail "'$file' was not loaded: the title is '$name'" ;; esac
        [ -z "$shown" ] || grep -qF "$shown" <<<"$name" || fail "the title is '$name', not $shown"
        xdotool search --name '^Error$' >/dev/null 2>&1 && fail "zendry-cut shows an error box for '$file'"
    fi
    kill "$cut_pid" 2>/dev/null
    wait "$cut_pid" 2>/dev/null
    cut_pid=""
}
# A name longer than the program's 127 characters, and a short one; both
# absolute, with spaces.
long="$pictures/Harbour View.CUT"
[ ${#long} -gt 127 ] || fail "the test's long name is too short: ${#long}"
open_in_cut "$long" "HARBOUR VIEW.CUT"
cp "$long" "$work/Short Name.cut"
open_in_cut "$work/Short Name.cut" ""

# ---- purged -------------------------------------------------------------
cd / || exit 1
dpkg_locked --purge "$package" >/dev/null || fail "dpkg --purge"
dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q installed && fail "still installed"
while read -r f; do
    [ -f "$f" ] || [ -L "$f" ] && fail "left behind: $f"
done <<<"$installed"
after=$(snapshot)
changed=$(diff <(echo "$before") <(echo "$after"))
[ -z "$changed" ] || fail "the purge left the system changed: $changed"
grep -rqa zendry /usr/share/mime /usr/share/applications/mimeinfo.cache 2>/dev/null &&
    fail "a cache still names zendry"
command -v zendry-cut >/dev/null && fail "zendry-cut is still on PATH"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all passed"
