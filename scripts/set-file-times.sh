#!/usr/bin/env bash
# Gives every file and folder below DIR the time SOURCE_DATE_EPOCH (Unix time):
#   set-file-times.sh DIR
# The setup program records the times of what it packs; the build packs copies that carry these.
set -euo pipefail
find "$1" -exec touch -h -d "@${SOURCE_DATE_EPOCH:?}" {} +
