#!/usr/bin/env bash
# Runs the extension's pg_regress suite against a throwaway cluster: the
# extension installed into the server's own folders, a cluster made with
# initdb in a temporary folder, a server on a Unix socket only, run by an
# unprivileged user (the server refuses root). Everything the server and
# the tests read is copied into that folder.
#
#   run_regress.sh MODULE EXTENSION_DIR REGRESS_DIR TOOL STEERING_FILE TOML PG_CONFIG TESTS...
set -euo pipefail

module=$1 extension_dir=$2 regress_dir=$3 tool=$4 steering=$5 toml=$6 pg_config=$7
shift 7
tests=("$@")

bindir=$("$pg_config" --bindir)
pkglibdir=$("$pg_config" --pkglibdir)
sharedir=$("$pg_config" --sharedir)
pg_regress=$("$pg_config" --pkglibdir)/pgxs/src/test/regress/pg_regress

# The server's folders belong to root: installing needs root, and the
# server needs someone else to run it.
if [ "$(id -u)" -ne 0 ]; then
  echo "run_regress.sh: needs root, to install into $pkglibdir and run the server as another user" >&2
  exit 1
fi
runner=${SELVARAN_PG_USER:-postgres}
if ! id "$runner" >/dev/null 2>&1; then
  echo "run_regress.sh: no user $runner to run the server (set SELVARAN_PG_USER)" >&2
  exit 1
fi

install -m 0755 "$module" "$pkglibdir/selvaran.so"
install -m 0644 "$extension_dir"/selvaran.control "$extension_dir"/selvaran--*.sql \
  "$sharedir/extension/"

work=$(mktemp -d /tmp/selvaran-pg.XXXXXX)
as_runner() { runuser -u "$runner" -- env PATH="$bindir:$PATH" "$@"; }
cleanup() {
  if [ -f "$work/data/postmaster.pid" ]; then
    as_runner pg_ctl -D "$work/data" -m immediate -w -t 30 stop >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# What the tests read: the bundled steering data, a variant with another
# DEM rate (for a changed setting and a replaced file), the tool.
cp "$steering" "$work/MIRVA.DAT"
sed '0,/Kurs = "1.95583"/s//Kurs = "2"/' "$toml" >"$work/variant.toml"
"$tool" data build "$work/variant.toml" -o "$work/VARIANT.DAT" >/dev/null
cp "$tool" "$work/selvaran"
mkdir "$work/results"
chown -R "$runner" "$work"
chmod 0700 "$work"

as_runner initdb -D "$work/data" -U postgres --auth=trust --no-sync --no-instructions \
  --encoding=UTF8 --locale=C >"$work/initdb.log" 2>&1 || { cat "$work/initdb.log" >&2; exit 1; }
cat >>"$work/data/postgresql.conf" <<CONF
listen_addresses = ''
unix_socket_directories = '$work'
port = 5432
fsync = off
selvaran.steering_file = '$work/MIRVA.DAT'
statement_timeout = '120s'
max_worker_processes = 8
max_parallel_workers = 4
CONF
as_runner pg_ctl -D "$work/data" -l "$work/server.log" -w -t 60 start >/dev/null ||
  { cat "$work/server.log" >&2; exit 1; }

status=0
(cd "$work" && as_runner env SELVARAN_TEST_DIR="$work" PGTZ=UTC \
  "$pg_regress" --bindir="$bindir" --host="$work" --port=5432 --user=postgres \
  --inputdir="$regress_dir" --outputdir="$work/results" --dbname=selvaran_regress \
  "${tests[@]}") || status=$?
if [ -n "${SELVARAN_PG_KEEP:-}" ]; then cp -r "$work/results" "$SELVARAN_PG_KEEP"; fi
if [ $status -ne 0 ] && [ -f "$work/results/regression.diffs" ]; then
  cat "$work/results/regression.diffs"
fi
exit $status
