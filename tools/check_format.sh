#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what the tree's .clang-format makes of it.
# Usage: tools/check_format.sh [REPO_DIR]   (fix with: git ls-files '*.cpp' '*.h' | xargs clang-format -i)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
if ! command -v clang-format >/dev/null; then
  echo "check_format: clang-format not found (scripts/install-deps installs it)" >&2
  exit 1
fi
files=$(git ls-files '*.cpp' '*.h' '*.hpp' '*.cc' '*.c' 2>/dev/null || find src tests bench fuzz -name '*.cpp' -o -name '*.h')
bad=$(echo "$files" | xargs clang-format --dry-run 2>&1 | grep -o '^[^:]*:[0-9]*:[0-9]*: warning' | cut -d: -f1 | sort -u || true)
if [ -n "$bad" ]; then
  echo "check_format: these files are not formatted:" >&2
  echo "$bad" >&2
  exit 1
fi
echo "check_format: $(echo "$files" | wc -l) files formatted"
