#!/usr/bin/env bash
# The package tested as installed (run as root, e.g. by .ci/run): builds it (package.sh),
# installs it with apt-get, and as an ordinary user starts the installed program under Xvfb
# through the command line of the installed desktop entry. Checks that the login dialog appears,
# that a new database was made in that user's data folder and not beside the program, and that
# qitang-admin runs; then removes and purges the package and checks that the user's records are
# still there. Removes the user's records at the end (the user stays, for the next run).
set -euo pipefail
cd "$(dirname "$0")/.."

user=qitang-check
login_title="系统登陆"
wait_seconds=60

fail() {
    echo "test-package: $*" >&2
    exit 1
}
installed() { dpkg-query -W -f='${Status}' qitang 2> /dev/null | grep -q "install ok installed"; }
# Known to dpkg in any state (a removed package that kept files to purge, too).
known() { dpkg-query -W qitang > /dev/null 2>&1; }

[ "$(id -u)" -eq 0 ] || fail "run as root: it installs the package and creates a user"
bash scripts/package.sh
bash scripts/install-missing.sh xvfb xauth xdotool

debs=(dist/qitang_*_amd64.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single package in dist/"
deb="${debs[0]}"

id -u "$user" > /dev/null 2>&1 || useradd -m -s /bin/bash "$user"
home=$(getent passwd "$user" | cut -d: -f6)
data="$home/.local/share/qitang"
as_user() {
    runuser -u "$user" -- env -i HOME="$home" USER="$user" LOGNAME="$user" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"
}

cleanup() {
    rm -rf "$data"
    if known; then
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq qitang > /dev/null || true
    fi
}
trap cleanup EXIT
# What an interrupted run may have left: the package installed, the user's records.
cleanup

apt_install() { DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$deb"; }
if ! apt_install; then
    apt-get update -qq
    apt_install
fi
installed || fail "the package did not install"
[ -x /usr/bin/qitang ] && [ -x /usr/bin/qitang-admin ] || fail "the programs are not in /usr/bin"

# The command line the menu runs: Exec= of the installed entry, without its field codes (they
# stand for files a launcher passes; none here).
entry=/usr/share/applications/qitang.desktop
exec_line=$(sed -n 's/^Exec=//p' "$entry" | head -n 1 | sed -E 's/ ?%[fFuUdDnNickvm]//g')
[ -n "$exec_line" ] || fail "no Exec= in $entry"
echo "desktop entry runs: $exec_line"

# Inside the X session, as the user: start the program, wait for its login dialog to be mapped
# (found by its title among the program's own windows, _NET_WM_PID), then end the program.
# shellcheck disable=SC2016 # expanded by the inner shell
session='
read -ra command <<< "$1"
started=$(date +%s%N)
"${command[@]}" > /dev/null 2>&1 &
pid=$!
deadline=$((SECONDS + $3))
window=""
while [ -z "$window" ] && [ $SECONDS -lt $deadline ] && kill -0 $pid 2> /dev/null; do
    window=$(xdotool search --all --onlyvisible --pid $pid --name "^$2\$" 2> /dev/null | head -n 1) || true
    [ -n "$window" ] || sleep 0.2
done
[ -n "$window" ] && echo "login dialog shown after $((($(date +%s%N) - started) / 1000000)) ms: window $window" \
    "\"$(xdotool getwindowname "$window")\" of $(readlink /proc/$pid/exe)"
kill $pid 2> /dev/null
wait $pid 2> /dev/null
[ -n "$window" ]
'
as_user xvfb-run -a -s "-screen 0 1280x800x24" bash -c "$session" session "$exec_line" "$login_title" "$wait_seconds" ||
    fail "no window titled $login_title within ${wait_seconds}s"

# The new records: in the user's data folder, the user's own, and nothing beside the program.
[ -f "$data/ss.mdb" ] || fail "no database in $data"
head -c 15 "$data/ss.mdb" | grep -q "SQLite format 3" || fail "$data/ss.mdb is not a database"
[ "$(stat -c %U "$data/ss.mdb")" = "$user" ] || fail "$data/ss.mdb does not belong to $user"
for template in login_sd.ini fields.ini; do
    [ -f "$data/$template" ] || fail "the template $template was not copied into $data"
done
beside=$(find /usr/bin /usr/share/qitang -name 'ss.mdb*')
[ -z "$beside" ] || fail "a database beside the program: $beside"
echo "new database: $data/ss.mdb ($(stat -c %s "$data/ss.mdb") bytes), none in /usr/bin or /usr/share/qitang"

# Read whole before looking in it: grep -q stops at the first line, and a longer text would
# then end the tool with a broken pipe.
help_text=$(as_user qitang-admin --help 2>&1 || true)
grep -q "用法" <<<"$help_text" || fail "qitang-admin --help printed no usage"
operators=$(as_user qitang-admin sql "select code from baseinfo where flag=9")
grep -qx "system" <<<"$operators" || fail "qitang-admin does not find the operator system in the user's database"
echo "qitang-admin --help runs; qitang-admin finds the user's database"

# Removing the package leaves the user's records as they were.
records() { (cd "$data" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }
before=$(records)
DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq qitang > /dev/null
[ ! -e /usr/bin/qitang ] || fail "/usr/bin/qitang is still there after remove"
[ "$(records)" = "$before" ] || fail "the user's records changed on remove"
# Nothing is left to purge when the package has no configuration files; purge what there is.
if known; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq qitang > /dev/null
fi
! known || fail "dpkg still knows the package after purge"
[ "$(records)" = "$before" ] || fail "the user's records changed on purge"
echo "removed and purged: the user's records are unchanged ($(echo "$before" | wc -l) files)"
echo "test-package: passed"
