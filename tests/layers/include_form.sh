#!/usr/bin/env bash
# The layers' include folders decide what a file may include (their
# targets list them; the include checks beside this script show a header
# of another folder failing to compile). That holds only while a file names
# every header of the platform and of the programs by its plain name: a
# quoted include with a folder in it ("../user/window.h", "platform/...")
# or an angle include that names one of their folders would reach past the
# rule. Each such include is listed as FILE:LINE: HEADER.
#
#   include_form.sh DIR...
set -u
[ $# -gt 0 ] || { echo "usage: include_form.sh DIR..." >&2; exit 2; }

# The first component of a path that names one of our own folders.
ours='^(\.\.|core|cut|tiff|cuttool|platform|include|embed|driver|kernel|gdi|user|host)/'

status=0
while IFS= read -r -d '' file; do
    while IFS=: read -r line text; do
        header=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]*)[>"].*/\1/' <<<"$text")
        case "$text" in
            *'<'*) [[ "$header" =~ $ours ]] || continue ;;
            *) [[ "$header" != */* ]] && continue ;;
        esac
        echo "$file:$line: $header"
        status=1
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file")
done < <(find "$@" \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
[ "$status" -eq 0 ] || echo "includes that name a folder: name the header alone and let the target's folders find it"
exit "$status"
