#!/usr/bin/env bash
# Converts generated decks with the converter and compares its wall time and
# peak memory with what reading the deck and writing the same output costs at
# least on this machine (the I/O floor). Checks the output against a reference
# build or stored checksums.
#
# Usage: bench/run_bench.sh [options]
#   --sizes LIST        node counts, k and M suffixes allowed, or N^3 for a cube of N^3
#                       nodes (465^3: 100 million solid elements) (default 100k,1M,10M)
#   --kinds LIST        plane, solid or both (default plane,solid)
#   --runs N            timed runs of the converter and of the floor; best is shown (default 3)
#   --cores LIST        run the converter (and the floor) under taskset -c LIST
#   --build DIR         build folder with bench/a2m_make_deck and bench/a2m_io_floor
#                       (default: $A2M_BENCH_BUILD or ../build-bench beside the repo)
#   --converter BIN     converter to measure (default: DIR/Abaqus2Morvex)
#   --reference BIN     another build to run on the same decks; output compared by sha256
#   --reference-runs N  timed runs of the reference (default 1)
#   --checksums FILE    compare the output with checksums stored in FILE
#   --save-checksums FILE  add the output's checksums to FILE for decks not yet in it
#                       (the reference's output when --reference is given)
#   --crlf              decks with CR LF line ends
#   --perf DIR          also record one converter run with perf and write
#                       DIR/<deck>.perf.txt (top symbols)
#   --limit-as MB       run the converter under an address-space limit (ulimit -v) of MB
#                       megabytes (10^6 bytes)
#   --table FILE        append one line per deck to FILE for bench/plot_scaling.sh:
#                       size kind cores nodes elements conv_s cpu_s floor_s RSS_MB deck_MB check
#   --no-sync           do not flush dirty pages (sync) before each timed run
#   --scratch DIR       folder for decks and output (default: a new folder under /tmp);
#                       a deck already there is used again
#   --keep              keep decks and output (default: remove them at the end)
#   --views             also time runs with --preview and with --vtu: the
#                       picture's and the VTK file's share of the wall time, and
#                       the peak memory of each run (pic_MB, vtu_MB)
#   --check             also time runs with --check: the mesh check's added
#                       wall time (check_s) and the run's peak memory (check_MB)
#   --split LIST        instead of the decks above: decks of LIST tetrahedra (a grid of
#                       cubes cut into six each, bench/a2m_make_tet_deck), converted with
#                       --whole-model --split; columns: the hexahedra written, the I/O
#                       floor of the output's bytes, and whether a run on two cores
#                       (taskset -c 0,1) writes the same bytes (SAME-ON-2-CORES)
#   --whole-model       also time the converter with --whole-model on each deck
#                       (same runs): columns whole_s, whole_cpu (processor time),
#                       whole/conv and cpu/conv (against the default run) and whole_MB
#                       (peak memory); checks that its node file equals the default
#                       run's (whole:NODES-MATCH) and that it takes at most 1.2 times
#                       the default's wall and processor time (whole:FAST / whole:SLOW)
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
build=${A2M_BENCH_BUILD:-$top/../build-bench}
sizes=100k,1M,10M
kinds=plane,solid
runs=3
cores=""
converter=""
reference=""
reference_runs=1
checksums=""
save_checksums=""
crlf=0
perf_dir=""
sync_first=1
scratch=""
keep=0
limit_mb=""
table=""
views=0
check_mode=0
whole_model=0
split_sizes=""

die() { echo "run_bench: $*" >&2; exit 2; }
note() { echo "run_bench: $*" >&2; }

while [[ $# -gt 0 ]]; do
    case $1 in
        --sizes) sizes=$2; shift 2 ;;
        --kinds) kinds=$2; shift 2 ;;
        --runs) runs=$2; shift 2 ;;
        --cores) cores=$2; shift 2 ;;
        --build) build=$2; shift 2 ;;
        --converter) converter=$2; shift 2 ;;
        --reference) reference=$2; shift 2 ;;
        --reference-runs) reference_runs=$2; shift 2 ;;
        --checksums) checksums=$2; shift 2 ;;
        --save-checksums) save_checksums=$2; shift 2 ;;
        --crlf) crlf=1; shift ;;
        --perf) perf_dir=$2; shift 2 ;;
        --limit-as) limit_mb=$2; shift 2 ;;
        --table) table=$2; shift 2 ;;
        --no-sync) sync_first=0; shift ;;
        --scratch) scratch=$2; shift 2 ;;
        --keep) keep=1; shift ;;
        --views) views=1; shift ;;
        --check) check_mode=1; shift ;;
        --whole-model) whole_model=1; shift ;;
        --split) split_sizes=$2; shift 2 ;;
        -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
        *) die "unknown option $1 (see --help)" ;;
    esac
