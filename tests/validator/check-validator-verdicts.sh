#!/usr/bin/env bash
# Usage: check-validator-verdicts.sh <check-validator.sh>
#
# Feeds the checker a stand-in validator that replays canned outputs and exit statuses, and
# compares its verdict with the one each case calls for.

set -u

if [ "$#" -ne 1 ]; then
    echo "Usage: $0 <check-validator.sh>" >&2
    exit 2
fi

checker="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/Fake.vst3" "$work/run"
cat >"$work/validator" <<'EOF'
#!/bin/sh
printf '%b' "$FAKE_OUTPUT"
exit "$FAKE_STATUS"
EOF
chmod +x "$work/validator"

passing='[Scan Buses]\nInfo:  ===Scan Buses ===\n[Succeeded]\n\n'
unnamed='[Scan Programs]\nERROR: Programlist 000->Program 000: has no name!!!\n[XXXXXXX Failed]\n\n'
result='Result: 1 tests passed, 1 tests failed\n'

# verdict | validator exit status | validator output | case
cases=(
    "pass|255|$passing$unnamed$result|only the unnamed program fails"
    "fail|255|[Scan Buses]\nERROR: bus missing\n[XXXXXXX Failed]\n$unnamed""Result: 0 tests passed, 2 tests failed\n|a second test fails too"
    "fail|255|[Scan Buses]\nERROR: bus missing\n[XXXXXXX Failed]\n[Scan Programs]\n[Succeeded]\n$result|another test fails instead"
    "fail|255|[Scan Buses]\nERROR: bus missing\n[Succeeded]\n$unnamed$result|an error inside a passing test"
    "fail|255|${passing}[Scan Programs]\nERROR: Programlist 000->Program 000: has no name!!!\nERROR: Programlist 000->Program 001: has no name!!!\n[XXXXXXX Failed]\n$result|a second error in the failing test"
    "fail|255|$passing$unnamed|no Result line"
    "fail|139|${passing}[Scan Programs]\n|crash during the tests"
    "fail|139|$passing$unnamed$result|crash after the Result line"
    "fail|255|$passing$unnamed$result$result|two Result lines"
    "fail|0|${passing}[Scan Programs]\n[Succeeded]\nResult: 2 tests passed, 0 tests failed\n|nothing fails"
    "fail|255|$passing$unnamed""Result: 1 passed, 1 failed\n|malformed Result line"
)

mismatches=0

for entry in "${cases[@]}"; do
    IFS='|' read -r verdict status output name <<<"$entry"
    if (cd "$work/run" && FAKE_OUTPUT="$output" FAKE_STATUS="$status" \
        bash "$checker" "$work/validator" "$work/Fake.vst3" >/dev/null 2>&1); then
        got=pass
    else
        got=fail
    fi
    if [ "$got" = "$verdict" ]; then
        echo "ok:       $name ($got)"
    else
        echo "MISMATCH: $name: expected $verdict, got $got"
        mismatches=$((mismatches + 1))
    fi
done

echo "${#cases[@]} cases, $mismatches mismatches"
[ "$mismatches" -eq 0 ]
