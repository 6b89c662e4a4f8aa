#!/usr/bin/env bash
# Plots the scaling of the converter from the lines that bench/run_bench.sh
# --table FILE appends: wall time and I/O floor (left) and peak memory
# (right) against the deck's size, one curve per core setting, for one kind
# of deck. Uses gnuplot (Debian: gnuplot-nox; installed here when running as
# root and missing).
#
# Usage: bench/plot_scaling.sh TABLE OUT.png [KIND]   (KIND: solid (default) or plane)
set -euo pipefail

die() { echo "plot_scaling: $*" >&2; exit 2; }
[[ $# -ge 2 ]] || die "usage: bench/plot_scaling.sh TABLE OUT.png [solid|plane]"
table=$1 out=$2 kind=${3:-solid}
[[ -f $table ]] || die "no table at $table"

if ! command -v gnuplot >/dev/null; then
    if [[ $(id -u) -eq 0 ]] && command -v apt-get >/dev/null; then
        echo "plot_scaling: installing Debian's gnuplot-nox" >&2
        apt-get install -y gnuplot-nox >/dev/null 2>&1 || { apt-get update >/dev/null 2>&1 && apt-get install -y gnuplot-nox >/dev/null 2>&1; } \
            || die "cannot install gnuplot-nox"
    else
        die "gnuplot missing (Debian: apt-get install gnuplot-nox)"
    fi
fi

data=$(mktemp /tmp/a2m-plot.XXXXXX)
trap 'rm -f "$data" "$data".*' EXIT
# One data file per core setting, rows sorted by deck size; the last line
# of the table wins for a deck measured more than once.
mapfile -t settings < <(awk -v k="$kind" '$2 == k { print $3 }' "$table" | sort -u)
[[ ${#settings[@]} -gt 0 ]] || die "no $kind rows in $table"
plots_time=() plots_memory=()
for setting in "${settings[@]}"; do
    file=$data.$setting
    awk -v k="$kind" -v c="$setting" '$2 == k && $3 == c { row[$1] = $10 " " $6 " " $8 " " $9 " " $7 } END { for (s in row) print row[s] }' "$table" \
        | sort -n > "$file"
    label=$([[ $setting == all ]] && echo "all cores" || echo "cores $setting")
    plots_time+=("'$file' using 1:2 with linespoints title 'converter, $label'" "'$file' using 1:3 with linespoints dashtype 2 title 'I/O floor, $label'")
    plots_memory+=("'$file' using 1:4 with linespoints title 'peak memory, $label'")
done
join() { local IFS=,; echo "$*"; }

gnuplot <<GNUPLOT
set terminal pngcairo size 1400,560 noenhanced font ",11"
set output '$out'
set multiplot layout 1,2 title "Abaqus2Morvex scaling, $kind decks"
set logscale xy
set grid
set key left top
set xlabel 'deck size (MB)'
set ylabel 'wall time (s)'
plot $(join "${plots_time[@]}")
set ylabel 'peak resident memory (MB)'
plot $(join "${plots_memory[@]}"), x title 'the deck size' dashtype 3
unset multiplot
GNUPLOT
echo "plot_scaling: wrote $out" >&2
