#!/usr/bin/env bash
# Runs a command against a throwaway PostgreSQL cluster with the extension
# installed: the module, control file and SQL script copied into the
# server's own folders (the only ones PostgreSQL 15 looks in), a cluster
# made with initdb in a temporary folder, a server listening on a Unix
# socket there only, run by an unprivileged user (the server refuses root
# and cannot read files under /root, so the files the command needs are
# copied into that folder). The command runs as that user in the folder,
# with PGHOST, PGPORT, PGUSER and SELVARAN_TEST_DIR set; the cluster and the
# folder are removed afterwards.
#
#   with_cluster.sh MODULE EXTENSION_DIR PG_CONFIG FILES_DIR COMMAND...
#
# FILES_DIR's files are copied into the folder; selvaran.steering_file is
# set to its MIRVA.DAT. SELVARAN_PG_USER names the user (default postgres);
# SELVARAN_PG_CONF, lines added to postgresql.conf; SELVARAN_PG_LOCK and
# SELVARAN_PG_LOCK_SECONDS, the lock file that serialises runs and how long
# to wait for it.
set -euo pipefail

module=$1 extension_dir=$2 pg_config=$3 files=$4
shift 4

bindir=$("$pg_config" --bindir)
pkglibdir=$("$pg_config" --pkglibdir)
sharedir=$("$pg_config" --sharedir)

if [ "$(id -u)" -ne 0 ]; then
  echo "with_cluster.sh: needs root, to install into $pkglibdir and run the server as another user" >&2
  exit 1
fi
runner=${SELVARAN_PG_USER:-postgres}
if ! id "$runner" >/dev/null 2>&1; then
  echo "with_cluster.sh: no user $runner to run the server (set SELVARAN_PG_USER)" >&2
  exit 1
fi

# The server's folders are shared by every build on the machine: one run at
# a time installs there and runs its cluster, across all checkouts (ctest's
# RESOURCE_LOCK covers one test run only). The lock goes with this shell;
# the processes started below do not inherit it.
lock=${SELVARAN_PG_LOCK:-/tmp/selvaran-postgres-install.lock}
exec 9>>"$lock"
if ! flock -w "${SELVARAN_PG_LOCK_SECONDS:-240}" 9; then
  echo "with_cluster.sh: another run held $lock for ${SELVARAN_PG_LOCK_SECONDS:-240} s" >&2
  exit 1
fi

install -m 0755 "$module" "$pkglibdir/selvaran.so"
install -m 0644 "$extension_dir"/selvaran.control "$extension_dir"/selvaran--*.sql \
  "$sharedir/extension/"

work=$(mktemp -d /tmp/selvaran-pg.XXXXXX)
as_runner() { runuser -u "$runner" -- env PATH="$bindir:$PATH" "$@" 9>&-; }
cleanup() {
  if [ -f "$work/data/postmaster.pid" ]; then
    as_runner pg_ctl -D "$work/data" -m immediate -w -t 30 stop >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

cp -r "$files"/. "$work/"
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
statement_timeout = '600s'
max_worker_processes = 8
max_parallel_workers = 4
${SELVARAN_PG_CONF:-}
CONF
as_runner pg_ctl -D "$work/data" -l "$work/server.log" -w -t 60 start >/dev/null ||
  { cat "$work/server.log" >&2; exit 1; }

cd "$work"
as_runner env PGHOST="$work" PGPORT=5432 PGUSER=postgres SELVARAN_TEST_DIR="$work" PGTZ=UTC "$@"