done

absolute() { realpath -m -- "$1"; }
build=$(absolute "$build")
converter=$(absolute "${converter:-$build/Abaqus2Morvex}")
make_deck=$build/bench/a2m_make_deck
io_floor=$build/bench/a2m_io_floor
[[ -x $converter ]] || die "no converter at $converter (build with -DA2M_BUILD_BENCH=ON, or give --converter)"
[[ -x $make_deck && -x $io_floor ]] || die "no bench tools in $build/bench (configure with -DA2M_BUILD_BENCH=ON and build)"
if [[ -n $reference ]]; then reference=$(absolute "$reference"); [[ -x $reference ]] || die "no reference at $reference"; fi
[[ -n $checksums ]] && checksums=$(absolute "$checksums")
[[ -n $save_checksums ]] && save_checksums=$(absolute "$save_checksums")
[[ -n $perf_dir ]] && { perf_dir=$(absolute "$perf_dir"); mkdir -p "$perf_dir"; command -v perf >/dev/null || die "perf not found (Debian: linux-perf)"; }
[[ $runs =~ ^[1-9][0-9]*$ && $reference_runs =~ ^[1-9][0-9]*$ ]] || die "--runs and --reference-runs take a positive number"
[[ -z $limit_mb || $limit_mb =~ ^[1-9][0-9]*$ ]] || die "--limit-as takes a positive number of MB"
[[ -n $table ]] && table=$(absolute "$table")
# The converter's command: under the address-space limit when there is one
# (ulimit -v counts KiB).
limited=()
[[ -n $limit_mb ]] && limited=(bash -c 'ulimit -v "$0" && exec "$@"' "$((limit_mb * 1000000 / 1024))")

if [[ ! -x /usr/bin/time ]]; then
    if [[ $(id -u) -eq 0 ]] && command -v apt-get >/dev/null; then
        note "installing Debian's time package for /usr/bin/time"
        apt-get install -y time >/dev/null 2>&1 || { apt-get update >/dev/null 2>&1 && apt-get install -y time >/dev/null 2>&1; } || die "cannot install time"
    else
        die "/usr/bin/time missing (Debian: apt-get install time)"
    fi
fi
pin=()
if [[ -n $cores ]]; then command -v taskset >/dev/null || die "taskset not found"; pin=(taskset -c "$cores"); fi

made_scratch=0
if [[ -z $scratch ]]; then scratch=$(mktemp -d /tmp/a2m-bench.XXXXXX); made_scratch=1; fi
scratch=$(absolute "$scratch")
mkdir -p "$scratch"
generated=()
cleanup() {
    [[ $keep -eq 1 ]] && { note "kept $scratch"; return; }
    for f in "${generated[@]}"; do rm -f "$f" "$f.info"; done
    rm -rf "$scratch/run" "$scratch/reference" "$scratch/floor" "$scratch/views" "$scratch/whole"
    [[ $made_scratch -eq 1 ]] && rm -rf "$scratch"
    return 0
}
trap cleanup EXIT

newlines=$scratch/newlines.txt
yes '' | head -n 200 > "$newlines" || true
mkdir -p "$scratch/run" "$scratch/reference" "$scratch/floor" "$scratch/views" "$scratch/whole"
# Options of the views' runs, after the deck.
extra_args=()

seconds_between() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
best_of() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b + 0 < a + 0) ? b : a }'; }
max_of() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b + 0 > a + 0) ? b : a }'; }

# Every timed run starts without dirty pages left by the run before it, so
# that none pays for writing back another's output.
settle() { [[ $sync_first -eq 1 ]] && sync || true; }

