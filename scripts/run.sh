#!/usr/bin/env bash
# Sets up (see setup.sh) and starts the program from the build tree, with its records in the
# user's data folder ($XDG_DATA_HOME/qitang, else ~/.local/share/qitang), never in build/.
# A database left in build/app/ by earlier versions is moved there once: copied, checked,
# and the old file renamed aside (never deleted).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

if [[ "${XDG_DATA_HOME:-}" == /* ]]; then
    data="$XDG_DATA_HOME/qitang"
else
    data="$HOME/.local/share/qitang"
fi

if [ -e build/app/ss.mdb ] && [ ! -e "$data/ss.mdb" ]; then
    build/app/qitang-admin copy build/app "$data"
    aside="build/app/ss.mdb.moved-$(date +%Y%m%d-%H%M%S)"
    for suffix in "" -wal -shm; do
        [ -e "build/app/ss.mdb$suffix" ] && mv "build/app/ss.mdb$suffix" "$aside$suffix"
    done
    echo "数据库已从 build/app/ss.mdb 移到 $data/ss.mdb；原文件改名保留为 $aside，确认无误后可以删除。"
fi

exec build/app/qitang --data "$data" "$@"
