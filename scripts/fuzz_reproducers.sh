# Sourced by fuzz.sh, by test.sh and by the test command's stand-in fuzz.sh:
# how the reproducers libFuzzer leaves are named, so that what fuzz.sh
# writes and what test.sh looks for cannot drift apart. fuzz.sh gives each
# target the prefix "FOLDER/TARGET-"; libFuzzer adds the kind of failure and
# the input's SHA-1, as in "fuzz_frame_receive-crash-<sha1>".

# Every kind of input libFuzzer writes for a failure ("minimized-from-" is
# only written when asked to minimise a crash, which fuzz.sh never does).
fuzz_reproducer_kinds=(crash leak oom timeout slow-unit)

# fuzz_artifact_prefix FOLDER TARGET: the target's -artifact_prefix.
fuzz_artifact_prefix() {
  printf '%s/%s-' "$1" "$2"
}

# fuzz_reproducers FOLDER NEWER: the reproducers of any target in FOLDER
# written after the file NEWER was, one path a line, sorted.
fuzz_reproducers() {
  local folder=$1 newer=$2 kind paths=()
  for kind in "${fuzz_reproducer_kinds[@]}"; do
    [ ${#paths[@]} -gt 0 ] && paths+=(-o)
    paths+=(-path "$(fuzz_artifact_prefix "$folder" '*')$kind-*")
  done
  find "$folder" -maxdepth 1 -newer "$newer" -type f \( "${paths[@]}" \) | sort
}
