#!/usr/bin/env python3
"""Skeleton of a command-line tool: arguments, logging and exit codes."""
import argparse
import logging
import sys


def parse_args(argv=None):
    parser = argparse.ArgumentParser(description="Count lines in files.")
    parser.add_argument("files", nargs="+", help="files to read")
    parser.add_argument("-n", "--non-empty", action="store_true",
                        help="count only lines that are not blank")
    parser.add_argument("-v", "--verbose", action="store_true")
    return parser.parse_args(argv)


def count_lines(path, non_empty):
    with open(path, encoding="utf-8", errors="replace") as f:
        return sum(1 for line in f if not non_empty or line.strip())


def main(argv=None):
    args = parse_args(argv)
    logging.basicConfig(level=logging.DEBUG if args.verbose else logging.WARNING,
                        format="%(levelname)s: %(message)s")
    status = 0
    for name in args.files:
        try:
            print(f"{count_lines(name, args.non_empty):8} {name}")
        except OSError as err:
            logging.error("%s: %s", name, err.strerror)
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
