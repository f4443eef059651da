#!/usr/bin/env bash
# Runs a command beside a throw-away PostgreSQL server: a new cluster in a temporary folder,
# reached only through a socket in that folder (no TCP port), its superuser "qitang" trusted
# (and every role but the members of qitang_passworded, which log in with a password).
# The command finds it in QITANG_TEST_PG_URL (a URI of a database it may create databases in),
# and QITANG_REQUIRE_PG=1 makes the server tests fail rather than skip without it. The server
# is stopped and the folder removed whatever the command's result; the script fails when the
# server cannot start. Run as root, the server runs as the ordinary user qitang-check (created
# when missing); otherwise as the current user. QITANG_PG_PORT sets the port number in the
# socket's name (55432 unless set).
#
#     bash scripts/with-postgres.sh ctest --test-dir build -R postgres
set -euo pipefail

fail() {
    echo "with-postgres: $*" >&2
    exit 1
}
[ $# -gt 0 ] || fail "usage: with-postgres.sh COMMAND [ARGUMENT...]"

bin=$(find /usr/lib/postgresql -mindepth 2 -maxdepth 2 -name bin -type d 2> /dev/null | sort -V | tail -n 1)
[ -x "${bin:-/nonexistent}/initdb" ] || fail "no PostgreSQL server installed (Debian package postgresql)"
port=${QITANG_PG_PORT:-55432}

# A short path: a socket's path may not exceed 107 bytes.
folder=$(mktemp -d /tmp/qitang-pg.XXXXXX)
as_server=()
if [ "$(id -u)" -eq 0 ]; then
    user=qitang-check
    id -u "$user" > /dev/null 2>&1 || useradd -m -s /bin/bash "$user"
    chown "$user" "$folder"
    as_server=(runuser -u "$user" --)
fi

stop() {
    if [ -f "$folder/data/postmaster.pid" ]; then
        "${as_server[@]}" "$bin/pg_ctl" -D "$folder/data" -m fast -w stop > /dev/null 2>&1 || true
    fi
    rm -rf "$folder"
}
trap stop EXIT

if ! "${as_server[@]}" "$bin/initdb" -D "$folder/data" -U qitang --auth=trust -E UTF8 --locale=C.UTF-8 \
    > "$folder/initdb.log" 2>&1; then
    cat "$folder/initdb.log" >&2
    fail "initdb failed"
fi
# Members of the role "qitang_passworded" log in with a password (SCRAM), as operators do on
# an office's server; every other role is trusted.
hba="$folder/data/pg_hba.conf"
{ echo "local all +qitang_passworded scram-sha-256"; cat "$hba"; } > "$hba.new" && mv "$hba.new" "$hba"
[ ${#as_server[@]} -eq 0 ] || chown "$user" "$hba"
if ! "${as_server[@]}" "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 60 \
    -o "-k $folder -p $port -c listen_addresses=''" start > /dev/null; then
    cat "$folder/server.log" >&2
    fail "the server did not start"
fi

"$bin/psql" -qX "postgresql://qitang@/postgres?host=$folder&port=$port" -c "CREATE ROLE qitang_passworded NOLOGIN" \
    > /dev/null || fail "the role qitang_passworded could not be made"
export QITANG_TEST_PG_URL="postgresql://qitang@/postgres?host=$folder&port=$port"
export QITANG_REQUIRE_PG=1
"$@"
