#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs Init. RF at RF frequencies from 470 to 510 MHz and prints each run's
calibration results, one line a frequency.

    calibration_sweep.py [PORT [SETTINGS.cfg]]

PORT: a serial port (/dev/ttyUSB0, the pty of rfreg-sim), tcp://HOST:PORT,
rfc2217://HOST:PORT, or "sim" (the default) for the simulated board.
"""
import sys

import rfreg


def main(argv):
    port = argv[1] if len(argv) > 1 else "sim"
    settings = rfreg.Settings.open(argv[2]) if len(argv) > 2 else rfreg.Settings()
    with rfreg.Board(port) as board:
        for mhz in range(470, 511, 10):
            settings.rf_mhz = mhz
            try:
                record = board.init_rf(settings)
            except rfreg.BoardError as error:
                if error.summary is None:  # no results at all: the board stopped answering
                    raise
                record = error.summary
            vb = ",".join(str(v) for v in record["vb"])
            print(f"{mhz} MHz: FB={record['fb']} VCB={record['vcb']} VB={vb} "
                  f"RLM={record['rlm']} RHM={record['rhm']} {'OK' if record['ok'] else 'FAILED'}")


if __name__ == "__main__":
    main(sys.argv)
