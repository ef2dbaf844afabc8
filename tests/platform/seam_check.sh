#!/usr/bin/env bash
# The seam between the host drivers and the rest of the platform runs one
# way: a file of host/ includes Qt and the system's headers, the host's own
# headers, and of the platform only the headers below. A host driver is
# handed what it shows through the driver table and calls back only through
# user/hostcalls.h; any other header of user/ or gdi/ (their own structures)
# is a violation. Each violation is listed as FILE:LINE: HEADER.
#
#   seam_check.sh HOST_DIR
set -u
host=${1:?usage: seam_check.sh HOST_DIR}

# The platform's headers a host file may include, as host/ names them.
allowed=(
    ../windows.h      # the platform's types and constants
    ../plain.h        # the plain data the driver table carries
    ../driver.h       # the driver table
    ../resources.h    # the programs' resource tables (start-up, --help)
    ../platform.h     # starting and stopping the platform
    ../startup.h      # what every start-up shares
    ../responder.h    # the test responder's plain views (the Qt test views)
    ../testing.h      # the test responder's Qt views
    ../user/hostcalls.h  # what the host may call in the window manager
    ../kernel/charset.h  # the platform's character set, converted at the host's edge
)

status=0
files=("$host"/*.cpp "$host"/*.h)
for file in "${files[@]}"; do
    [ -e "$file" ] || continue
    while IFS=: read -r line text; do
        header=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^>"]*)[>"].*/\1/' <<<"$text")
        case "$text" in
            *'<'*)
                # A system or Qt header; none of the platform's by another path.
                case "$header" in
                    core/* | user/* | gdi/* | kernel/* | host/* | *platform/*) ;;
                    *) continue ;;
                esac
                ;;
            *)
                [[ "$header" != */* && -e "$host/$header" ]] && continue
                ok=0
                for a in "${allowed[@]}"; do
                    [ "$header" = "$a" ] && ok=1
                done
                [ "$ok" -eq 1 ] && continue
                ;;
        esac
        echo "$file:$line: $header"
        status=1
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file")
done
[ "$status" -eq 0 ] || echo "host/ includes headers outside the seam (allowed: ${allowed[*]})"
exit "$status"
