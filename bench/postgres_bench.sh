#!/usr/bin/env bash
# The PostgreSQL extension against plain SQL (bench/postgres_bench.py) on a
# throwaway cluster with the extension of BUILD_DIR installed.
#
#   bench/postgres_bench.sh BUILD_DIR [--rows N] [--repeat N]
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
shift

files=$(mktemp -d /tmp/selvaran-pg-bench.XXXXXX)
trap 'rm -rf "$files"' EXIT
cp "$build/MIRVA.DAT" "$source_dir/data/euro.toml" "$source_dir/bench/postgres_bench.py" "$files/"
"$source_dir/tests/postgres/with_cluster.sh" "$build/postgres/lib/selvaran.so" \
  "$build/postgres/extension" "$(command -v pg_config)" "$files" \
  /usr/bin/python3 postgres_bench.py --toml euro.toml "$@"
