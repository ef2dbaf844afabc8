#!/usr/bin/env bash
# What the installation adds, checked in the build tree before any package
# is made: files_test.sh CHECK SOURCE_DIR BUILD_DIR, CHECK one of
#   options     the windowed programs answer --help and --version, no display needed
#   completion  cuttool's bash completion
#   manpages    the man pages render without warnings and name every command and option
#   entries     the desktop, MIME and thumbnailer entries
# Exit status 0 passed, 1 failed, 77 skipped (a tool the check needs is missing).
set -u
check=$1 src=$2 build=$3
version=${ZENDRY_VERSION:?the version the programs were built with}
pkg=$src/packaging
cut=$build/cut/cut tiff=$build/tiff/tiff cuttool=$build/cuttool/cuttool
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
need() { command -v "$1" >/dev/null || { echo "SKIP: $1 is not installed"; exit 77; }; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

case $check in
options)
    # name, program, its description, a word of its usage, its own version
    # (the About box's)
    while read -r name exe description usage own; do
        description=${description//_/ }
        for option in --version -V --help -h; do
            out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$exe" "$option" 2>"$scratch/err")
            status=$?
            [ "$status" -eq 0 ] || fail "$name $option: exit status $status"
            [ -s "$scratch/err" ] && fail "$name $option wrote to standard error: $(cat "$scratch/err")"
            # The package's version, then the program's own line.
            [ "$(sed -n 1p <<<"$out")" = "Zendry Cut File Utilities $version" ] ||
                fail "$name $option: first line '$(sed -n 1p <<<"$out")'"
            [ "$(sed -n 2p <<<"$out")" = "$description Version $own" ] ||
                fail "$name $option: second line '$(sed -n 2p <<<"$out")'"
        done
        [ "$("$exe" -V)" = "$("$exe" --version)" ] || fail "$name -V is not --version"
        out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$exe" --help)
        [ "$(env -u DISPLAY "$exe" -h)" = "$out" ] || fail "$name -h is not --help"
        grep -q "^Usage: $usage" <<<"$out" || fail "$name --help: no usage line: $out"
        grep -q -- "--version" <<<"$out" || fail "$name --help does not name --version"
        grep -q -- "-V, --version" <<<"$out" || fail "$name --help does not name -V"
        # Any other argument goes to the program: without a display it says
        # so and ends with status 1, as always.
        env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$exe" --helpme >"$scratch/out" 2>&1
        [ $? -eq 1 ] || fail "$name --helpme: not handed to the program"
        grep -q "Usage" "$scratch/out" && fail "$name --helpme printed the help"
        # Help that cannot be written is not a success.
        if [ -w /dev/full ]; then
            env -u DISPLAY "$exe" --help >/dev/full 2>/dev/null && fail "$name --help >/dev/full: exit status 0"
        fi
    done <<EOF
zendry-cut $cut Zendry_Cut_File_Utility zendry-cut 1.23
zendry-tiff $tiff Zendry_TIFF_File_Utility zendry-tiff 1.04
EOF
    out=$("$cuttool" --version) || fail "cuttool --version: exit status $?"
    [ "$out" = "cuttool (Zendry Cut File Utilities) $version" ] || fail "cuttool --version: '$out'"
    ;;

completion)
    need bash
    cd "$scratch" || exit 1
    mkdir sub "some dir"
    touch "my pic.cut" my.png sfile
    # line to complete | the words COMPREPLY must hold, '|'-separated | words it must not hold
    cases=(
        "cuttool |info|decode|encode|sample|tiff|thumbnail|--help|--version|"
        "cuttool th|thumbnail||tiff"
        "cuttool tiff --m|--mode||--output-dir"
        "cuttool tiff --mode |A|B|C|"
        "cuttool tiff --c|--compression||--mode"
        "cuttool tiff --compression |none|g4|lzw|deflate|packbits||A"
        "cuttool encode --|--raw|--cut-rows|--help||--mode"
        "cuttool decode --format p|png|pgm|"
        "cuttool thumbnail -|-s|--size|--help||--mode"
        "cuttool thumbnail -s |||my pic.cut"
        "cuttool info my|my pic.cut|my.png|"
        "cuttool tiff --output-dir s|sub|some dir||sfile"
        "cuttool thumbnail -- -|||-s"
        "cuttool help t|tiff|thumbnail|"
    )
    for c in "${cases[@]}"; do
        IFS='|' read -r -a parts <<<"$c"
        line=${parts[0]}
        got=$(bash -c '
            source "$1"
            read -r -a COMP_WORDS <<<"$2"
            [[ $2 == *" " ]] && COMP_WORDS+=("")
            COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
            _cuttool
            printf "%s\n" "${COMPREPLY[@]}"' _ "$pkg/cuttool.bash-completion" "$line")
        # words up to the first empty part must be offered, after it must not
        i=1 wanted=1
        while [ "$i" -lt "${#parts[@]}" ]; do
            w=${parts[i]}
            if [ -z "$w" ]; then
                wanted=0
            elif [ "$wanted" -eq 1 ]; then
                grep -qxF -- "$w" <<<"$got" || fail "'$line': '$w' not offered (got: ${got//$'\n'/, })"
            else
                grep -qxF -- "$w" <<<"$got" && fail "'$line': '$w' offered"
            fi
            i=$((i + 1))
        done
    done
    ;;

manpages)
    need man
    for page in cuttool zendry-cut zendry-tiff; do
        warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
            man --warnings -E UTF-8 -l -Tutf8 -Z "$pkg/man/$page.1" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "$page.1 renders with warnings: $warnings"
        for word in "EXIT STATUS" EXAMPLES ZENDRY_DISPLAY "DOS-style" --help --version; do
            MANWIDTH=200 man -l "$pkg/man/$page.1" 2>/dev/null | grep -qF -- "$word" ||
                fail "$page.1 does not mention $word"
        done
    done
    # Every command cuttool lists, and every option of each, is in its page.
    text=$(MANWIDTH=200 man -l "$pkg/man/cuttool.1" 2>/dev/null)
    commands=$("$cuttool" --help | sed -n 's/^  \([a-z]*\) .*/\1/p')
    [ -n "$commands" ] || fail "cuttool --help lists no commands"
    for command in $commands; do
        grep -qE "^ {7}$command( |$)" <<<"$text" || fail "cuttool.1 has no entry for '$command'"
        for option in $("$cuttool" "$command" --help | grep -oE -- '(^| |\[)--?[a-z][a-z-]*' | tr -d ' [' | sort -u); do
            grep -qF -- "$option" <<<"$text" || fail "cuttool.1 does not name $command's $option"
        done
    done
    ;;