# run_program BIN DIR: one conversion of $deck in DIR (with the options in
# $mode_args); sets wall, rss_kb, status.
mode_args=()
run_program() {
    local bin=$1 dir=$2 t0 t1
    rm -f "$dir/$name.node" "$dir/$name.elem"
    settle
    cd "$dir"
    status=0
    t0=$EPOCHREALTIME
    "${pin[@]}" /usr/bin/time -v -o "$dir/time.txt" "${limited[@]}" "$bin" "${mode_args[@]}" -i "$deck" "${extra_args[@]}" < "$newlines" > "$dir/console.txt" 2>&1 || status=$?
    t1=$EPOCHREALTIME
    cd "$scratch"
    wall=$(seconds_between "$t0" "$t1")
    rss_kb=$(awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$dir/time.txt")
    cpu=$(awk -F: '/User time \(seconds\)|System time \(seconds\)/ { t += $2 } END { printf "%.2f", t }' "$dir/time.txt")
}

# measure BIN DIR RUNS: best wall time and largest peak RSS of RUNS conversions.
measure() {
    local bin=$1 dir=$2 count=$3 r
    best_wall="" best_cpu="" peak_kb="" failed=0
    for ((r = 1; r <= count; r++)); do
        run_program "$bin" "$dir"
        if [[ $status -ne 0 && ! ( $status -eq 3 && ${accept_problems:-0} -eq 1 ) ]]; then failed=$status; note "$bin exited with $status on $deck (see $dir/console.txt)"; tail -5 "$dir/console.txt" >&2; return; fi
        [[ $(best_of "$best_wall" "$wall") == "$wall" ]] && best_cpu=$cpu
        best_wall=$(best_of "$best_wall" "$wall")
        peak_kb=$(max_of "$peak_kb" "$rss_kb")
    done
}

# The I/O floor of the deck and the output's bytes: the best wall time of
# $runs runs of a2m_io_floor (reads $deck, writes $node_bytes and $elem_bytes),
# into floor_wall.
measure_floor() {
    floor_wall=""
    local r t0 t1
    for ((r = 1; r <= runs; r++)); do
        rm -f "$scratch/floor/out.node" "$scratch/floor/out.elem"
        settle
        t0=$EPOCHREALTIME
        "${pin[@]}" "$io_floor" "$deck" "$scratch/floor/out.node" "$node_bytes" "$scratch/floor/out.elem" "$elem_bytes"
        t1=$EPOCHREALTIME
        floor_wall=$(best_of "$floor_wall" "$(seconds_between "$t0" "$t1")")
    done
}

output_sums() { # DIR -> "node_sha elem_sha"
    local a b
    a=$(sha256sum < "$1/$name.node" | cut -d' ' -f1)
    b=$(sha256sum < "$1/$name.elem" | cut -d' ' -f1)
    echo "$a $b"
}

file_size() { if [[ -f $1 ]]; then stat -c %s "$1"; else echo 0; fi; }

print_header() {
    local ref_head=""
    [[ -n $reference ]] && ref_head=$(printf ' %8s %8s' "ref_s" "ref/conv")
    [[ $views -eq 1 ]] && ref_head+=$(printf ' %8s %8s %8s %8s %8s' "pic_s" "pic/conv" "pic_MB" "vtu_s" "vtu_MB")
    [[ $check_mode -eq 1 ]] && ref_head+=$(printf ' %8s %8s' "check_s" "check_MB")
    [[ $whole_model -eq 1 ]] && ref_head+=$(printf ' %8s %9s %10s %8s %8s' "whole_s" "whole_cpu" "whole/conv" "cpu/conv" "whole_MB")
    printf '%-6s %-5s %9s %9s %8s %7s %8s %10s %8s %8s %8s%s  %s\n' \
        size kind nodes elements conv_s cpu_s floor_s conv/floor RSS_MB deck_MB RSS/deck "$ref_head" check
}

# The split benchmark: tetrahedral decks into hexahedra.
if [[ -n $split_sizes ]]; then
    make_tet_deck=$build/bench/a2m_make_tet_deck
    [[ -x $make_tet_deck ]] || die "no $make_tet_deck (configure with -DA2M_BUILD_BENCH=ON and build)"
    mode_args=(--batch --quiet --whole-model --split)
    printf '%-6s %9s %9s %10s %8s %7s %8s %10s %8s  %s\n' size nodes tets hexahedra conv_s cpu_s floor_s conv/floor RSS_MB check
    IFS=, read -r -a split_list <<< "$split_sizes"
    for size in "${split_list[@]}"; do
        name=tets_$size
        deck=$scratch/$name.inp
        if [[ ! -f $deck ]]; then
            note "$name: generating"
            "$make_tet_deck" --tets "$size" --out "$deck" 2> "$deck.info" || die "a2m_make_tet_deck failed"
            generated+=("$deck")
        fi
        read -r _ nodes _ tets _ < "$deck.info"
        note "$name: converter, $runs run(s)"
        measure "$converter" "$scratch/run" "$runs"
        if [[ $failed -ne 0 ]]; then printf '%-6s %9s %9s  converter failed with status %s\n' "$size" "$nodes" "$tets" "$failed"; continue; fi
        sums=$(output_sums "$scratch/run")
        hexes=$(( $(file_size "$scratch/run/$name.elem") / 92 ))
        node_bytes=$(file_size "$scratch/run/$name.node")
        elem_bytes=$(file_size "$scratch/run/$name.elem")
        # Only one output stands on the disk at a time (the 10M one takes 6.4 GB).
        rm -f "$scratch/run/$name.node" "$scratch/run/$name.elem"
        # The same deck on two cores must give the same bytes.
        saved_pin=("${pin[@]}")
        pin=(taskset -c 0,1)
        run_program "$converter" "$scratch/whole"
        pin=("${saved_pin[@]}")
        check=SAME-ON-2-CORES
        [[ $status -eq 0 && $(output_sums "$scratch/whole") == "$sums" ]] || check=DIFFERS-ON-2-CORES
        rm -f "$scratch/whole/$name.node" "$scratch/whole/$name.elem"
        note "$name: I/O floor, $runs run(s)"
        measure_floor
        rm -f "$scratch/floor/out.node" "$scratch/floor/out.elem"
        awk -v s="$size" -v n="$nodes" -v t="$tets" -v h="$hexes" -v c="$best_wall" -v u="$best_cpu" -v f="$floor_wall" \
            -v rss="$peak_kb" -v chk="$check" 'BEGIN {
            printf "%-6s %9d %9d %10d %8.2f %7.2f %8.2f %10.2f %8.0f  %s\n", s, n, t, h, c, u, f, c / f, rss / 1024, chk }'
    done
    exit 0
