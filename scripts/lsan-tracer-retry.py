#!/usr/bin/env python3
"""Decides whether a sanitizer test run that failed may be run once more.

LeakSanitizer's stop-the-world tracer sometimes dies at process exit
("Tracer caught signal 11") after the test itself passed; the leak check
never ran, so the run says nothing about our code.  A failed test may be run
again only when its whole output is that: the tests passed, the tracer
crashed, and no sanitizer reported anything.  Any other failure keeps the
run red.

Reads ctest's LastTest.log and LastTestsFailed.log from the build folder
given; prints the names that may be run again and exits 0 when every failed
test is such a case, exits 1 otherwise.
"""
import re
import sys
from pathlib import Path

TRACER_CRASH = ("Tracer caught signal 11", "LeakSanitizer has encountered a fatal error")
SANITIZER_REPORTS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer: detected",
                     "runtime error:", "SUMMARY: AddressSanitizer", "SUMMARY: UndefinedBehaviorSanitizer")


def outputs_by_test(log_text):
    blocks = {}
    starts = list(re.finditer(r"^\d+/\d+ Testing: (.+)$", log_text, re.MULTILINE))
    for i, start in enumerate(starts):
        end = starts[i + 1].start() if i + 1 < len(starts) else len(log_text)
        blocks[start.group(1).strip()] = log_text[start.end():end]
    return blocks


def only_the_tracer_crashed(output):
    if not all(mark in output for mark in TRACER_CRASH):
        return False
    if any(report in output for report in SANITIZER_REPORTS):
        return False
    return "[  PASSED  ]" in output and "[  FAILED  ]" not in output


def main():
    if len(sys.argv) != 2:
        print("usage: lsan-tracer-retry.py BUILD_DIR", file=sys.stderr)
        return 2
    temp = Path(sys.argv[1]) / "Testing" / "Temporary"
    try:
        failed = [line.split(":", 1)[1].strip()
                  for line in (temp / "LastTestsFailed.log").read_text().splitlines() if ":" in line]
        blocks = outputs_by_test((temp / "LastTest.log").read_text(errors="replace"))
    except OSError as error:
        print(f"lsan-tracer-retry: {error}", file=sys.stderr)
        return 1
    if not failed:
        return 1
    for name in failed:
        if not only_the_tracer_crashed(blocks.get(name, "")):
            return 1
        print(name)
    return 0


if __name__ == "__main__":
    sys.exit(main())
