#!/usr/bin/env bash
# Runs a command with SOURCE_DATE_EPOCH set to the Unix time in a file (0, no time, when it is empty):
#   with-epoch.sh FILE COMMAND ARGS...
# The build's linker and objcopy take the PE time stamp from it. The time comes from a file so that
# the build's commands stay the same from one commit to the next.
set -euo pipefail
epoch=$(cat "$1")
shift
# The tools run in the C locale, so that no setting of the user changes what they read or write.
LC_ALL=C SOURCE_DATE_EPOCH=${epoch:-0} exec "$@"