entries)
    need desktop-file-validate
    need update-mime-database
    for entry in "$pkg"/*.desktop; do
        out=$(desktop-file-validate "$entry" 2>&1) || fail "$(basename "$entry"): $out"
        [ -z "$out" ] || fail "$(basename "$entry"): $out"
    done
    grep -qx 'Exec=zendry-cut %f' "$pkg/zendry-cut.desktop" || fail "zendry-cut.desktop: Exec"
    grep -qx 'MimeType=image/x-zendry-cut;' "$pkg/zendry-cut.desktop" || fail "zendry-cut.desktop: MimeType"
    for key in Name GenericName Comment Icon Categories; do
        for entry in "$pkg"/*.desktop; do
            grep -q "^$key=." "$entry" || fail "$(basename "$entry") has no $key"
        done
    done
    # The MIME package builds a database that knows *.cut in any case.
    mkdir -p "$scratch/mime/packages"
    cp "$pkg/zendry-cut-mime.xml" "$scratch/mime/packages/zendry-cut.xml"
    XDG_DATA_HOME=$scratch XDG_DATA_DIRS=$scratch update-mime-database "$scratch/mime" >"$scratch/log" 2>&1 || fail "update-mime-database: $(cat "$scratch/log")"
    [ -s "$scratch/log" ] && fail "update-mime-database: $(cat "$scratch/log")"
    grep -qx '50:image/x-zendry-cut:\*\.cut' "$scratch/mime/globs2" || fail "globs2: $(grep zendry "$scratch/mime/globs2")"
    grep -q 'case-sensitive' "$scratch/mime/globs2" && fail "the glob is case-sensitive"
    # The thumbnailer's Exec line, filled in as a file manager fills it,
    # makes a PNG of the requested size.
    grep -qx 'MimeType=image/x-zendry-cut;' "$pkg/zendry-cut.thumbnailer" || fail "thumbnailer: MimeType"
    exec_line=$(sed -n 's/^Exec=//p' "$pkg/zendry-cut.thumbnailer")
    mkdir "$scratch/a b"
    "$cuttool" sample "$scratch/a b/Pic One.CUT" --width 300 --height 100 >/dev/null
    read -r -a words <<<"$exec_line"
    args=()
    for w in "${words[@]:1}"; do
        w=${w//%s/64}; w=${w//%i/$scratch/a b/Pic One.CUT}; w=${w//%o/$scratch/thumb.png}
        args+=("$w")
    done
    "$cuttool" "${args[@]}" || fail "thumbnailer Exec: exit status $?"
    [ "$(head -c 8 "$scratch/thumb.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
        fail "thumbnailer Exec wrote no PNG"
    ;;

*)
    echo "unknown check '$check'"; exit 2 ;;
esac

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all passed"