fi

IFS=, read -r -a size_list <<< "$sizes"
IFS=, read -r -a kind_list <<< "$kinds"
for kind in "${kind_list[@]}"; do [[ $kind == plane || $kind == solid ]] || die "unknown kind $kind"; done

note "scratch folder $scratch; converter $converter${reference:+; reference $reference}${cores:+; cores $cores}"
rows=()
print_header
for size in "${size_list[@]}"; do
    for kind in "${kind_list[@]}"; do
        # N^3: a cube of N nodes a side, given to the deck writer as its count.
        count=$size
        if [[ $size =~ ^([0-9]+)\^3$ ]]; then count=$((BASH_REMATCH[1] ** 3)); fi
        name=${kind}_${size/^3/cube}$([[ $crlf -eq 1 ]] && echo _crlf || true)
        deck=$scratch/$name.inp
        cd "$scratch"
        if [[ -f $deck && -f $deck.info ]]; then
            note "$name: using the deck already in $scratch"
        else
            note "$name: writing the deck"
            "$make_deck" --kind "$kind" --nodes "$count" --out "$deck" $([[ $crlf -eq 1 ]] && echo --crlf) 2> "$deck.info" \
                || { cat "$deck.info" >&2; die "cannot write $deck"; }
            generated+=("$deck")
        fi
        read -r _ nodes _ elements _ deck_bytes _ < "$deck.info"
        dim=2; per_elem=5
        [[ $kind == solid ]] && { dim=3; per_elem=9; }

        # Warm-up: the deck comes from the page cache in every timed run.
        cat "$deck" > /dev/null

        note "$name: converter, $runs run(s)"
        measure "$converter" "$scratch/run" "$runs"
        if [[ $failed -ne 0 ]]; then
            rows+=("$(printf '%-6s %-5s %9s %9s  converter failed with status %s' "$size" "$kind" "$nodes" "$elements" "$failed")")
            echo "${rows[-1]}"
            continue
        fi
        conv_wall=$best_wall conv_kb=$peak_kb conv_cpu=$best_cpu
        node_bytes=$(file_size "$scratch/run/$name.node")
        elem_bytes=$(file_size "$scratch/run/$name.elem")

        checks=()
        if [[ $node_bytes -ne $((nodes * (dim * 20 + 2))) || $elem_bytes -ne $((elements * (per_elem * 10 + 2))) ]]; then
            checks+=("SIZE-WRONG")
        fi
        sums=$(output_sums "$scratch/run")

        ref_cols=""
        trusted=$sums  # what --save-checksums stores: the reference's output when there is one
        if [[ -n $reference ]]; then
            note "$name: reference, $reference_runs run(s)"
            measure "$reference" "$scratch/reference" "$reference_runs"
            if [[ $failed -ne 0 ]]; then
                checks+=("ref:FAILED")
                ref_cols=$(printf ' %8s %8s' - -)
            else
                ref_sums=$(output_sums "$scratch/reference")
                trusted=$ref_sums
                [[ $ref_sums == "$sums" ]] && checks+=("ref:MATCH") || checks+=("ref:DIFFER")
                ref_cols=$(printf ' %8.3f %8.2f' "$best_wall" "$(awk -v r="$best_wall" -v c="$conv_wall" 'BEGIN { print r / c }')")
            fi
            rm -f "$scratch/reference/$name.node" "$scratch/reference/$name.elem"
        fi

        if [[ $views -eq 1 ]]; then
            # The picture's and the VTK file's time: a run that writes one of
            # them less the plain conversion, best of --runs each.
            view_cols=""
            for view in preview vtu; do
                note "$name: converter with --$view, $runs run(s)"
                extra_args=("--$view" "$scratch/views/$name.$([[ $view == preview ]] && echo png || echo vtu)")
                measure "$converter" "$scratch/run" "$runs"
                extra_args=()
                if [[ $failed -ne 0 ]]; then
                    checks+=("$view:FAILED")
                    view_cols+=$(printf ' %8s %8s' - -)
                    [[ $view == preview ]] && view_cols+=$(printf ' %8s' -)
                    continue
                fi
                extra=$(awk -v a="$best_wall" -v c="$conv_wall" 'BEGIN { printf "%.3f", a - c }')
                view_cols+=$(printf ' %8.3f' "$extra")
                [[ $view == preview ]] && view_cols+=$(printf ' %8.2f' "$(awk -v p="$extra" -v c="$conv_wall" 'BEGIN { print p / c }')")
                view_cols+=$(printf ' %8.1f' "$(awk -v k="$peak_kb" 'BEGIN { print k / 1000 }')")
            done
            rm -f "$scratch/views/$name.png" "$scratch/views/$name.vtu"
            ref_cols+=$view_cols
        fi

        if [[ $check_mode -eq 1 ]]; then
            # The mesh check's time: a run with --check less the plain
            # conversion; its files must be the plain run's.
            note "$name: converter with --check, $runs run(s)"
            # The generated solid decks' hexahedra are numbered clockwise, so
            # the check finds every one inverted (status 3).
            extra_args=(--check)
            accept_problems=1
            measure "$converter" "$scratch/run" "$runs"
            accept_problems=0
            extra_args=()
            if [[ $failed -ne 0 ]]; then
                checks+=("check:FAILED")
                ref_cols+=$(printf ' %8s %8s' - -)
            else
                [[ $(output_sums "$scratch/run") == "$sums" ]] && checks+=("check:SAME-FILES") || checks+=("check:FILES-DIFFER")
                ref_cols+=$(printf ' %8.3f %8.1f' "$(awk -v a="$best_wall" -v c="$conv_wall" 'BEGIN { printf "%.3f", a - c }')" \
                    "$(awk -v k="$peak_kb" 'BEGIN { print k / 1000 }')")
            fi
        fi

        if [[ $whole_model -eq 1 ]]; then
            note "$name: converter with --whole-model, $runs run(s)"
            mode_args=(--whole-model)
            measure "$converter" "$scratch/whole" "$runs"
            mode_args=()
            if [[ $failed -ne 0 ]]; then
                checks+=("whole:FAILED")
                ref_cols+=$(printf ' %8s %9s %10s %8s %8s' - - - - -)
            else
                whole_node=$(sha256sum < "$scratch/whole/$name.node" | cut -d' ' -f1)
                [[ $whole_node == "${sums%% *}" ]] && checks+=("whole:NODES-MATCH") || checks+=("whole:NODES-DIFFER")
                [[ $(file_size "$scratch/whole/$name.elem") -eq $elem_bytes ]] || checks+=("whole:ELEM-SIZE-WRONG")
                ratio=$(awk -v w="$best_wall" -v c="$conv_wall" 'BEGIN { print w / c }')
                cpu_ratio=$(awk -v w="$best_cpu" -v c="$conv_cpu" 'BEGIN { print (c > 0 ? w / c : 0) }')
                awk -v r="$ratio" -v u="$cpu_ratio" 'BEGIN { exit !(r <= 1.2 && u <= 1.2) }' && checks+=("whole:FAST") || checks+=("whole:SLOW")
                ref_cols+=$(printf ' %8.3f %9.2f %10.2f %8.2f %8.1f' "$best_wall" "$best_cpu" "$ratio" "$cpu_ratio" \
                    "$(awk -v k="$peak_kb" 'BEGIN { print k / 1000 }')")
            fi
            rm -f "$scratch/whole/$name.node" "$scratch/whole/$name.elem"
        fi

        if [[ -n $checksums || -n $save_checksums ]]; then
            deck_sum=$(sha256sum < "$deck" | cut -d' ' -f1)
            stored=""
            [[ -n $checksums && -f $checksums ]] && stored=$(awk -v d="$deck_sum" '$1 == d { print $2 " " $3; exit }' "$checksums")
            if [[ -n $checksums ]]; then
                if [[ -z $stored ]]; then checks+=("sum:NEW")
                elif [[ $stored == "$sums" ]]; then checks+=("sum:MATCH")
                else checks+=("sum:DIFFER"); fi
            fi
            if [[ -n $save_checksums && -z $stored ]]; then
                if ! { [[ -f $save_checksums ]] && grep -q "^$deck_sum " "$save_checksums"; }; then
                    echo "$deck_sum $trusted $name $nodes $elements" >> "$save_checksums"
                fi
            fi
        fi
        [[ ${#checks[@]} -eq 0 ]] && checks+=("-")

        if [[ -n $perf_dir ]]; then
            note "$name: perf record"
            rm -f "$scratch/run/$name.node" "$scratch/run/$name.elem"
            cd "$scratch/run"
            "${pin[@]}" perf record -q -o "$perf_dir/$name.perf.data" "$converter" -i "$deck" < "$newlines" > /dev/null 2>&1 || note "perf record failed"
            cd "$scratch"
            perf report -q -i "$perf_dir/$name.perf.data" --stdio --sort dso,symbol --percent-limit 0.5 \
                2>/dev/null | sed 's/[ -]*$//' > "$perf_dir/$name.perf.txt" || true
            note "$name: perf report in $perf_dir/$name.perf.txt"
        fi

        note "$name: I/O floor, $runs run(s)"
        measure_floor
        rm -f "$scratch/floor/out.node" "$scratch/floor/out.elem"
        [[ $keep -eq 0 ]] && rm -f "$scratch/run/$name.node" "$scratch/run/$name.elem"
        [[ $keep -eq 0 && " ${generated[*]} " == *" $deck "* ]] && rm -f "$deck"

        row=$(awk -v s="$size" -v k="$kind" -v n="$nodes" -v e="$elements" -v c="$conv_wall" -v u="$conv_cpu" -v f="$floor_wall" \
                  -v rss="$conv_kb" -v db="$deck_bytes" -v rc="$ref_cols" -v chk="${checks[*]}" 'BEGIN {
            rss_mb = rss * 1024 / 1e6; deck_mb = db / 1e6
            printf "%-6s %-5s %9d %9d %8.3f %7.2f %8.3f %10.2f %8.1f %8.1f %8.2f%s  %s", s, k, n, e, c, u, f, (f > 0 ? c / f : 0), rss_mb, deck_mb, rss_mb / deck_mb, rc, chk
        }')
        rows+=("$row")
        echo "$row"
        if [[ -n $table ]]; then
            awk -v s="$size" -v k="$kind" -v cores="${cores:-all}" -v n="$nodes" -v e="$elements" -v c="$conv_wall" -v u="$conv_cpu" \
                -v f="$floor_wall" -v rss="$conv_kb" -v db="$deck_bytes" -v chk="${checks[*]}" 'BEGIN {
                gsub(/ /, ",", chk)
                printf "%s %s %s %d %d %.3f %.2f %.3f %.1f %.1f %s\n", s, k, cores, n, e, c, u, f, rss * 1024 / 1e6, db / 1e6, chk
            }' >> "$table"
        fi
    done
done

if [[ ${#rows[@]} -gt 1 ]]; then
    echo
    print_header
    printf '%s\n' "${rows[@]}"
fi
