# Sourced by the install tests, which set the date of their runs with
# libfaketime. It names a shared-memory segment and a semaphore in /dev/shm
# after each process it starts in; a shell ends without removing its pair,
# and a later process that gets the same number then fails to start
# ("shm_open failed: File exists"). This removes the pairs of processes that
# no longer run; a running process's pair stays.
remove_stale_faketime_files() {
  local file id
  for file in /dev/shm/faketime_shm_* /dev/shm/sem.faketime_sem_*; do
    [ -e "$file" ] || continue
    id=${file##*_}
    case $id in '' | *[!0-9]*) continue ;; esac
    kill -0 "$id" 2>/dev/null && continue
    # kill -0 fails for a process of another user too: only a missing one counts.
    [ -d "/proc/$id" ] && continue
    rm -f "$file"
  done
}

# The variable that preloads libfaketime ($libfaketime) into the build's
# programs alone. A cross build's programs run under its emulator
# ($emulator, empty for a native build), and its libfaketime is of their
# processor: preloaded into the machine's own env or sh on the way it would
# not load, so the emulator hands it to the program it runs.
faketime_preload() {
  if [ -n "$emulator" ]; then
    echo "QEMU_SET_ENV=LD_PRELOAD=$libfaketime"
  else
    echo "LD_PRELOAD=$libfaketime"
  fi
}
