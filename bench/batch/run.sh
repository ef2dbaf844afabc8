#!/usr/bin/env bash
# Times the batch commands on an archive of COUNT pictures of 2560 x 1024
# (300 unless set):
#   - `cuttool decode --output-dir` making PNG from the CUT files, against
#     netpbm's `pnmtopng` and ImageMagick's `convert` making PNG from the same
#     pictures as PGM, one file after another and spread with `xargs -P`;
#   - the speed-up of `cuttool decode` and `cuttool tiff` from 1 job to one
#     per core (1, 2, 4, 8 and CORES jobs).
# Every run starts from an empty output directory (hyperfine --prepare).
#
#   bench/batch/run.sh [BUILD_DIR]      (default: build)
#
# Needs hyperfine, netpbm, ImageMagick and python3 (Debian packages
# hyperfine, netpbm, imagemagick, python3). CORES sets "all cores" (nproc);
# RUNS the runs of each command (3), WARMUP the runs before them (1). The
# figures go to bench/results/batch-TIME-COMMIT.json too, beside the summary
# as .txt (RESULTS_DIR names another folder, BENCH_JSON another file).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/../common.sh"
bench_start "${1:-build}" "hyperfine netpbm imagemagick python3" hyperfine pnmtopng convert python3
bench_figures batch
count=${COUNT:-300}
cores=${CORES:-$(nproc)}
runs=${RUNS:-3}
warmup=${WARMUP:-1}

echo "making $count pictures of 2560 x 1024 in $work"
python3 "$here/../tiff/make_picture.py" 2560 1024 pic.pgm
"$cuttool" encode pic.pgm PIC.CUT
mkdir cut pgm
for i in $(seq -w 1 "$count"); do
    cp PIC.CUT "cut/P$i.CUT"
    cp pic.pgm "pgm/P$i.pgm"
done
ls cut | sed "s|^|cut/|" > list-cut
du -sh cut pgm
# hyperfine runs each command through sh -c unless -N: the loops need it.
cat > pnm-loop.sh <<'EOF'
for f in pgm/*.pgm; do b=${f##*/}; pnmtopng "$f" > "out/${b%.pgm}.png"; done
EOF
cat > convert-loop.sh <<'EOF'
for f in pgm/*.pgm; do b=${f##*/}; convert "$f" "out/${b%.pgm}.png"; done
EOF
one_pnm='b=${1##*/}; pnmtopng "$1" > "out/${b%.pgm}.png"'
one_convert='b=${1##*/}; convert "$1" "out/${b%.pgm}.png"'

fresh="rm -rf out && mkdir out"
echo
echo "PNG from the archive, one file after another and on $cores cores:"
hyperfine --warmup "$warmup" --runs "$runs" --prepare "$fresh" --export-markdown decode.md \
    --export-json decode.json \
    --command-name "cuttool decode --jobs 1" \
    "$cuttool decode --output-dir out --jobs 1 --files-from list-cut" \
    --command-name "pnmtopng, one after another" "sh pnm-loop.sh" \
    --command-name "convert, one after another" "sh convert-loop.sh" \
    --command-name "cuttool decode --jobs $cores" \
    "$cuttool decode --output-dir out --jobs $cores --files-from list-cut" \
    --command-name "pnmtopng, xargs -P $cores" \
    "ls pgm/*.pgm | xargs -P $cores -n 1 sh -c '$one_pnm' _" \
    --command-name "convert, xargs -P $cores" \
    "ls pgm/*.pgm | xargs -P $cores -n 1 sh -c '$one_convert' _"
figure hyperfine decode.json "$count pictures to PNG/"

echo
echo "speed-up from 1 job to $cores:"
steps=1
for n in 2 4 8; do [ "$n" -lt "$cores" ] && steps="$steps,$n"; done
[ "$cores" -gt 1 ] && steps="$steps,$cores"
hyperfine --warmup "$warmup" --runs "$runs" --prepare "$fresh" --export-markdown speedup.md \
    --export-json speedup.json \
    --parameter-list jobs "$steps" --parameter-list command tiff,decode \
    --command-name "cuttool {command} --jobs {jobs}" \
    "$cuttool {command} --output-dir out --jobs {jobs} --files-from list-cut"
figure hyperfine speedup.json "$count pictures over cores/"
for command in tiff decode; do
    for n in ${steps//,/ }; do
        [ "$n" = 1 ] && continue
        figure ratio "$count pictures over cores/speed-up of cuttool $command, $n jobs" \
            "$count pictures over cores/cuttool $command --jobs 1" \
            "$count pictures over cores/cuttool $command --jobs $n"
    done
done

echo
echo "output sizes of one picture:"
rm -rf out && mkdir out
"$cuttool" decode --output-dir out cut/P$(seq -w 1 "$count" | head -1).CUT
pnmtopng pic.pgm > pnm.png
convert pic.pgm convert.png
ls -l out/*.png pnm.png convert.png | awk '{print "  " $5 "  " $NF}'
for png in out/*.png pnm.png convert.png; do
    figure add "size of one picture's PNG, ${png##*/}" "$(stat -c %s "$png")" bytes
done
cat decode.md speedup.md
