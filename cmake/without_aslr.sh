#!/bin/sh
# Runs the program given, with its arguments, with the kernel's address-space randomisation off
# where it is wider than ThreadSanitizer's runtime can start under (vm.mmap_rnd_bits above 28),
# and as it is elsewhere.
bits=$(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 0)
if [ "$bits" -gt 28 ]; then
  exec setarch "$(uname -m)" -R "$@"
fi
exec "$@"
