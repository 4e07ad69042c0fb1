#!/usr/bin/env bash
# Fails when a parameterised test row prints as bytes or a pointer instead of its name (give the
# row type a `name` and `using velmora::testing::PrintTo;`, see tests/support/named_rows.h).
# Usage: check_row_names.sh GTEST_BINARY...
set -uo pipefail
status=0
for binary in "$@"; do
  unreadable=$("$binary" --gtest_list_tests | grep -E "GetParam\(\) = .*(byte object|pointing to)")
  if [ -n "$unreadable" ]; then
    echo "$(basename "$binary"): rows without a readable name:"
    echo "$unreadable" | head -n 3
    status=1
  fi
done
exit "$status"
