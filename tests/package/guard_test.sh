#!/usr/bin/env bash
# The package test leaves a package that the user has on the system alone:
# run as root (a stand-in id) where dpkg (stand-ins that log every call)
# knows zendry-cut-utils in each state a user's system can hold it, it
# skips, saying why in one line, and never calls dpkg, apt or cpack.
#   guard_test.sh SOURCE_DIR
set -u
src=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
stubs=$scratch/bin
mkdir "$stubs"
for tool in dpkg dpkg-deb dpkg-shlibdeps cpack apt apt-get lintian dpkg-query id; do
    cat >"$stubs/$tool" <<STUB
#!/bin/sh
echo "$tool \$*" >>"$scratch/calls"
case "$tool \$*" in
    "id -u") echo 0 ;;
    dpkg-query*db:Status-Status*) printf %s "\$ZENDRY_STATE" ;;
    dpkg-query*Version*) printf 1.0 ;;
esac
STUB
    chmod +x "$stubs/$tool"
done

for state in installed config-files half-configured unpacked; do
    rm -f "$scratch/calls"
    out=$(ZENDRY_STATE=$state ZENDRY_VERSION=1.0 PATH="$stubs:$PATH" \
        bash "$src/tests/package/package_test.sh" "$scratch/build" 2>&1)
    status=$?
    [ "$status" -eq 77 ] || fail "$state: exit status $status, not 77 (skipped): $out"
    [ "$(grep -c . <<<"$out")" -eq 1 ] && grep -qx "SKIP: zendry-cut-utils 1.0 is $state on this system; .*" <<<"$out" ||
        fail "$state: not one line that says why: $out"
    changed=$(grep -vE '^(id|dpkg-query) ' "$scratch/calls")
    [ -z "$changed" ] || fail "$state: the package test ran: $changed"
done

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all passed"
