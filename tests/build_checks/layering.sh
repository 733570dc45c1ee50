#!/usr/bin/env bash
# Folders depend only downward: src/app builds every page and is the one place that knows
# them all, so no file in another folder of src may include from src/app.
#   layering.sh <source folder>
set -euo pipefail
src="$1"
found=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]app/' "$src" --include='*.h' --include='*.cpp' \
          --exclude-dir=app || true)
if [ -n "$found" ]; then
  echo "Files below src/app include from it:"
  echo "$found"
  exit 1
fi
echo "No file below src/app includes from it."
