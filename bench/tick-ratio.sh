#!/bin/sh
# The whole tick against the floor of one frame copy: runs BM_WholeTick and BM_FrameCopyFloor
# of the screen benchmarks with repetitions and prints, for each case, the minimum CPU time of
# the tick divided by the minimum CPU time of the copy of a frame of the same size.
#   bench/tick-ratio.sh [path/to/bench_screens] [repetitions]
set -eu
bench=${1:-build/bench/bench_screens}
repetitions=${2:-10}
"$bench" --benchmark_filter='BM_WholeTick|BM_FrameCopyFloor' \
    --benchmark_repetitions="$repetitions" --benchmark_min_time=0.1 \
    --benchmark_color=false 2>/dev/null |
awk '
    # name  time us  cpu us  iterations ...; one row per repetition (aggregates skipped).
    /^BM_/ && $1 !~ /_(mean|median|stddev|cv)$/ && $5 == "us" {
        name = $1
        cpu = $4 + 0
        if (!(name in best) || cpu < best[name]) best[name] = cpu
    }
    END {
        for (name in best) {
            if (name !~ /^BM_WholeTick/) continue
            # BM_WholeTick/w:480/h:640/detail:1 against BM_FrameCopyFloor/w:480/h:640
            split(name, part, "/")
            floor = "BM_FrameCopyFloor/" part[2] "/" part[3]
            if (!(floor in best)) continue
            screen = part[4] == "detail:1" ? "Detail View" : "Satellite view"
            sub(/^w:/, "", part[2]); sub(/^h:/, "", part[3])
            printf "%sx%s %-14s tick %9.1f us  floor %7.1f us  ratio %5.1f\n", \
                part[2], part[3], screen, best[name], best[floor], best[name] / best[floor]
        }
    }' | sort
