#!/usr/bin/env bash
# The extension's pg_regress suite on a throwaway cluster (with_cluster.sh).
# What the tests read beside the bundled steering data: a variant with
# another DEM rate (for a changed setting and a replaced file) and the tool.
#
#   run_regress.sh MODULE EXTENSION_DIR REGRESS_DIR TOOL STEERING_FILE TOML PG_CONFIG TESTS...
set -euo pipefail

module=$1 extension_dir=$2 regress_dir=$3 tool=$4 steering=$5 toml=$6 pg_config=$7
shift 7

files=$(mktemp -d /tmp/selvaran-pg-files.XXXXXX)
trap 'rm -rf "$files"' EXIT
cp "$steering" "$files/MIRVA.DAT"
cp "$steering" "$files/current.DAT"
sed '0,/Kurs = "1.95583"/s//Kurs = "2"/' "$toml" >"$files/variant.toml"
"$tool" data build "$files/variant.toml" -o "$files/VARIANT.DAT" 2>/dev/null
cp "$tool" "$files/selvaran"
mkdir "$files/results"

# pg_regress's diffs are printed on failure; SELVARAN_PG_KEEP names a
# folder (writable by the server's user) to keep the outputs in.
"$(dirname "$0")/with_cluster.sh" "$module" "$extension_dir" "$pg_config" "$files" \
  bash -c 'status=0
    "$0" --bindir="$1" --inputdir="$2" --outputdir=results --dbname=selvaran_regress \
      "${@:3}" || status=$?
    if [ $status -ne 0 ] && [ -f results/regression.diffs ]; then cat results/regression.diffs; fi
    if [ -n "${SELVARAN_PG_KEEP:-}" ]; then cp results/results/*.out "$SELVARAN_PG_KEEP"/; fi
    exit $status' \
  "$("$pg_config" --pkglibdir)/pgxs/src/test/regress/pg_regress" "$("$pg_config" --bindir)" \
  "$regress_dir" "$@" || status=$?
exit ${status:-0}
