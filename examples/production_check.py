#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks boards one after the other: loads a settings file into each, calibrates
it and reads its ID code back. One line a board; exit code 1 when any failed.

    production_check.py SETTINGS.cfg PORT...
"""
import sys

import rfreg


def check(port, settings):
    """The board's result line."""
    try:
        with rfreg.Board(port) as board:
            board.load_all(settings)
            record = board.init_rf(settings)
            board.strobe("Standby")
            id_code = board.id_read().hex().upper()
    except rfreg.BoardError as error:
        where = f" at {error.frame!r}" if error.frame else ""
        return False, f"{port}: failed: {error.command}{where}: {error.reason}"
    return True, f"{port}: ok: FB={record['fb']} VCB={record['vcb']} ID={id_code}"


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    settings = rfreg.Settings.open(argv[1])
    all_ok = True
    for port in argv[2:]:
        ok, line = check(port, settings)
        print(line, flush=True)
        all_ok &= ok
    return 0 if all_ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
