# SPDX-License-Identifier: GPL-3.0-or-later
"""Register settings and board commands of the RF transceiver, for scripts.

The same core as the rfreg window and rfreg-cli: every rule, frame and file is
theirs. The pieces:

    Settings   one set of register settings: edits, .cfg files, exports, diff
    Board      an evaluation board on a port (or "sim"): Load All, Init. RF, reads...
    link_test  packets from one board to another: PER, BER, RSSI
    BoardError a board command failed (command, frame, reason; summary)
    FileError  a file could not be read or written

    import rfreg
    s = rfreg.Settings()
    s.rf_mhz = 433.92
    with rfreg.Board("sim") as b:
        b.load_all(s)
        print(b.init_rf(s))

Waits for the board block the calling thread only (the GIL is released); no Qt
event loop or display is needed.
"""

from html import escape as _escape

from rfreg._core import Board, Registers, Settings, __version__, link_test

# help() names them where scripts find them.
for _cls in (Board, Registers, Settings, link_test):
    _cls.__module__ = "rfreg"

__all__ = [
    "Board",
    "BoardError",
    "CalibrationRecord",
    "FileError",
    "LinkTestResult",
    "Registers",
    "Settings",
    "StatusReading",
    "__version__",
    "link_test",
]


class BoardError(Exception):
    """A board command failed: the board refused it, did not answer, or a
    calibration failed.

    command  the command as rfreg-cli names it ("load-all", "read 0E", "scan")
    frame    the frame that failed, as sent ("$WC0A1890\\r"); None when no frame did
    reason   why: "NAK", "time-out", "bad reply", the line's trouble, or the status
    status   the status line the command left
    log      the command's log
    summary  what the command did before it failed (Load All's summary, the
             calibration record or records); None when it has none
    """

    def __init__(self, message, command=None, frame=None, reason=None, status=None,
                 log=None, summary=None):
        super().__init__(message)
        self.command = command
        self.frame = frame
        self.reason = reason
        self.status = status
        self.log = log
        self.summary = summary


class FileError(Exception):
    """A settings, data or trace file could not be read or written; the message
    names the file and the reason."""


def _table(header, rows):
    head = "".join(f"<th>{_escape(str(h))}</th>" for h in header)
    body = "".join(
        "<tr>" + "".join(f"<td>{_escape(str(c))}</td>" for c in row) + "</tr>" for row in rows
    )
    return f"<table><tr>{head}</tr>{body}</table>"


class CalibrationRecord(dict):
    """The results of one Init. RF run, with the keys of rfreg-cli init-rf --json result:
    rf_mhz, fb, fbcf, vcb, vccf, vb (a list), vbcf, rlm, rhm, ok. A run that ended
    without results read none of them: each reading is None."""

    def _repr_html_(self):
        def cell(v):
            if v is None:
                return ""  # not read, as the window's history leaves it empty
            return ",".join(map(str, v)) if isinstance(v, list) else v
        return _table(self.keys(), [[cell(v) for v in self.values()]])


class StatusReading(dict):
    """One read of every status field, as rfreg-cli status --json prints it:
    {"time_ms": ..., "registers": {"00": {"CSC[2:0]": 0, ...}, ...}}."""

    def _repr_html_(self):
        rows = [
            [register, field, value]
            for register, fields in self["registers"].items()
            for field, value in fields.items()
        ]
        return _table(["register", "field", "value"], rows)


class LinkTestResult(dict):
    """What a link test counted, with the keys of rfreg-cli link-test --json: sent,
    received, crc_errors, damaged, missed, per, per_low, per_high, bit_errors, ber,
    rssi_mean, rssi_min, rssi_max, and packets, one dict a packet (index, result,
    bit_errors, rssi, ms). damaged counts packets received with bit errors while the CRC
    flag was clear (result "damaged"). The figures that need a packet (per, ber, rssi_*)
    are None without one."""

    def _repr_html_(self):
        counts = {k: v for k, v in self.items() if k != "packets"}
        packets = _table(["index", "result", "bit_errors", "rssi", "ms"], [
            [p["index"], p["result"], p["bit_errors"],
             "" if p["rssi"] is None else p["rssi"], p["ms"]]
            for p in self["packets"]
        ])
        return _table(counts.keys(), [counts.values()]) + packets
