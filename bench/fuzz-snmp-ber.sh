#!/usr/bin/env bash
# Runs the SNMP message decoder under libFuzzer for a minute (see bench/fuzz.sh).
# Usage: bench/fuzz-snmp-ber.sh [seconds]
exec "$(dirname "$0")/fuzz.sh" snmp_ber_fuzzer "${1:-60}"
