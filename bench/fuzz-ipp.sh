#!/usr/bin/env bash
# Runs the IPP message decoder under libFuzzer for a minute (see bench/fuzz.sh).
# Usage: bench/fuzz-ipp.sh [seconds]
exec "$(dirname "$0")/fuzz.sh" ipp_decoder_fuzzer "${1:-60}"
