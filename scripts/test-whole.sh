#!/usr/bin/env bash
# Runs every test program of a build folder whole, each in one process with its tests in a shuffled
# order and then again in another order in the same process, several programs at once: a test that
# leans on what another left behind, that passes only in a process of its own (as CTest runs them),
# or only the first time it runs, fails here.
#
#   test-whole.sh [build-dir] [jobs] [seed]
#
# The seed (random unless given; 1..99999) is printed; rerun with it to get the same orders, or run
# one program with --gtest_shuffle --gtest_repeat=2 --gtest_random_seed=SEED. Large programs are cut
# into shards (gtest's own), each still many tests in one process, so the slowest does not set the
# pace. TAV_WHOLE_REPEAT sets how many times each shard runs its tests (default 2).
#
# No shard is bounded by the wall clock: a busy machine makes slow progress, only a hang makes none.
# Each test program carries its own watchdog (tests/common/Progress.h), which ends the program once
# no test has started or ended, and no wait or exchange with the simulator has ended, over many looks
# of its own time (the time the machine gave it, its waits for a processor left out), naming the test.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
dir=$(cd "${1:-build}" && pwd)
jobs=${2:-$(nproc)}
seed=${3:-$((RANDOM % 99999 + 1))}
shards=${TAV_WHOLE_SHARDS:-2}
repeat=${TAV_WHOLE_REPEAT:-2}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
echo "Whole test programs of $dir, shuffled with seed $seed, $repeat runs each (rerun: $0 ${1:-build} $jobs $seed)"

# The programs that talk to the simulator: they wait on its replies and time-outs, so they are cut
# into twice as many shards (the drop table alone holds hundreds of cases), and run in a queue of
# their own beside the others.
talks_to_simulator() {
  local folder=${1##*/test_}
  grep -qs '#include "common/DevSim.h"' "$root/tests/$folder"/*.cpp "$root/tests/$folder"/*.h
}

# One line per process: program, shard and the program's number of shards. A program has a shard
# for every 300 tests it holds (at least $shards), so that the longest shard does not set the pace
# however many form states or drop cases a table grows to.
: >"$logs/plan"
for program in "$dir"/tests/test_*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  tests=$(cd "$dir/tests" && QT_QPA_PLATFORM=offscreen "$program" --gtest_list_tests 2>/dev/null | grep -c '^  ')
  n=$(((tests + 299) / 300))
  [ "$n" -ge "$shards" ] || n=$shards
  talks_to_simulator "$program" && n=$((n * 2))
  # The walk over every form state (a program of more than 600 tests) runs its shards once: each
  # still runs many states shuffled in one process, and CTest runs each state in a process of its
  # own; a second round would double the longest program of the pass on a two-core machine.
  r=$repeat
  [ "$tests" -le 600 ] || r=1
  for ((i = 0; i < n; i++)); do echo "$program $i $n $r" >>"$logs/plan"; done
done

run_one() {
  local program=$1 shard=$2 shards=$3 repeat=$4 name log start rc
  name=$(basename "$program").$shard
  log=$logs/$name.log
  start=$SECONDS
  (cd "$dir/tests" &&
    QT_QPA_PLATFORM=offscreen TAV_TEST_DATA="$root/tests/data" GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard \
      "$program" --gtest_shuffle --gtest_repeat="$repeat" --gtest_random_seed="$seed" --gtest_brief=1) >"$log" 2>&1
  rc=$?
  if [ $rc -eq 0 ]; then
    echo "pass  $name ($((SECONDS - start)) s)"
  else
    echo "FAIL  $name ($((SECONDS - start)) s, code $rc)"
    cat "$log"
    touch "$logs/$name.failed"
  fi
}
export -f run_one
export dir root logs seed shards repeat

# One queue, two processes per processor, largest first, so that the last to start are short: the
# programs that talk to the simulator (the link's, the transfer's, the form walks, which start it for
# a few states) spend much of their time waiting on its replies and time-outs, and the others' work
# fills those waits. (Each kind in a queue of its own left the processors idle a quarter of the time
# once the other queue had run out.)
: >"$logs/queue"
while read -r program shard n r; do
  echo "$(stat -c %s "$program") $program $shard $n $r" >>"$logs/queue"
done <"$logs/plan"
sort -rn "$logs/queue" | cut -d' ' -f2- | xargs -r -P $((2 * jobs)) -L 1 bash -c 'run_one "$0" "$1" "$2" "$3"'

failed=$(ls "$logs"/*.failed 2>/dev/null | wc -l)
total=$(wc -l <"$logs/plan")
# What failed, again at the end, in a few lines a process: a failing program's whole output is long
# (Qt's notes, the shard's every test), and a log that is shown cut keeps its end.
for mark in "$logs"/*.failed; do
  [ -e "$mark" ] || continue
  name=$(basename "$mark" .failed)
  echo "What failed in $name:"
  told=$(grep -a -E -A6 ': Failure$|^\[  FAILED  \] [^0-9]|ERROR: (Address|Leak)Sanitizer|runtime error:|^No progress over' \
    "$logs/$name.log" | head -n 60)
  [ -n "$told" ] || told=$(grep -a -v '^This plugin does not support' "$logs/$name.log" | tail -n 20)
  sed 's/^/  | /' <<<"$told"
done
echo "Whole test programs: $((total - failed)) of $total processes passed (seed $seed)"
[ "$failed" -eq 0 ]
