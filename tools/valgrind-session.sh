#!/bin/sh
# Runs the scripted session (start-up, 200 moves, Query, Clear, Source, View of
# three files, Copy) under Valgrind's memcheck. Fails on any memory error and
# on any definite leak that the suppressions (third-party code only) do not cover.
# Usage: tools/valgrind-session.sh [build directory]   (default: build)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
session="$build/test_scripted_session"
if [ ! -x "$session" ]; then
    echo "no $session: build it first (cmake --build $build --target test_scripted_session)" >&2
    exit 2
fi
# Regular expressions run interpreted: the code that PCRE2's JIT makes has no
# symbols to suppress by and gives false reports of uninitialised values.
QT_QPA_PLATFORM=offscreen QT_ENABLE_REGEXP_JIT=0 QTEST_FUNCTION_TIMEOUT=1800000 exec valgrind \
    --tool=memcheck --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite \
    --show-leak-kinds=definite --num-callers=30 \
    --suppressions="$here/valgrind-thirdparty.supp" \
    "$session"
