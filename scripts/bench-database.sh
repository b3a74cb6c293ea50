#!/usr/bin/env bash
# The same bot load on one node (scripts/bench-capacity.sh) with SQLite and with PostgreSQL, side by
# side: first on a file in DB_DIR, then on a PostgreSQL server this script starts on 127.0.0.1 (a
# free port, initdb into a temporary folder, as "nobody" when run as root) on cores of its own, a
# fresh database for each crowd. The PostgreSQL binaries are Debian's (package postgresql) or
# TONK_PG_BIN's. Every setting of bench-capacity.sh holds for both runs.
#   PG_CPUS (the two cores after CPUS)  PostgreSQL's cores
#   usage: scripts/bench-database.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
here=$(dirname "$0")
bin=${TONK_PG_BIN:-/usr/lib/postgresql/15/bin}
[ -x "$bin/initdb" ] && [ -x "$bin/pg_ctl" ] || {
  echo "PostgreSQL's server binaries are missing in $bin: apt-get install postgresql (or set TONK_PG_BIN)" >&2
  exit 1
}
cpus=${CPUS:-0,1}
last=$(echo "$cpus" | tr ',-' '\n\n' | sort -n | tail -1)
pg_cpus=${PG_CPUS:-$((last + 1)),$((last + 2))}
export LOAD_CPUS=${LOAD_CPUS:-$(comm -23 <(seq 0 $(($(nproc) - 1)) | sort) \
  <( (echo "$cpus,$pg_cpus" | tr ',' '\n') | sort) | sort -n | paste -sd, -)}

dir=$(mktemp -d -p "${TMPDIR:-/tmp}" tonk-bench-pg-XXXXXX)
as=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody:nogroup "$dir"
  as=(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$dir")
fi
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
stop() {
  "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap stop EXIT
"${as[@]}" "$bin/initdb" -D "$dir/data" -U tonk -A trust --no-locale -E UTF8 >"$dir/initdb.log" 2>&1
"${as[@]}" taskset -c "$pg_cpus" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
  -o "-p $port -k $dir -c listen_addresses=127.0.0.1" start >/dev/null
# One fresh database a crowd, made through the server's own socket.
cat >"$dir/new-database" <<NEW
#!/usr/bin/env bash
set -e
name=capacity_\$(date +%s%N)
"$bin/psql" -q -h "$dir" -p $port -U tonk -d postgres -c "CREATE DATABASE \$name" >/dev/null
echo "postgresql://tonk@127.0.0.1:$port/\$name"
NEW
chmod +x "$dir/new-database"

echo "== SQLite (a file in ${DB_DIR:-${TMPDIR:-/tmp}}), tonk-server on cores $cpus"
"$here/bench-capacity.sh" "$@"
echo "== PostgreSQL on cores $pg_cpus (synchronous_commit on), tonk-server on cores $cpus"
DB_NEW="$dir/new-database" "$here/bench-capacity.sh" "$@"
