#!/usr/bin/env bash
# The C++ files the formatter owns: every tracked .cpp/.h, NUL-separated.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
git ls-files -z -- '*.cpp' '*.h'
